#pragma once
// Starting outside programs: the hand-off to the application, the remover, and the fresh setup program handed to the user's shell.

#include <QString>
#include <QStringList>

#include <functional>

// Velmora.exe may keep its retention screen up this long before the uninstaller goes on.
constexpr int kRetentionWaitMs = 43200000;

// True when user/uninstreturn in APP.ini reads as 0 or less (missing and non-numbers count as 0).
bool needsUninstallReturn();

// user/type from APP.ini, read as GetPrivateProfileInt reads it; 0 when missing or not a number.
int readUserType();

// Install/exepath from APP.ini when it names an existing folder by an absolute path,
// otherwise empty: nothing may be started or moved from an unknown place.
QString installFolder();

// Runs Velmora.exe from the install folder with "-uninstall" and waits up to waitMs.
// True when the application then changed user/type to a value above 1, which ends the
// uninstaller. A program still running after the wait is left running; one that is refused or
// cannot start is waited for no more than one that ended.
bool runRetentionHandOff(int waitMs);

enum class ProgramStart {
    Started,
    Missing,      // no file at the path
    Refused,      // not the vendor's program
    UnsafeFolder, // its folder is one that not only administrators write
    Failed,       // it would not start
    NoUserShell,  // no shell of the signed-in user took it; nothing was started
};

// Decides whether the program at path may run. On Windows the vendor's signature decides as
// well, checked under a hold that lasts until the start; elsewhere there is nothing to check and
// this alone decides. Tests set it; null lets every program through.
using ProgramCheck = std::function<bool(const QString &path)>;
void setProgramCheck(ProgramCheck check);

// Decides whether programs may start from folder and the remover be moved there. On Windows the
// folder must also be one only administrators write (its owner and DACL), held from the check
// until the start; elsewhere this alone decides. Tests set it; null lets every folder through.
using FolderCheck = std::function<bool(const QString &folder)>;
void setFolderCheck(FolderCheck check);

// Starts the program at path, when it passes the check, by that path, with arguments, in its own
// folder; no shell is asked. Waits up to waitMs for it to end when waitMs is above 0, and leaves
// it running after that.
[[nodiscard]] ProgramStart startProgram(const QString &path, const QStringList &arguments, int waitMs = 0);

// Hands path to the signed-in user's own shell, which starts it as the user; true when it took it.
// Tests set it; null: on Windows the desktop's process (openInDesktopShell), elsewhere none, so
// that nothing starts.
using UserShell = std::function<bool(const QString &path)>;
void setUserShell(UserShell shell);

// For a program in the user's data folder, which the user fills: never started by this process,
// which runs as administrator, and never copied. When it passes the check (on Windows the
// vendor's signature, read through a handle, so that the user is told of one that is not the
// vendor's), it is handed by its path to the user's shell, which starts it unelevated, as a
// double-click would: its own manifest asks for elevation. NoUserShell when no shell took it.
[[nodiscard]] ProgramStart startProgramAsUser(const QString &path);

enum class RemoverStart {
    Started,
    NoInstallFolder, // Install/exepath names no existing folder
    UnsafeFolder,    // the install folder is one that not only administrators write; nothing moved
    NoRemover,       // neither uninst.data nor nuninst.exe in the folder
    MoveFailed,      // uninst.data could not become nuninst.exe; both are as they were
    OpenFailed,      // nuninst.exe would not start
    Refused,         // nuninst.exe is not the vendor's program
    AlreadyRunning,  // a remover of this install folder runs, or another copy is starting one
    NoLock,          // the lock that keeps two starts apart cannot be had
};

// Moves the package's remover uninst.data in the install folder to nuninst.exe and starts it,
// only in an install folder that passes the folder check (on Windows held under it from before
// the lock to the start).
// A nuninst.exe alone is the remover an earlier run moved there and did not see through: it
// is started as it is. Beside a uninst.data it is the previous package's, and is replaced in
// the same step as the rename, so that there is always one of the two. Nothing is moved or
// started while a nuninst.exe of this folder runs; one start at a time, waiting up to 3 s for
// another, under a lock nothing of the user's can take or remove: on Windows a mutex in the
// administrators' private namespace (WinAdminMutex), elsewhere a flock on the held install
// folder itself. No file is made for it anywhere.
[[nodiscard]] RemoverStart startRemover();

// True when a process runs nuninst.exe from folder, or one of that name whose file cannot be
// seen (it may be this folder's).
bool removerRunsIn(const QString &folder);
