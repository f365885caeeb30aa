// The folder the full setup is downloaded into, checked in and started from: a new one for each
// run of the program, under the common application-data folder, writable by the administrators
// and the system alone.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class CPlainPathHold;

// Makes a folder with the attributes given, in one step: CreateDirectoryW. Tests set another to
// see the descriptor given, which Wine does not keep; null puts CreateDirectoryW back.
using AdminFolderCreator = std::function<bool(const std::wstring& folder, SECURITY_ATTRIBUTES* attributes)>;
void SetAdminFolderCreator(AdminFolderCreator creator);

// Makes root + "\VelmoraSetup-" + the 32 hexadecimal digits of a new GUID in one step with a
// protected DACL (the system and the administrators full control, nothing inherited) and holds
// it in hold. A name that exists is never used. Empty when the folder cannot be made, or read
// back from the hold it is not such a folder.
[[nodiscard]] std::wstring MakeDownloadFolderIn(const std::wstring& root, CPlainPathHold& hold);
// Makes root + "\" + prefix + 32 hexadecimal digits as MakeDownloadFolderIn does and returns it
// opened for deletion, without delete sharing, read back as administrators-only; *path receives
// its path. INVALID_HANDLE_VALUE when it cannot be made so. The caller closes the handle.
[[nodiscard]] HANDLE MakeHeldAdminOnlyFolder(const std::wstring& root, const std::wstring& prefix,
                                             std::wstring* path);
// Deletes what handle (opened with DELETE access) holds, whatever is at its name by then; a
// folder that is not empty stays.
bool DeleteHeld(HANDLE handle);
// Deletes the file name (no path) in folder, which the caller holds without delete sharing, through
// a handle opened with no sharing and checked: one file of one name, no link. One in use
// cannot be opened so and stays. False when it stays.
bool RemoveFileIn(const std::wstring& folder, const std::wstring& name);

// Where the download folders made are recorded, one value named after each: a registry key
// that only the administrators and the system write.
struct DownloadFolderRecord {
    HKEY root = nullptr;
    std::wstring subKey;
};
[[nodiscard]] DownloadFolderRecord MachineDownloadFolderRecord();

// What one sweep did: the recorded folders opened and those removed.
struct DownloadSweep {
    size_t examined = 0;
    size_t removed = 0;
};

// PrepareDownloadFolderIn the common application-data folder with the machine's record.
[[nodiscard]] std::wstring PrepareDownloadFolder(CPlainPathHold& hold);
// Removes the recorded earlier folders that nothing uses from root, then MakeDownloadFolderIn
// there and records the folder. What else is in root is never looked at. sweep, when given,
// receives what the removal did.
[[nodiscard]] std::wstring PrepareDownloadFolderIn(const std::wstring& root, const DownloadFolderRecord& record,
                                                   CPlainPathHold& hold, DownloadSweep* sweep = nullptr);
// Records folder (its last name, of a download folder's form) for later sweeps.
bool RecordDownloadFolder(const DownloadFolderRecord& record, const std::wstring& folder);
// Removes from root at most 16 of the recorded folders, each only when it is what this program
// made (no link, administrators only) and holds only downloads that nothing uses, deleting
// through the handles checked. A folder another run holds or a running setup works in stays
// recorded; the rest are forgotten. afterCheck, a seam for tests, runs between a folder's
// check and its emptying.
DownloadSweep RemoveUnusedDownloadFolders(const std::wstring& root, const DownloadFolderRecord& record,
                                          const std::function<void(const std::wstring&)>& afterCheck = {});
// Whether name has the form of a download folder's name.
[[nodiscard]] bool IsDownloadFolderName(const std::wstring& name);

// Whether the folder, held by its name, is one only the system and the administrators write, by
// the rule for a folder made among every user's (ZvTrust::kProtectedFolderRule; under Wine what
// the Unix mode tells); a link is no such folder.
[[nodiscard]] bool IsAdminOnlyFolder(const std::wstring& path);

// Deletes the downloads (32 hexadecimal digits + ".exe") in folder, each through a handle opened
// with no sharing and checked (one file of one name). One in use, a running setup or a transfer
// still writing, cannot be opened so and stays.
void RemoveUnusedDownloads(const std::wstring& folder);
// Whether name has the form of a download's file name.
[[nodiscard]] bool IsDownloadName(const std::wstring& name);
