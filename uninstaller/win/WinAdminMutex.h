#pragma once
// A mutex that only administrators can make or open: named in a private namespace whose boundary names the Administrators group.

#include <windows.h>

#include <functional>

class WinAdminMutex
{
public:
    enum class Opened {
        Made,       // this process made it
        Existed,    // another copy made it and still holds it open
        Unavailable // no namespace or no mutex could be had
    };
    enum class Lock { Owned, Busy, Unavailable };

    // Opens the mutex of that name in the administrators' namespace, making the namespace and the
    // mutex when missing. Only a process whose token holds the Administrators group enabled (an
    // elevated one) can make the namespace, and its descriptor lets only the system and the
    // administrators open it: no user, no plain process, can make the name first or hold it.
    explicit WinAdminMutex(const wchar_t *name);
    ~WinAdminMutex();
    WinAdminMutex(const WinAdminMutex &) = delete;
    WinAdminMutex &operator=(const WinAdminMutex &) = delete;

    [[nodiscard]] Opened opened() const { return m_opened; }
    // True when another copy made it and holds it: it runs. The mutex goes with the last handle,
    // so a copy that was killed leaves nothing behind.
    [[nodiscard]] bool heldElsewhere() const { return m_opened == Opened::Existed; }
    // Waits up to waitMs to own it; a mutex whose owner ended without letting go is owned too.
    // Owned until this object goes. Busy when another thread or process owned it all that while.
    [[nodiscard]] Lock lock(DWORD waitMs);

private:
    std::function<void(HANDLE space)> m_closeNamespace;
    HANDLE m_namespace = nullptr;
    HANDLE m_mutex = nullptr;
    Opened m_opened = Opened::Unavailable;
    bool m_owned = false;
};

// The calls a private namespace and its objects are made with. Wine 8 has none: its
// CreateBoundaryDescriptorW answers null and AddSIDToBoundaryDescriptor is not there at all, so
// tests stand a namespace in through these.
struct WinNamespaceCalls {
    std::function<HANDLE(const wchar_t *name)> createBoundary;
    std::function<bool(HANDLE *boundary, PSID sid)> addSid;
    std::function<void(HANDLE boundary)> deleteBoundary;
    std::function<HANDLE(SECURITY_ATTRIBUTES *security, HANDLE boundary, const wchar_t *alias)> createNamespace;
    std::function<HANDLE(HANDLE boundary, const wchar_t *alias)> openNamespace;
    std::function<void(HANDLE space)> closeNamespace;
    // A real mutex's handle, which the object waits on, lets go of and closes itself.
    std::function<HANDLE(SECURITY_ATTRIBUTES *security, const wchar_t *name)> createMutex;
};

// The system's own calls.
[[nodiscard]] WinNamespaceCalls systemNamespaceCalls();

// For tests: the calls every WinAdminMutex made from now on uses; null takes the system's again.
void setNamespaceCallsForTests(const WinNamespaceCalls *calls);
