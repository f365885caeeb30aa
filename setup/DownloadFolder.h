// The folder the full setup is downloaded into, checked in and started from: a new one for each
// run of the program, under the common application-data folder, writable by the administrators
// and the system alone.
#pragma once

#include <windows.h>

#include <string>

class CPlainPathHold;

// Makes root + "\VelmoraSetup-" + the 32 hexadecimal digits of a new GUID in one step with a
// protected DACL (the system and the administrators full control, nothing inherited) and holds
// it in hold. A name that exists is never used. Empty when the folder cannot be made, or read
// back from the hold it is not such a folder.
[[nodiscard]] std::wstring MakeDownloadFolderIn(const std::wstring& root, CPlainPathHold& hold);
// Removes the earlier runs' folders that nothing uses from the common application-data folder,
// then MakeDownloadFolderIn there.
[[nodiscard]] std::wstring PrepareDownloadFolder(CPlainPathHold& hold);
// Removes from root the download folders that this program could have made (the name's form,
// no link, administrators only) with their downloads that nothing uses. One in which a file
// stays (a running setup's, or anything not a download), or another run holds, stays.
void RemoveUnusedDownloadFolders(const std::wstring& root);
// Whether name has the form of a download folder's name.
[[nodiscard]] bool IsDownloadFolderName(const std::wstring& name);

// Whether the descriptor lets no one but the system and the administrators write: owned by
// either, a protected DACL, and no entry that reaches the object or what is made in it granting
// anyone else a right to write, delete or change who may. Entries it cannot read are refused.
[[nodiscard]] bool IsAdminOnlyDescriptor(PSECURITY_DESCRIPTOR security);
// Whether the folder, held by its name, is such a folder (see the .cpp for what Wine can tell);
// a link is no such folder.
[[nodiscard]] bool IsAdminOnlyFolder(const std::wstring& path);

// Deletes the downloads (32 hexadecimal digits + ".exe") in folder. One in use, a running setup
// or a transfer still writing, fails to delete and stays.
void RemoveUnusedDownloads(const std::wstring& folder);
// Whether name has the form of a download's file name.
[[nodiscard]] bool IsDownloadName(const std::wstring& name);
