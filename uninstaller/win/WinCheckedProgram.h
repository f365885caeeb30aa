#pragma once
// A program of the vendor's held open from its signature check until its process has started.

#include "WinAdminFolder.h"
#include "WinSignerCheck.h"

#include <windows.h>

#include <string>
#include <vector>

enum class WinProgramStart {
    Started,
    Missing, // no file at the path
    Refused,      // not signed by one of the keys
    UnsafeFolder, // in a folder that not only administrators write
    Failed,       // not a full path, the file could not be opened, or its process not created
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
    // quoted first in its command line, then arguments, in its own folder; no shell is asked.
    // The holds end once CreateProcessW has returned. process, when not null, receives the
    // process handle, which the caller closes.
    [[nodiscard]] WinProgramStart start(const std::wstring &arguments, HANDLE *process);

    [[nodiscard]] bool isHeld() const { return m_file != INVALID_HANDLE_VALUE; }
    void release();

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::wstring m_path;
    WinAdminFolder m_folder;
};

// Checks path against the keys this build names and starts it as above.
[[nodiscard]] WinProgramStart startVendorProgram(const std::wstring &path, const std::wstring &arguments,
                                                 HANDLE *process);

// For a program in a folder a user fills: copies it into a folder made afresh under the common
// application-data folder, administrators-only from its making, then checks and starts the copy
// there as above. A copy that is not started is removed with its folder; a started one stays,
// since it runs from there.
[[nodiscard]] WinProgramStart startVendorProgramCopy(const std::wstring &path, const std::wstring &arguments,
                                                     HANDLE *process);
