// The folder the full setup is downloaded into, checked in and started from: under the common
// application-data folder, writable by the administrators and the system alone.
#pragma once

#include <string>

// root + "\Velmora\Setup", each level made with a protected DACL (the system and the
// administrators full control, nothing inherited) or, when it is there already, checked to be
// such a folder. Empty when a level cannot be made, is a link, or may be written by anyone else.
[[nodiscard]] std::wstring PrepareDownloadFolderIn(const std::wstring& root);
// PrepareDownloadFolderIn with the common application-data folder.
[[nodiscard]] std::wstring PrepareDownloadFolder();

// Whether the folder's owner and DACL let no one but the system and the administrators write
// in it (see the .cpp for what Wine can tell); a link is no such folder.
[[nodiscard]] bool IsAdminOnlyFolder(const std::wstring& path);

// Deletes the downloads (32 hexadecimal digits + ".exe") in folder. One in use, a running setup
// or a transfer still writing, fails to delete and stays.
void RemoveUnusedDownloads(const std::wstring& folder);
// Whether name has the form of a download's file name.
[[nodiscard]] bool IsDownloadName(const std::wstring& name);
