#pragma once
// A program of the vendor's held open from its signature check until its process has started.

#include "WinAdminFolder.h"
#include "WinSignerCheck.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

enum class WinProgramStart {
    Started,
    Missing,      // no file at the path
    Refused,      // not signed by one of the keys
    UnsafeFolder, // in a folder that not only administrators write
    Failed,       // not a full path, the file could not be opened, or its process not created
    NoUserShell,  // no shell of the signed-in user took it
};

class WinCheckedProgram
{
public:
    WinCheckedProgram() = default;
    ~WinCheckedProgram() { release(); }
    WinCheckedProgram(const WinCheckedProgram &) = delete;
    WinCheckedProgram &operator=(const WinCheckedProgram &) = delete;

    // Opens the file without write or delete sharing and keeps it open when, read under that hold,
    // it is signed by one of keys and its folder is held as one only administrators write: no
    // other program can then change, replace, rename or delete it, or put a DLL beside it. path
    // must be full ("C:\..." or "\\server\..."): nothing is looked up from the current folder.
    // Started means held; anything else holds nothing.
    [[nodiscard]] WinProgramStart check(const std::wstring &path, const std::vector<SignerKey> &keys);

    // Creates the held program's process by the file's own path (links resolved), with that path
    // quoted first in its command line, then arguments, in its own folder, with the machine's
    // environment (ZvTrust::MachineEnvironmentBlock), never this process's, which UAC built from the
    // user's; no shell is asked. The holds end once CreateProcessW has returned. process, when not
    // null, receives the process handle, which the caller closes.
    [[nodiscard]] WinProgramStart start(const std::wstring &arguments, HANDLE *process);

    [[nodiscard]] bool isHeld() const { return m_file != INVALID_HANDLE_VALUE; }
    [[nodiscard]] bool isFolderHeld() const { return m_folder.isHeld(); }
    void release();

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::wstring m_path;
    WinAdminFolder m_folder;
};

// Checks path against the keys this build names and starts it as above.
[[nodiscard]] WinProgramStart startVendorProgram(const std::wstring &path, const std::wstring &arguments,
                                                 HANDLE *process);

// Hands a program to the signed-in user's shell; true when the shell took it (openInDesktopShell).
using WinShellOpener = std::function<bool(const std::wstring &path)>;

// For a program in a folder a user fills (installer.exe in the data folder): never started here,
// where it would run elevated with whatever DLLs that folder holds, and never copied. It is read
// through a handle and checked against the keys this build names, so that the user is told of
// one that is not the vendor's, and then handed by its full path to opener, by default the
// signed-in user's own shell, which starts it as a double-click would. NoUserShell when the
// opener did not take it.
[[nodiscard]] WinProgramStart handVendorProgramToUser(const std::wstring &path, const WinShellOpener &opener);

// For tests: called right before CreateProcessW with the program as it is then. Wine does not hold
// other processes to a folder's sharing, so what the hold keeps from them at that instant is seen
// here. Null takes the hook out.
void setBeforeProcessCreationForTests(std::function<void(const WinCheckedProgram &)> hook);
