#include "SingleInstance.h"

#ifdef Q_OS_WIN
#include "WinNamedMutex.h"
#else
#include "AppSettings.h"
#include "FileFunctions.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

SingleInstance::SingleInstance()
{
#ifdef Q_OS_WIN
    m_mutex = std::make_unique<WinNamedMutex>(L"Global\\Velmora.ZVUnInstall");
    m_anotherRuns = m_mutex->heldElsewhere();
#else
    // Not QLockFile: it syncs its file to the disk before it returns, 5 ms and more before the
    // first frame; a flock is the kernel's, and goes with the process.
    // The data folder is made whole first: on a profile that never ran the application the
    // lock could not be opened, and two copies would both go on.
    const QString folder = appDataDir();
    ensurePath(folder);
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/ZVUnInstall.lock"));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
