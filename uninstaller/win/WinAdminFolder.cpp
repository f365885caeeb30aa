/*
 * Opens a folder for read-control and attribute access without delete sharing, and keeps it only
 * when it is a directory, the path read back through the handle equals the one asked for, and
 * ZvTrust judges it administrator-only. holdReached opens the folder a name reaches, reads its
 * real path, closes it and holds that path afresh. A process-wide rule picks whether Wine's
 * answers are used, and a test watch sees each opening.
 */
#include "WinAdminFolder.h"

#include "AdminFolderRule.h"

#include <utility>

namespace {

// Under Wine the descriptor read back is made from the Unix mode, and the process's user stands in
// for the administrators (ZvTrust::IsAdminOnlyHeld); tests may have it read as Windows would.
FolderRule &folderRule()
{
    // Stays Platform until a test sets Windows; isWine is true only for Platform on Wine.
    static FolderRule rule = FolderRule::Platform;
    return rule;
}

FolderOpenWatch &folderOpenWatch()
{
    static FolderOpenWatch watch;
    return watch;
}

bool isWine()
{
    return folderRule() == FolderRule::Platform && ZvTrust::IsWine();
}

bool sameFullPath(const std::wstring &a, const std::wstring &b)
{
    // Sizes are compared first; with TRUE the comparison ignores case, so "C:\App" and "c:\app"
    // match but a longer path never does.
    return a.size() == b.size()
           && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE)
                  == CSTR_EQUAL;
}

HANDLE openFolder(const std::wstring &path)
{
    // No delete sharing: while held, nobody renames the folder away or puts another in its place.
    constexpr DWORD access = READ_CONTROL | FILE_READ_ATTRIBUTES;
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (folderOpenWatch())
        folderOpenWatch()(path, access, share);
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory at all.
    const HANDLE folder = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return folder;
    BY_HANDLE_FILE_INFORMATION info = {};
    // A file of that name opens too; it is refused here.
    if (!GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(folder);
        return INVALID_HANDLE_VALUE;
    }
    return folder;
}

} // namespace

std::wstring finalPathOf(HANDLE file)
{
    std::wstring path(MAX_PATH, L'\0');
    // When the buffer is too small, size counts the characters plus the terminator, so the second
    // call fits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD size = GetFinalPathNameByHandleW(file, &path[0], static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0)
            return std::wstring();
        if (size < path.size()) {
            path.resize(size);
            if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
                return L"\\\\" + path.substr(8);
            // "\\?\C:\x" becomes "C:\x" only while the rest stays under MAX_PATH; a 300-character
            // path keeps its prefix.
            if (path.compare(0, 4, L"\\\\?\\") == 0 && path.size() < MAX_PATH + 4)
                return path.substr(4);
            return path;
        }
        path.assign(size, L'\0');
    }
    return std::wstring();
}

bool WinAdminFolder::hold(const std::wstring &folder)
{
    release();
    m_folder = openFolder(folder);
    if (!isHeld())
        return false;
    // Program Files passes on what its folders hold; the system's own folders are TrustedInstaller's.
    if (!sameFullPath(finalPathOf(m_folder), folder)
        || !ZvTrust::IsAdminOnlyHeld(m_folder, ZvTrust::kProgramFolderRule, isWine())) {
        release();
        return false;
    }
    m_path = folder;
    return true;
}

void WinAdminFolder::release()
{
    if (isHeld())
        CloseHandle(m_folder);
    m_folder = INVALID_HANDLE_VALUE;
    m_path.clear();
}

bool WinAdminFolder::holdReached(const std::wstring &path)
{
    release();
    const HANDLE opened = openFolder(path);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring real = finalPathOf(opened);
    CloseHandle(opened);
    // hold reopens by the real path, so links in path are followed once, then refused.
    return !real.empty() && hold(real);
}

void setFolderRuleForTests(FolderRule rule)
{
    folderRule() = rule;
}

void setFolderOpenWatchForTests(FolderOpenWatch watch)
{
    folderOpenWatch() = std::move(watch);
}
