// Path, folder-picker and shell functions of the setup program.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

// Folder of the running program, without a trailing separator.
[[nodiscard]] std::wstring GetProgramFolder();
// A shell folder by CSIDL, without a trailing separator; empty when the shell does not know it.
[[nodiscard]] std::wstring GetSpecialFolder(int csidl);
// path without the separators it ends in, a drive's root ("C:\") keeping its own: a shell-folder
// value may end in one, and a name joined to it would get two.
[[nodiscard]] std::wstring WithoutTrailingSeparators(std::wstring path);
// Program-files folder + "\Velmora" ("Program Files (x86)" for this 32-bit program on 64-bit Windows).
[[nodiscard]] std::wstring GetDefaultInstallFolder();
// Mean of the screen's horizontal and vertical pixels per inch.
[[nodiscard]] int GetScreenDpi();
// Creates every missing folder along path, turning its separators into "/". Paths of more
// than 259 characters are refused. True when the whole path exists afterwards.
bool MakeDirectoryPath(const std::wstring& path);
// Opens target with the shell's "open" verb as the signed-in user: from an elevated process
// through the desktop shell only, so that nothing opens where that shell cannot be reached.
// True when the shell took it. COM must be initialised on the calling thread.
bool OpenWithShell(const std::wstring& target);
// The longest install folder the full setup can make: CreateDirectoryW takes no more than
// MAX_PATH - 12 characters with the terminator, room left for an 8.3 name inside.
constexpr size_t kMaxInstallFolder = MAX_PATH - 13;
// The install folder for a folder the user chose: the product's own folder inside it.
[[nodiscard]] std::wstring ProductFolderIn(const std::wstring& chosen);
// The folder that holds the product folder installFolder: what the picker offers, so that taking
// it again gives the same install folder. A folder not ending in the product's name is itself.
[[nodiscard]] std::wstring FolderHoldingProduct(const std::wstring& installFolder);
enum class ChosenFolderCheck { kUsable, kTooLong, kNotAFolder, kNotWritable };
// Whether a chosen folder can take the product: its product folder no longer than
// kMaxInstallFolder, the folder existing, on a drive that can be written to.
[[nodiscard]] ChosenFolderCheck CheckChosenFolder(const std::wstring& chosen);
// The whole file-system path of a shell item, whatever its length; empty when the item has none.
[[nodiscard]] std::wstring PathFromItemList(PCIDLIST_ABSOLUTE items);
// A path the shell read cut short, made whole from its parent's whole path and the item's own
// name: taken only when it begins with what was read; empty otherwise.
[[nodiscard]] std::wstring JoinCutPath(const std::wstring& read, const std::wstring& parentPath,
                                       const std::wstring& name);
// The folder picker's callback: selects the folder given as its data once the picker is ready.
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data);
// The folder picker opened at startFolder; empty when cancelled or when the chosen item is
// not a file-system object. COM must be initialised on the calling thread.
[[nodiscard]] std::wstring BrowseForFolder(HWND owner, const std::wstring& startFolder);
