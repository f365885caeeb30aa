#include "SingleInstance.h"

#include "AppSettings.h"

#ifdef Q_OS_WIN
#include "WinNamedMutex.h"
#endif

SingleInstance::SingleInstance()
    : m_lock(std::make_unique<QLockFile>(appDataDir() + QStringLiteral("/ZVUnInstall.lock")))
{
#ifdef Q_OS_WIN
    m_mutex = std::make_unique<WinNamedMutex>(L"Global\\Velmora.ZVUnInstall");
    m_anotherRuns = m_mutex->heldElsewhere();
#endif
    // The first copy may wait 12 hours for the application's screen: its lock never grows
    // stale by age, only when its process is gone.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError)
        m_anotherRuns = true;
}

SingleInstance::~SingleInstance() = default;
