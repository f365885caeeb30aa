#include "Launch.h"

#include "AppSettings.h"
#include "FileFunctions.h"
#include "ProcessLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <memory>

#ifdef Q_OS_WIN
#include "WinCheckedProgram.h"

#include <windows.h>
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

enum class StartFrom { ItsFolder, FreshCopy };

ProgramStart startProgramFrom(const QString &path, const QStringList &arguments, int waitMs, StartFrom from);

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

ProgramStart startProgram(const QString &path, const QStringList &arguments, int waitMs)
{
    return startProgramFrom(path, arguments, waitMs, StartFrom::ItsFolder);
}

ProgramStart startProgramFromCopy(const QString &path, const QStringList &arguments)
{
    return startProgramFrom(path, arguments, 0, StartFrom::FreshCopy);
}

namespace {

ProgramStart startProgramFrom(const QString &path, const QStringList &arguments, int waitMs, StartFrom from)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return ProgramStart::Missing;
    if (programCheck() && !programCheck()(path))
        return ProgramStart::Refused;
    // On Windows the start itself judges the folder it holds; this is the tests' say.
    if (from == StartFrom::ItsFolder && folderCheck() && !folderCheck()(info.absolutePath()))
        return ProgramStart::UnsafeFolder;
#ifdef Q_OS_WIN
    // The arguments are the programs' own fixed words: none holds a blank or a quote.
    HANDLE process = nullptr;
    const std::wstring nativePath = QDir::toNativeSeparators(path).toStdWString();
    const std::wstring words = arguments.join(QLatin1Char(' ')).toStdWString();
    HANDLE *const wanted = waitMs > 0 ? &process : nullptr;
    const WinProgramStart started = from == StartFrom::FreshCopy ? startVendorProgramCopy(nativePath, words, wanted)
                                                                 : startVendorProgram(nativePath, words, wanted);
    switch (started) {
    case WinProgramStart::Started:
        break;
    case WinProgramStart::Missing:
        return ProgramStart::Missing;
    case WinProgramStart::Refused:
        return ProgramStart::Refused;
    case WinProgramStart::UnsafeFolder:
        return ProgramStart::UnsafeFolder;
    case WinProgramStart::Failed:
        return ProgramStart::Failed;
    }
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

} // namespace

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
    const auto lock = takeLockFile(appDataDir() + QStringLiteral("/nuninst.lock"), kUpdateLockWaitMs);
    if (!lock->isLocked())
        return lock->error() == QLockFile::LockFailedError ? RemoverStart::AlreadyRunning : RemoverStart::NoLock;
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
        break;
    }
    return RemoverStart::OpenFailed;
}
