#include "util/ShellFunctions.h"

#include "UserShell.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <direct.h>

#include <memory>
#include <vector>

namespace {

constexpr wchar_t kProductName[] = L"Velmora";
constexpr size_t kMaxDirectoryPath = 259;

struct ItemListDeleter {
    void operator()(ITEMIDLIST_ABSOLUTE* items) const { CoTaskMemFree(items); }
};
using ItemListPtr = std::unique_ptr<ITEMIDLIST_ABSOLUTE, ItemListDeleter>;

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { if (dc) ReleaseDC(nullptr, dc); }
};

// The path as the shell reads it, in a buffer that grows while the path fills it.
std::wstring ShellPath(PCIDLIST_ABSOLUTE items)
{
    constexpr DWORD kMaxPathChars = 32768;
    for (DWORD size = MAX_PATH * 2; size <= kMaxPathChars; size *= 2) {
        std::vector<wchar_t> path(size, L'\0');
        if (!SHGetPathFromIDListEx(items, path.data(), size, GPFIDL_DEFAULT)) {
            if (GetLastError() == ERROR_INSUFFICIENT_BUFFER)
                continue;
            return {};
        }
        const size_t length = wcsnlen(path.data(), size);
        if (length + 1 < size)
            return std::wstring(path.data(), length);
    }
    return {};
}

// The last item's own name in its folder, as the file system spells it.
std::wstring NameInFolder(PCIDLIST_ABSOLUTE items)
{
    IShellFolder* folder = nullptr;
    PCUITEMID_CHILD last = nullptr;
    if (FAILED(SHBindToParent(items, IID_IShellFolder, reinterpret_cast<void**>(&folder), &last)) || !folder)
        return {};
    std::wstring result;
    STRRET name = {};
    PWSTR text = nullptr;
    if (SUCCEEDED(folder->GetDisplayNameOf(last, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)) &&
        SUCCEEDED(StrRetToStrW(&name, last, &text)) && text) {
        result = text;
        CoTaskMemFree(text);
    }
    folder->Release();
    return result;
}

// Wine 8 cuts every path it reads from an ID list at MAX_PATH - 1 characters and still reports
// success, whatever the buffer. A path that long is built from its parent's instead, whose own
// cut is mended the same way.
std::wstring WholePath(PCIDLIST_ABSOLUTE items, int depth)
{
    constexpr int kMaxDepth = 128; // more levels than a 32767-character path holds
    const std::wstring read = ShellPath(items);
    if (read.size() < MAX_PATH - 1)
        return read;
    ItemListPtr parent(ILClone(items));
    if (depth >= kMaxDepth || !parent || !ILRemoveLastID(parent.get()))
        return {};
    return JoinCutPath(read, WholePath(parent.get(), depth + 1), NameInFolder(items));
}

} // namespace

std::wstring JoinCutPath(const std::wstring& read, const std::wstring& parentPath, const std::wstring& name)
{
    if (parentPath.empty() || name.empty() || name.find(L'\\') != std::wstring::npos)
        return {};
    const std::wstring whole = parentPath.back() == L'\\' ? parentPath + name : parentPath + L"\\" + name;
    // Another spelling of the parent, or a name that is no file-system name, makes another folder.
    return whole.compare(0, read.size(), read) == 0 ? whole : std::wstring();
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    // Open at the current folder rather than at the root of the shell.
    if (message == BFFM_INITIALIZED)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

std::wstring GetProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring result(path, length < MAX_PATH ? length : 0);
    const size_t slash = result.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : result.substr(0, slash);
}

std::wstring GetSpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return {};
    return WithoutTrailingSeparators(path);
}

std::wstring WithoutTrailingSeparators(std::wstring path)
{
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/') &&
           !(path.size() == 3 && path[1] == L':'))
        path.pop_back();
    return path;
}

