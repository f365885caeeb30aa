// Files and folders reached by their own name only: no link at the name, no second name.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <string>

// True when handle is the object named by path's last part inside the folder its parent part
// reaches now: the system names the held object that folder's place plus that name (ignoring
// case). A link at the name itself leads elsewhere and is refused; links, mapped drives, SUBST,
// UNC and 8.3 spellings above it lead the parent and the object alike and are accepted.
[[nodiscard]] bool IsReachedBy(HANDLE handle, const std::wstring& path);
// True when handle is the object named name inside the folder held by folder, wherever that
// folder is now (ignoring case).
[[nodiscard]] bool IsReachedFrom(HANDLE handle, HANDLE folder, const std::wstring& name);

// A file or folder held open by its own name: while held it cannot be renamed, replaced or
// deleted, and it is no link itself. A file also has no other name (a hard link would let a
// write here land in a file elsewhere).
class CPlainPathHold {
public:
    enum class Result { kHeld, kMissing, kRefused };

    CPlainPathHold() = default;
    ~CPlainPathHold() { Release(); }
    CPlainPathHold(const CPlainPathHold&) = delete;
    CPlainPathHold& operator=(const CPlainPathHold&) = delete;

    // Holds the folder at path.
    [[nodiscard]] Result HoldFolder(const std::wstring& path);
    // Holds the file at path, made empty first when missing and create is set.
    [[nodiscard]] Result HoldFile(const std::wstring& path, bool create);
    // Holds the file name inside the held folder, opened through the folder's handle: no change
    // to the folders above it can lead the open elsewhere. Made empty first when missing and
    // create is set (never through a link at the name); opened for writing too when write is set.
    [[nodiscard]] Result HoldFileIn(const CPlainPathHold& folder, const std::wstring& name, bool create, bool write);
    void Release();
    [[nodiscard]] HANDLE Handle() const { return m_handle; }

private:
    [[nodiscard]] Result Hold(const std::wstring& path, bool folder, bool create);

    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Makes the folder name inside the folder held by folder, through that handle; false when it
// cannot be made or something is at the name already.
bool MakeFolderIn(HANDLE folder, const std::wstring& name);

// NtCreateFile's shape: the call through which names inside a held folder are opened and made.
using FolderOpenCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
// Tests stand a call in for a file system Wine cannot give (a reparse point at a name, which
// Wine's own call follows whatever it is asked); null puts the system's back.
void SetFolderOpenCall(FolderOpenCall call);

// Whether the folder at path is a folder that is no link itself.
[[nodiscard]] bool IsPlainFolder(const std::wstring& path);
