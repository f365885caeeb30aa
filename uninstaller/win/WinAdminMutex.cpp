#include "WinAdminMutex.h"

#include <sddl.h>

#include <memory>
#include <string>

namespace {

// Every copy of the program names the same boundary and namespace.
constexpr wchar_t kBoundary[] = L"Velmora.Uninstall";
constexpr wchar_t kAlias[] = L"Velmora";
// The system and the administrators, no one else: on the namespace and on what is made in it.
constexpr wchar_t kAdminsOnly[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
// A namespace another copy closes between our create and our open is made again, a few times.
constexpr int kNamespaceTries = 3;

struct LocalFreeDeleter {
    void operator()(void *memory) const { LocalFree(memory); }
};

const WinNamespaceCalls *&callsForTests()
{
    static const WinNamespaceCalls *calls = nullptr;
    return calls;
}

} // namespace

WinNamespaceCalls systemNamespaceCalls()
{
    WinNamespaceCalls calls;
    calls.createBoundary = [](const wchar_t *name) { return CreateBoundaryDescriptorW(name, 0); };
    calls.addSid = [](HANDLE *boundary, PSID sid) { return AddSIDToBoundaryDescriptor(boundary, sid) != FALSE; };
    calls.deleteBoundary = [](HANDLE boundary) { DeleteBoundaryDescriptor(boundary); };
    calls.createNamespace = [](SECURITY_ATTRIBUTES *security, HANDLE boundary, const wchar_t *alias) {
        return CreatePrivateNamespaceW(security, boundary, alias);
    };
    calls.openNamespace = [](HANDLE boundary, const wchar_t *alias) { return OpenPrivateNamespaceW(boundary, alias); };
    calls.closeNamespace = [](HANDLE space) { ClosePrivateNamespace(space, 0); };
    calls.createMutex = [](SECURITY_ATTRIBUTES *security, const wchar_t *name) {
        return CreateMutexW(security, FALSE, name);
    };
    return calls;
}

void setNamespaceCallsForTests(const WinNamespaceCalls *calls)
{
    callsForTests() = calls;
}

WinAdminMutex::WinAdminMutex(const wchar_t *name)
{
    const WinNamespaceCalls calls = callsForTests() ? *callsForTests() : systemNamespaceCalls();
    m_closeNamespace = calls.closeNamespace;
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminsOnly, SDDL_REVISION_1, &made, nullptr))
        return;
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(made);
    SECURITY_ATTRIBUTES security = {sizeof(security), made, FALSE};
    BYTE admins[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof(admins);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size))
        return;
    HANDLE boundary = calls.createBoundary(kBoundary);
    // Null under Wine, which has no AddSIDToBoundaryDescriptor to call next.
    if (!boundary)
        return;
    if (calls.addSid(&boundary, admins)) {
        for (int attempt = 0; attempt < kNamespaceTries && !m_namespace; ++attempt) {
            m_namespace = calls.createNamespace(&security, boundary, kAlias);
            if (m_namespace || GetLastError() != ERROR_ALREADY_EXISTS)
                break;
            // Made by another copy, which may close it before we open it: then it is made again.
            m_namespace = calls.openNamespace(boundary, kAlias);
        }
    }
    calls.deleteBoundary(boundary);
    if (!m_namespace)
        return;
    const std::wstring full = std::wstring(kAlias) + L"\\" + name;
    SetLastError(ERROR_SUCCESS);
    m_mutex = calls.createMutex(&security, full.c_str());
    if (m_mutex)
        m_opened = GetLastError() == ERROR_ALREADY_EXISTS ? Opened::Existed : Opened::Made;
}

WinAdminMutex::~WinAdminMutex()
{
    if (m_owned)
        ReleaseMutex(m_mutex);
    if (m_mutex)
        CloseHandle(m_mutex);
    if (m_namespace && m_closeNamespace)
        m_closeNamespace(m_namespace);
}

WinAdminMutex::Lock WinAdminMutex::lock(DWORD waitMs)
{
    if (!m_mutex)
        return Lock::Unavailable;
    if (m_owned)
        return Lock::Owned;
    switch (WaitForSingleObject(m_mutex, waitMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        m_owned = true;
        return Lock::Owned;
    case WAIT_TIMEOUT:
        return Lock::Busy;
    default:
        return Lock::Unavailable;
    }
}
