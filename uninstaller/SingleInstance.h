#pragma once
// Keeps a second copy of the uninstaller from running a removal beside the first.

#include <QtGlobal>

#include <memory>

#ifdef Q_OS_WIN
class WinAdminMutex;
#endif

class SingleInstance
{
public:
    // Takes the guard at once, never waiting, and makes nothing where a user writes. On Windows a
    // mutex in the administrators' private namespace (WinAdminMutex), which no user or plain
    // process can make first or hold; elsewhere a lock (flock) on the program's own file. Both go
    // with the process, killed or not, so nothing stale is ever left in the way.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another copy holds the guard. A guard that cannot be had at all says nothing
    // either way: the remover's start has a lock of its own and refuses then.
    bool anotherRuns() const { return m_anotherRuns; }

private:
#ifdef Q_OS_WIN
    std::unique_ptr<WinAdminMutex> m_mutex;
#else
    int m_fd = -1;
#endif
    bool m_anotherRuns = false;
};
