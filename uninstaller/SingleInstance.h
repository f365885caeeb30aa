#pragma once
// Keeps a second copy of the uninstaller from running a removal beside the first.

#include <QtGlobal>

#include <memory>

#ifdef Q_OS_WIN
class WinNamedMutex;
#endif

class SingleInstance
{
public:
    // Takes the guard at once, never waiting. On Windows a named kernel object that an elevated
    // and a plain copy both see, in any session; elsewhere a lock (flock) on a file in the
    // per-user data folder. Both go with the process, killed or not, so nothing stale is ever
    // left in the way.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another copy holds the guard. A guard that cannot be had at all says nothing
    // either way: the remover's start has a lock of its own and refuses then.
    bool anotherRuns() const { return m_anotherRuns; }

private:
#ifdef Q_OS_WIN
    std::unique_ptr<WinNamedMutex> m_mutex;
#else
    int m_fd = -1;
#endif
    bool m_anotherRuns = false;
};
