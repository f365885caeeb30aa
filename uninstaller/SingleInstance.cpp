#include "SingleInstance.h"

#ifdef Q_OS_WIN
#include "WinAdminMutex.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

SingleInstance::SingleInstance()
{
#ifdef Q_OS_WIN
    m_mutex = std::make_unique<WinAdminMutex>(L"ZVUnInstall");
    m_anotherRuns = m_mutex->heldElsewhere();
#else
    // Not QLockFile: it makes a file, and syncs it to the disk before it returns. A flock is the
    // kernel's, on the program's own file, which every copy of it opens alike.
    m_fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_anotherRuns = errno == EWOULDBLOCK;
        ::close(m_fd);
        m_fd = -1;
    }
#endif
}

SingleInstance::~SingleInstance()
{
#ifndef Q_OS_WIN
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}
