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
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

const char kRemoverName[] = "nuninst.exe";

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
    auto process = std::make_unique<QProcess>();
    // No pipes to us: the program may outlive this process.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(folder + QStringLiteral("/Velmora.exe"), {QStringLiteral("-uninstall")},
                   QIODevice::ReadWrite);
    process->waitForFinished(waitMs);
    if (process->state() != QProcess::NotRunning) {
        // Destroying a QProcess kills its program, and the user may still be in the
        // application's screen: let the object go without destroying it.
        static_cast<void>(process.release());
    }

    const int after = readUserType();
    return after != before && after > 1;
}

bool openProgram(const QString &path)
{
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(path);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(native.utf16()),
                                           L"", nullptr, SW_SHOWNORMAL);
    // Values up to 32 are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
#else
    return QProcess::startDetached(path, QStringList());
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
    const QString folder = installFolder();
    if (folder.isEmpty())
        return RemoverStart::NoInstallFolder;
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
    return openProgram(target) ? RemoverStart::Started : RemoverStart::OpenFailed;
}
