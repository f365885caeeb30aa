#pragma once
// Keeps a second copy of the uninstaller from running a removal beside the first.

#include <QLockFile>

#include <memory>

#ifdef Q_OS_WIN
class WinNamedMutex;
#endif

class SingleInstance
{
public:
    // Takes the guard at once, never waiting: a lock file in the per-user data folder and, on
    // Windows, a named kernel object that an elevated and a plain copy both see (a copy of
    // another user has another data folder). Both go with the process, killed or not; a lock
    // file a killed copy left is taken over.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another copy holds the guard. A lock file that cannot be made says nothing
    // either way: the remover's start has a lock of its own and refuses then.
    bool anotherRuns() const { return m_anotherRuns; }

private:
    std::unique_ptr<QLockFile> m_lock;
#ifdef Q_OS_WIN
    std::unique_ptr<WinNamedMutex> m_mutex;
#endif
    bool m_anotherRuns = false;
};
