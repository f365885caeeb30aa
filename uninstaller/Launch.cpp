#include "Launch.h"

#include "AppSettings.h"
#include "FileFunctions.h"
#include "ProcessLookup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>

#ifdef Q_OS_WIN
#include "WinAdminMutex.h"
#include "WinCheckedProgram.h"
#include "WinUserShell.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const char kRemoverName[] = "nuninst.exe";

ProgramCheck &programCheck()
{
    static ProgramCheck check;
    return check;
}

FolderCheck &folderCheck()
{
    static FolderCheck check;
    return check;
}

UserShell &userShell()
{
    static UserShell shell;
    return shell;
}

// One start of the remover at a time, from the look at the running removers to the start, across
// processes; gone with the object or the process. Nothing is made for it in any folder.
class RemoverLock
{
public:
    enum class State { Locked, Busy, Failed };

    // folder is the held install folder, waitMs how long another start is waited for.
    RemoverLock(const QString &folder, int waitMs)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(folder);
        m_mutex = std::make_unique<WinAdminMutex>(L"nuninst");
        switch (m_mutex->lock(static_cast<DWORD>(qMax(waitMs, 0)))) {
        case WinAdminMutex::Lock::Owned:
            m_state = State::Locked;
            break;
        case WinAdminMutex::Lock::Busy:
            m_state = State::Busy;
            break;
        case WinAdminMutex::Lock::Unavailable:
            m_state = State::Failed;
            break;
        }
#else
        // The folder itself: a flock is the kernel's, on any file a process can open, folders too.
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_state = State::Failed;
            return;
        }
        // Looked at every millisecond: the kernel's own wait cannot be bounded.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_state = State::Locked;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_state = State::Failed;
                return;
            }
            if (clock.elapsed() >= waitMs) {
                m_state = State::Busy;
                return;
            }
            QThread::msleep(1);
        }
#endif
    }
    ~RemoverLock()
    {
#ifndef Q_OS_WIN
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    RemoverLock(const RemoverLock &) = delete;
    RemoverLock &operator=(const RemoverLock &) = delete;

    [[nodiscard]] State state() const { return m_state; }

private:
#ifdef Q_OS_WIN
    std::unique_ptr<WinAdminMutex> m_mutex;
#else
    int m_fd = -1;
#endif
    State m_state = State::Failed;
};

#ifdef Q_OS_WIN
ProgramStart fromWin(WinProgramStart started)
{
    switch (started) {
    case WinProgramStart::Started:
        return ProgramStart::Started;
    case WinProgramStart::Missing:
        return ProgramStart::Missing;
    case WinProgramStart::Refused:
        return ProgramStart::Refused;
    case WinProgramStart::UnsafeFolder:
        return ProgramStart::UnsafeFolder;
    case WinProgramStart::NoUserShell:
        return ProgramStart::NoUserShell;
    case WinProgramStart::Failed:
        break;
    }
    return ProgramStart::Failed;
}
#endif


} // namespace

bool needsUninstallReturn()
{
    return readAppIntSetting(QStringLiteral("user/uninstreturn")) <= 0;
}

int readUserType()
{
    return readAppIntSetting(QStringLiteral("user/type"));
}

QString installFolder()
{
    const QString folder = readAppPathSetting(QStringLiteral("Install/exepath"));
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    if (!info.isAbsolute() || !info.isDir())
        return QString();
    return folder;
}

bool runRetentionHandOff(int waitMs)
{
    const QString folder = installFolder();
    if (folder.isEmpty())
        return false;

    const int before = readUserType();
    if (startProgram(folder + QStringLiteral("/Velmora.exe"), {QStringLiteral("-uninstall")}, waitMs)
        != ProgramStart::Started)
        return false;
    const int after = readUserType();
    return after != before && after > 1;
}

void setProgramCheck(ProgramCheck check)
{
    programCheck() = std::move(check);
}

void setFolderCheck(FolderCheck check)
{
    folderCheck() = std::move(check);
}

void setUserShell(UserShell shell)
{
    userShell() = std::move(shell);
}

ProgramStart startProgramAsUser(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return ProgramStart::Missing;
    if (programCheck() && !programCheck()(path))
        return ProgramStart::Refused;
#ifdef Q_OS_WIN
    WinShellOpener opener = openInDesktopShell;
    if (userShell()) {
        opener = [](const std::wstring &file) {
            return userShell()(QDir::fromNativeSeparators(QString::fromStdWString(file)));
        };
    }
    return fromWin(handVendorProgramToUser(QDir::toNativeSeparators(path).toStdWString(), opener));
#else
    // No user's shell here but the tests' stand-in: without one nothing starts.
    return userShell() && userShell()(path) ? ProgramStart::Started : ProgramStart::NoUserShell;
#endif
}