std::wstring GetDefaultInstallFolder()
{
#ifdef _WIN64
    // The product is 32-bit: the 64-bit build offers the folder the 32-bit build gets on 64-bit
    // Windows ("Program Files (x86)"), not the 64-bit programs' folder.
    return GetSpecialFolder(CSIDL_PROGRAM_FILESX86) + L"\\" + kProductName;
#else
    return GetSpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + kProductName;
#endif
}

int GetScreenDpi()
{
    ScreenDc screen;
    if (!screen.dc)
        return 96;
    const double x = GetDeviceCaps(screen.dc, LOGPIXELSX);
    const double y = GetDeviceCaps(screen.dc, LOGPIXELSY);
    return static_cast<int>((x + y) / 2);
}

bool MakeDirectoryPath(const std::wstring& path)
{
    if (path.empty() || path.size() > kMaxDirectoryPath)
        return false;
    std::wstring work = path;
    const size_t length = work.size();
    if (work.back() != L'\\' && work.back() != L'/')
        work += L'/';
    for (size_t i = 0; i <= length && i < work.size(); ++i) {
        if (work[i] != L'\\' && work[i] != L'/')
            continue;
        work[i] = L'\0';
        if (!PathFileExistsW(work.c_str()))
            _wmkdir(work.c_str()); // failures show in the final check
        work[i] = L'/';
    }
    return PathFileExistsW(path.c_str()) != FALSE;
}

bool OpenWithShell(const std::wstring& target)
{
    return ZvTrust::RunShellVerbAsUser(target, L"open", SW_SHOW);
}

std::wstring ProductFolderIn(const std::wstring& chosen)
{
    // A drive root comes back as "D:\": no second separator before the product folder.
    if (!chosen.empty() && chosen.back() == L'\\')
        return chosen + kProductName;
    return chosen + L"\\" + kProductName;
}

std::wstring FolderHoldingProduct(const std::wstring& installFolder)
{
    const std::wstring tail = std::wstring(L"\\") + kProductName;
    if (installFolder.size() <= tail.size() ||
        _wcsicmp(installFolder.c_str() + installFolder.size() - tail.size(), tail.c_str()) != 0)
        return installFolder;
    const std::wstring holder = installFolder.substr(0, installFolder.size() - tail.size());
    // "D:\Velmora" is held by the drive's root, which keeps its separator.
    return holder.size() == 2 && holder[1] == L':' ? holder + L"\\" : holder;
}

ChosenFolderCheck CheckChosenFolder(const std::wstring& chosen)
{
    // The length first: a path cut by the shell is long, and must not pass as another folder.
    if (ProductFolderIn(chosen).size() > kMaxInstallFolder)
        return ChosenFolderCheck::kTooLong;
    const DWORD attributes = GetFileAttributesW(chosen.c_str());
    if (chosen.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ChosenFolderCheck::kNotAFolder;
    wchar_t volume[MAX_PATH] = {};
    if (!GetVolumePathNameW(chosen.c_str(), volume, MAX_PATH))
        return ChosenFolderCheck::kNotAFolder;
    DWORD flags = 0;
    if (GetDriveTypeW(volume) == DRIVE_CDROM ||
        (GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_READ_ONLY_VOLUME) != 0))
        return ChosenFolderCheck::kNotWritable;
    return ChosenFolderCheck::kUsable;
}

std::wstring PathFromItemList(PCIDLIST_ABSOLUTE items)
{
    return items ? WholePath(items, 0) : std::wstring();
}

std::wstring BrowseForFolder(HWND owner, const std::wstring& startFolder)
{
    std::vector<wchar_t> displayName(4096, L'\0');
    startFolder.copy(displayName.data(), displayName.size() - 1);

    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName.data();
    info.lpszTitle = L"请选择文件路径";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_UAHINT | BIF_BROWSEINCLUDEFILES;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const ItemListPtr chosen(SHBrowseForFolderW(&info));
    return PathFromItemList(chosen.get());
}
