#include "PlainPath.h"

#include <vector>

namespace {

// "\\?\C:\x" -> "C:\x", "\\?\UNC\host\share" -> "\\host\share".
std::wstring WithoutLongPrefix(const std::wstring& path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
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
    std::vector<wchar_t> final(MAX_PATH + 1);
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    if (length == 0 || length >= final.size())
        return false;
    const std::wstring reached = WithoutLongPrefix(std::wstring(final.data(), length));
    const std::wstring asked = WithoutLongPrefix(path);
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
    if (path.empty())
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
