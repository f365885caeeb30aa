// The per-user data folder AppData\Roaming\Velmora and the names of files in it.
#pragma once

#include "userfiles/UserToken.h"

#include <functional>
#include <string>

// Makes one level of the data folder by calling make, which makes it through the handle of the
// parent checked; tests act and count around the real make through it. Null calls make alone.
using FolderMaker = std::function<bool(const std::wstring& folder, const std::function<bool()>& make)>;

// The data folder next to the local application-data folder ("...\AppData\Local" becomes
// "...\AppData\Roaming\Velmora"). When the local folder does not end in "\Local" it cannot be
// cut, and the shell's roaming folder + "\Velmora" is used; empty when both are unknown.
[[nodiscard]] std::wstring DataFolderFrom(const std::wstring& localAppData, const std::wstring& roamingAppData);
// DataFolderFrom with the shell's folders of the current user.
[[nodiscard]] std::wstring GetDataFolder();
// GetDataFolder, created when missing (a failure, or a link at its name, shows later, when its
// files are used). Every level is made as the signed-in user: the shell-folder values are the
// user's to set, and nothing is made where that user could not make it.
[[nodiscard]] std::wstring PrepareDataFolder();
// The same for any folder of the user's at folder (the data folder, the log's, the user
// profile's), as the user whose token user gives.
[[nodiscard]] std::wstring PrepareDataFolderAt(const std::wstring& folder,
                                               const UserTokenSource& user = GetSignedInUserToken,
                                               const FolderMaker& around = nullptr);

// Creates each missing folder along path, at every "\" and at the end. Paths of 261 or more
// characters are refused. False when a folder neither exists nor can be created.
bool CreateDirectoryChain(const std::wstring& path);

// A new GUID as 32 upper-case hexadecimal digits; empty when none could be made.
[[nodiscard]] std::wstring NewGuidDigits();
// dataFolder + "\" + a new GUID as 32 upper-case hexadecimal digits + ".exe"; empty when the
// folder is empty, no GUID could be made or the name would not fit in MAX_PATH.
[[nodiscard]] std::wstring MakeDownloadTarget(const std::wstring& dataFolder);
