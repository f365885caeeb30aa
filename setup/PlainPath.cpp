#include "PlainPath.h"

#include <vector>

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// "C:\a\\b\" gives "C:\a" and "b", "C:\b" gives "C:\" and "b"; false without a folder part.
bool SplitLastName(const std::wstring& path, std::wstring* parent, std::wstring* name)
{
    size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    size_t parentEnd = start;
    while (parentEnd > 0 && IsSeparator(path[parentEnd - 1]))
        --parentEnd;
    if (start == end || parentEnd == 0)
        return false;
    *name = path.substr(start, end - start);
    *parent = path.substr(0, parentEnd);
    if (parent->back() == L':')
        *parent += L'\\';
    return true;
}

// The place the system names for the object held, without a trailing separator (a drive's
// root); empty when it names none in that form.
std::wstring FinalPath(HANDLE handle, DWORD form)
{
    std::vector<wchar_t> final(MAX_PATH + 1);
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), form);
    if (length >= final.size()) {
        final.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), form);
    }
    if (length == 0 || length >= final.size())
        return {};
    std::wstring result(final.data(), length);
    while (!result.empty() && IsSeparator(result.back()))
        result.pop_back();
    return result;
}

bool IsLinkByName(const std::wstring& path)
{
    // The name's own attributes: a link is not followed here, also where an open would follow it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

bool IsReachedBy(HANDLE handle, const std::wstring& path)
{
    std::wstring parentPath;
    std::wstring name;
    if (!SplitLastName(path, &parentPath, &name))
        return false;
    // The parent is followed wherever it leads: a profile moved and linked back, a mapped drive
    // or an 8.3 spelling leads the object there too, and a write by the name lands in the object.
    const HANDLE parent = CreateFileW(parentPath.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (parent == INVALID_HANDLE_VALUE)
        return false;
    // Drive letters where both have one; a volume without a letter (a folder mount) has only its
    // device name.
    std::wstring reached = FinalPath(handle, VOLUME_NAME_DOS);
    std::wstring folder = FinalPath(parent, VOLUME_NAME_DOS);
    if (reached.empty() || folder.empty()) {
        reached = FinalPath(handle, VOLUME_NAME_NT);
        folder = FinalPath(parent, VOLUME_NAME_NT);
    }
    CloseHandle(parent);
    if (reached.empty() || folder.empty())
        return false;
    const std::wstring asked = folder + L"\\" + name;
    return CompareStringOrdinal(reached.c_str(), static_cast<int>(reached.size()), asked.c_str(),
                                static_cast<int>(asked.size()), TRUE) == CSTR_EQUAL;
}

CPlainPathHold::Result CPlainPathHold::HoldFolder(const std::wstring& path)
{
    return Hold(path, true, false);
}

CPlainPathHold::Result CPlainPathHold::HoldFile(const std::wstring& path, bool create)
{
    return Hold(path, false, create);
}

CPlainPathHold::Result CPlainPathHold::Hold(const std::wstring& path, bool folder, bool create)
{
    Release();
    // Never a name relative to the working folder.
    std::wstring parent;
    std::wstring name;
    if (!SplitLastName(path, &parent, &name))
        return Result::kRefused;
    if (IsLinkByName(path))
        return Result::kRefused;
    // Read access without delete sharing: nobody renames, replaces or deletes it while held,
    // and the profile functions may still read and write it.
    const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL);
    m_handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           create ? OPEN_ALWAYS : OPEN_EXISTING, flags, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Result::kMissing : Result::kRefused;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool isFolder = GetFileInformationByHandle(m_handle, &info) &&
                          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Under Wine a link is followed even with FILE_FLAG_OPEN_REPARSE_POINT; the place reached
    // tells it. The name is looked at again: it may have become a link while being opened.
    const bool plain = info.nNumberOfLinks != 0 && isFolder == folder &&
                       !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && (folder || info.nNumberOfLinks == 1) &&
                       IsReachedBy(m_handle, path) && !IsLinkByName(path);
    if (!plain) {
        Release();
        return Result::kRefused;
    }
    return Result::kHeld;
}

void CPlainPathHold::Release()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

bool IsPlainFolder(const std::wstring& path)
{
    CPlainPathHold hold;
    return hold.HoldFolder(path) == CPlainPathHold::Result::kHeld;
}
