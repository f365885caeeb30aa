#include "userfiles/PlainPath.h"

#include <winternl.h>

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

// Whether the place the system names for handle leads to handle's own object. Wine names a
// handle by the path it was opened through, resolved after the open: a link re-pointed between
// the two gives the name of an object other than the one held.
bool IsObjectAt(HANDLE handle, const std::wstring& place)
{
    // A device name opens through the global root.
    const std::wstring openable = place.compare(0, 4, L"\\\\?\\") == 0 || place.compare(0, 2, L"\\\\") == 0
                                      ? place
                                      : L"\\\\?\\GLOBALROOT" + place;
    const HANDLE there = CreateFileW(openable.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (there == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION held = {};
    BY_HANDLE_FILE_INFORMATION found = {};
    const bool same = GetFileInformationByHandle(handle, &held) && GetFileInformationByHandle(there, &found) &&
                      held.dwVolumeSerialNumber == found.dwVolumeSerialNumber &&
                      held.nFileIndexHigh == found.nFileIndexHigh && held.nFileIndexLow == found.nFileIndexLow;
    CloseHandle(there);
    return same;
}

bool IsLinkByName(const std::wstring& path)
{
    // The name's own attributes: a link is not followed here, also where an open would follow it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// NtCreateFile's own values; not every SDK header has them.
constexpr ULONG kFileOpen = 1;
constexpr ULONG kFileCreate = 2;
constexpr ULONG kSynchronousIo = 0x20;
constexpr ULONG kDirectoryFile = 0x01;
constexpr ULONG kNonDirectoryFile = 0x40;
constexpr ULONG kOpenReparsePoint = 0x00200000;
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);

template <typename Function> Function NtdllEntry(const char* name)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const FARPROC found = ntdll ? GetProcAddress(ntdll, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

UNICODE_STRING Counted(const std::wstring& name)
{
    UNICODE_STRING counted = {};
    counted.Buffer = const_cast<PWSTR>(name.c_str());
    counted.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    counted.MaximumLength = counted.Length;
    return counted;
}

// A test's stand-in for NtCreateFile, or null.
FolderOpenCall g_folderOpen = nullptr;

// Opens name inside folder through the folder's handle, never by a path from the root; the
// disposition as NtCreateFile takes it. A status, the handle in *opened on success.
NTSTATUS OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG disposition,
                      HANDLE* opened, ULONG kind = kNonDirectoryFile)
{
    static const auto system = NtdllEntry<FolderOpenCall>("NtCreateFile");
    const FolderOpenCall create = g_folderOpen != nullptr ? g_folderOpen : system;
    if (create == nullptr || name.size() > MAX_PATH)
        return static_cast<NTSTATUS>(0xC0000001);
    UNICODE_STRING relative = Counted(name);
    OBJECT_ATTRIBUTES attributes = {};
    InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status = {};
    // Read and write sharing, never delete: the full setup's profile functions still read and
    // write the file while it is held, and nobody renames, replaces or deletes it.
    return create(opened, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &status, nullptr,
                  FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, disposition,
                  kSynchronousIo | kind | kOpenReparsePoint, nullptr, 0);
}

} // namespace

bool IsReachedFrom(HANDLE handle, HANDLE folder, const std::wstring& name)
{
    if (name.empty() || name.find_first_of(L"\\/") != std::wstring::npos)
        return false;
    // Drive letters where both have one; a volume without a letter (a folder mount) has only its
    // device name.
    std::wstring reached = FinalPath(handle, VOLUME_NAME_DOS);
    std::wstring place = FinalPath(folder, VOLUME_NAME_DOS);
    if (reached.empty() || place.empty()) {
        reached = FinalPath(handle, VOLUME_NAME_NT);
        place = FinalPath(folder, VOLUME_NAME_NT);
    }
    if (reached.empty() || place.empty())
        return false;
    // The whole place, not its last name: a link to a file of the same name in another folder
    // differs only above it. The system may spell a name in another case than the caller.
    const std::wstring asked = place + L"\\" + name;
    return CompareStringOrdinal(reached.c_str(), static_cast<int>(reached.size()), asked.c_str(),
                                static_cast<int>(asked.size()), TRUE) == CSTR_EQUAL &&
           IsObjectAt(handle, reached);
}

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
    const bool reached = IsReachedFrom(handle, parent, name);
    CloseHandle(parent);
    return reached;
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

CPlainPathHold::Result CPlainPathHold::HoldFileIn(const CPlainPathHold& folder, const std::wstring& name, bool create,
                                                  bool write)
{
    Release();
    if (folder.Handle() == INVALID_HANDLE_VALUE || name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
        return Result::kRefused;
    const ACCESS_MASK access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
    HANDLE opened = INVALID_HANDLE_VALUE;
    NTSTATUS status = OpenInFolder(folder.Handle(), name, access, kFileOpen, &opened);
    // Made only where nothing is at the name: a create that would open an existing name follows
    // a link there (Wine does, whatever the flags) and makes the file it leads to.
    if (status == kNameNotFound && create) {
        status = OpenInFolder(folder.Handle(), name, access, kFileCreate, &opened);
        if (status == kNameCollision)
            status = OpenInFolder(folder.Handle(), name, access, kFileOpen, &opened);
    }
    if (status == kNameNotFound)
        return Result::kMissing;
    if (!NT_SUCCESS(status))
        return Result::kRefused;
    m_handle = opened;
    BY_HANDLE_FILE_INFORMATION info = {};
    // Under Wine a link is followed even with FILE_OPEN_REPARSE_POINT; the place reached tells it.
    const bool plain = GetFileInformationByHandle(m_handle, &info) && info.nNumberOfLinks == 1 &&
                       !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                       IsReachedFrom(m_handle, folder.Handle(), name);
    if (!plain) {
        Release();
        return Result::kRefused;
    }
    return Result::kHeld;
}

bool MakeFolderIn(HANDLE folder, const std::wstring& name)
{
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
        return false;
    HANDLE made = INVALID_HANDLE_VALUE;
    if (!NT_SUCCESS(OpenInFolder(folder, name, FILE_LIST_DIRECTORY, kFileCreate, &made, kDirectoryFile)))
        return false;
    CloseHandle(made);
    return true;
}

void SetFolderOpenCall(FolderOpenCall call)
{
    g_folderOpen = call;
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
