#include "userfiles/DataFolder.h"

#include "userfiles/PlainPath.h"
#include "util/ShellFunctions.h"
#include "util/StringUtil.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <cwchar>

namespace {

constexpr wchar_t kProductName[] = L"Velmora";
constexpr wchar_t kLocalLeaf[] = L"\\Local";
constexpr size_t kMaxChainPath = 260;

// "C:\a\b\" and "C:\a\b" give "C:\a", "C:\a" gives "C:\".
std::wstring ParentOf(const std::wstring& folder)
{
    size_t end = folder.size();
    while (end > 0 && folder[end - 1] == L'\\')
        --end;
    const size_t cut = folder.rfind(L'\\', end == 0 ? 0 : end - 1);
    if (cut == std::wstring::npos)
        return {};
    return cut > 0 && folder[cut - 1] == L':' ? folder.substr(0, cut + 1) : folder.substr(0, cut);
}

// Creates each missing level; with asUser, only where that user may add a folder.
bool MakeFolderChain(const std::wstring& path, const CAsSignedInUser* asUser, const FolderMaker& around)
{
    if (path.empty() || path.size() > kMaxChainPath)
        return false;
    const auto ensure = [asUser, &around](const std::wstring& folder) {
        if (PathFileExistsW(folder.c_str()))
            return true;
        if (asUser == nullptr)
            return CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
        // Checked and made through the parent's handle: the folder lands in the parent checked.
        const std::wstring parentPath = ParentOf(folder);
        const HANDLE parent = CreateFileW(parentPath.c_str(), READ_CONTROL | FILE_TRAVERSE | FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (parent == INVALID_HANDLE_VALUE)
            return false;
        const std::wstring bare = WithoutTrailingSeparators(folder);
        const std::wstring name = bare.substr(bare.rfind(L'\\') + 1);
        const std::function<bool()> make = [parent, &name] { return MakeFolderIn(parent, name); };
        // Another program may have made it since it was looked for.
        const bool made = asUser->MayMakeIn(parent, false) &&
                          ((around ? around(folder, make) : make()) || PathFileExistsW(folder.c_str()));
        CloseHandle(parent);
        return made;
    };
    for (size_t at = path.find(L'\\'); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
        if (!ensure(path.substr(0, at + 1)))
            return false;
    }
    return ZVCore::EndsWith(path, L"\\") || ensure(path);
}

} // namespace

std::wstring DataFolderFrom(const std::wstring& localValue, const std::wstring& roamingValue)
{
    // "...\Local\" names the local folder all the same.
    const std::wstring localAppData = WithoutTrailingSeparators(localValue);
    const std::wstring roamingAppData = WithoutTrailingSeparators(roamingValue);
    const size_t leaf = std::wcslen(kLocalLeaf);
    if (localAppData.size() > leaf &&
        _wcsicmp(localAppData.c_str() + localAppData.size() - leaf, kLocalLeaf) == 0) {
        return localAppData.substr(0, localAppData.size() - leaf) + L"\\Roaming\\" + kProductName;
    }
    if (roamingAppData.empty())
        return {};
    return roamingAppData + L"\\" + kProductName;
}

std::wstring GetDataFolder()
{
    return DataFolderFrom(GetSpecialFolder(CSIDL_LOCAL_APPDATA), GetSpecialFolder(CSIDL_APPDATA));
}

std::wstring PrepareDataFolder()
{
    return PrepareDataFolderAt(GetDataFolder());
}

std::wstring PrepareDataFolderAt(const std::wstring& folder, const UserTokenSource& user, const FolderMaker& around)
{
    // A profile moved and linked back leads every level alike; a link at the folder's own name
    // is not followed by its creation and is refused where the folder is held.
    const CAsSignedInUser asUser(user);
    if (asUser.IsActive())
        MakeFolderChain(folder, &asUser, around);
    return folder;
}

bool CreateDirectoryChain(const std::wstring& path)
{
    return MakeFolderChain(path, nullptr, nullptr);
}

std::wstring NewGuidDigits()
{
    GUID guid = {};
    if (FAILED(CoCreateGuid(&guid)))
        return {};
    wchar_t digits[33] = {};
    swprintf(digits, 33, L"%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned long>(guid.Data1),
             guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
             guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return digits;
}

std::wstring MakeDownloadTarget(const std::wstring& dataFolder)
{
    // Without a folder the name would land at the root of the current drive.
    if (dataFolder.empty())
        return {};
    const std::wstring digits = NewGuidDigits();
    if (digits.empty())
        return {};
    std::wstring target = dataFolder + L"\\" + digits + L".exe";
    // The download cannot write a longer name.
    if (target.size() >= MAX_PATH)
        return {};
    return target;
}