ProgramStart startProgram(const QString &path, const QStringList &arguments, int waitMs)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return ProgramStart::Missing;
    if (programCheck() && !programCheck()(path))
        return ProgramStart::Refused;
    // On Windows the start itself judges the folder it holds; this is the tests' say.
    if (folderCheck() && !folderCheck()(info.absolutePath()))
        return ProgramStart::UnsafeFolder;
#ifdef Q_OS_WIN
    // The arguments are the programs' own fixed words: none holds a blank or a quote.
    HANDLE process = nullptr;
    const std::wstring nativePath = QDir::toNativeSeparators(path).toStdWString();
    const std::wstring words = arguments.join(QLatin1Char(' ')).toStdWString();
    const ProgramStart started = fromWin(startVendorProgram(nativePath, words, waitMs > 0 ? &process : nullptr));
    if (started != ProgramStart::Started)
        return started;
    if (process) {
        // Closing the handle leaves the program running.
        WaitForSingleObject(process, static_cast<DWORD>(waitMs));
        CloseHandle(process);
    }
    return ProgramStart::Started;
#else
    if (waitMs <= 0) {
        return QProcess::startDetached(path, arguments, info.absolutePath()) ? ProgramStart::Started
                                                                             : ProgramStart::Failed;
    }
    auto process = std::make_unique<QProcess>();
    // No pipes to us: the program may outlive this process.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setWorkingDirectory(info.absolutePath());
    process->start(path, arguments, QIODevice::ReadWrite);
    if (!process->waitForStarted())
        return ProgramStart::Failed;
    process->waitForFinished(waitMs);
    if (process->state() != QProcess::NotRunning) {
        // Destroying a QProcess kills its program, and the user may still be in the
        // application's screen: let the object go without destroying it.
        static_cast<void>(process.release());
    }
    return ProgramStart::Started;
#endif
}

bool removerRunsIn(const QString &folder)
{
    const ProcessMap removers = findProcessesByName(QLatin1String(kRemoverName));
    for (auto it = removers.cbegin(); it != removers.cend(); ++it) {
        const QString image = processImagePath(it.key());
        if (image.isEmpty() || isSameFile(QFileInfo(image).absolutePath(), folder))
            return true;
    }
    return false;
}

RemoverStart startRemover()
{
    const QString named = installFolder();
    if (named.isEmpty())
        return RemoverStart::NoInstallFolder;
    // Before anything is made or moved: nothing of ours goes into a folder others may write.
    if (folderCheck() && !folderCheck()(named))
        return RemoverStart::UnsafeFolder;
#ifdef Q_OS_WIN
    // Held until the start, and named from here on by its own path: a link on the way that is
    // re-pointed meanwhile cannot send the move elsewhere.
    WinAdminFolder held;
    if (!held.holdReached(QDir::toNativeSeparators(named).toStdWString()))
        return RemoverStart::UnsafeFolder;
    const QString folder = QDir::fromNativeSeparators(QString::fromStdWString(held.path()));
#else
    const QString folder = named;
#endif
    // From the look at running removers to the start, no other copy may do the same.
    const RemoverLock lock(folder, kUpdateLockWaitMs);
    if (lock.state() != RemoverLock::State::Locked)
        return lock.state() == RemoverLock::State::Busy ? RemoverStart::AlreadyRunning : RemoverStart::NoLock;
    if (removerRunsIn(folder))
        return RemoverStart::AlreadyRunning;

    const QString source = folder + QStringLiteral("/uninst.data");
    const QString target = folder + QLatin1Char('/') + QLatin1String(kRemoverName);
    if (QFileInfo(source).isFile()) {
        // One step, never remove-then-rename: at no moment is there no remover. A nuninst.exe
        // that cannot go (a folder, a file that may not be replaced) fails the move, and that is
        // said; so does a move that would have to copy.
        if (!renameReplacing(source, target))
            return RemoverStart::MoveFailed;
    } else if (!QFileInfo(target).isFile()) {
        return RemoverStart::NoRemover;
    }
    switch (startProgram(target, QStringList())) {
    case ProgramStart::Started:
        return RemoverStart::Started;
    case ProgramStart::Refused:
        return RemoverStart::Refused;
    case ProgramStart::UnsafeFolder:
        return RemoverStart::UnsafeFolder;
    case ProgramStart::Missing:
    case ProgramStart::Failed:
    case ProgramStart::NoUserShell:
        break;
    }
    return RemoverStart::OpenFailed;
}
