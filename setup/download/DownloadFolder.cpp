#include "download/DownloadFolder.h"

#include "userfiles/DataFolder.h"
#include "userfiles/PlainPath.h"
#include "util/ShellFunctions.h"

#include "AdminFolderRule.h"

#include <sddl.h>
#include <shlobj.h>

#include <cstddef>
#include <cwchar>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kFolderPrefix[] = L"VelmoraSetup-";
constexpr size_t kDigits = 32;
// Owner the administrators; the system and the administrators full control, on the folder and
// everything made in it; nothing inherited from the common folder, where every user may write.
constexpr wchar_t kAdminOnly[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Read through the handle held, by the rule for a folder made among every user's.
bool IsAdminOnlyHeld(HANDLE folder)
{
    return ZvTrust::IsAdminOnlyHeld(folder, ZvTrust::kProtectedFolderRule, ZvTrust::IsWine());
}

bool IsUpperHex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

bool AreUpperHex(const wchar_t* text, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!IsUpperHex(text[i]))
            return false;
    }
    return true;
}

// folder + "\" + name with one separator between; empty without a folder.
std::wstring Below(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring parent = WithoutTrailingSeparators(folder);
    if (parent.empty())
        return {};
    return parent.back() == L'\\' ? parent + name : parent + L'\\' + name;
}

AdminFolderCreator& Creator()
{
    static AdminFolderCreator creator;
    return creator;
}

// Makes root + "\" + prefix + the 32 digits of a new GUID in one step with the administrators'
// DACL; empty when it cannot be made.
std::wstring CreateAdminOnlyFolder(const std::wstring& root, const std::wstring& prefix)
{
    const std::wstring digits = NewGuidDigits();
    const std::wstring folder = digits.empty() ? std::wstring() : Below(root, prefix + digits);
    if (folder.empty())
        return {};
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminOnly, SDDL_REVISION_1, &made, nullptr))
        return {};
    const LocalMemory madeOwner(made);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), made, FALSE};
    // Every user may make folders in the common folder, each owning what he makes: the name is
    // new and unguessable, made with its DACL in the same step, and fails where anything is
    // there already. The parent adds nothing to it.
    const AdminFolderCreator& creator = Creator();
    if (!(creator ? creator(folder, &attributes) : CreateDirectoryW(folder.c_str(), &attributes) != FALSE))
        return {};
    return folder;
}

// Opens the folder at path without delete sharing (while held nothing can rename it or take
// its name) and without following a link at the name.
UniqueHandle OpenFolder(const std::wstring& path, ACCESS_MASK access)
{
    return UniqueHandle(CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Whether held is a folder that is no link, reached by path's own name.
bool IsPlainFolderHeld(HANDLE held, const std::wstring& path)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    return held != INVALID_HANDLE_VALUE && GetFileInformationByHandle(held, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           IsReachedBy(held, path);
}

// The rights to check a folder, list it and delete it through its handle.
constexpr ACCESS_MASK kSweepRights = DELETE | READ_CONTROL | FILE_LIST_DIRECTORY;

// --- the sweep of earlier runs' folders ---

// Entries of one folder looked at: ours hold a download or two, one holding more is not ours
// to stretch the sweep with.
constexpr size_t kEntriesPerFolder = 32;
// Recorded folders looked at per sweep: what is left waits for the next run.
constexpr size_t kFoldersPerSweep = 16;

enum class Emptied { kEmpty, kInUse, kForeign };

// Deletes the downloads in folder, held by handle with list access, reading its entries from
// the handle. At most kEntriesPerFolder entries are looked at.
Emptied RemoveDownloadsIn(HANDLE handle, const std::wstring& folder)
{
    alignas(8) BYTE buffer[16 * 1024];
    bool first = true;
    bool inUse = false;
    bool foreign = false;
    size_t seen = 0;
    for (;;) {
        if (!GetFileInformationByHandleEx(handle, first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo,
                                          buffer, sizeof(buffer)))
            break; // no more entries, or none readable
        first = false;
        size_t offset = 0;
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer + offset);
            if (offset + offsetof(FILE_FULL_DIR_INFO, FileName) + entry->FileNameLength > sizeof(buffer))
                return Emptied::kForeign; // an entry the system did not fit: nothing to trust
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                if (++seen > kEntriesPerFolder)
                    return Emptied::kForeign;
                if (!(entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsDownloadName(name))
                    inUse |= !RemoveFileIn(folder, name); // one in use stays
                else
                    foreign = true;
            }
            if (entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
            if (offset + sizeof(FILE_FULL_DIR_INFO) > sizeof(buffer))
                return Emptied::kForeign;
        }
    }
    return foreign ? Emptied::kForeign : inUse ? Emptied::kInUse : Emptied::kEmpty;
}

enum class Swept { kRemoved, kKept, kForgotten };

// Empties and deletes one recorded folder through the handle checked. Opened for deletion with
// no delete sharing: one that another run holds is not opened and stays recorded, and while
// held nothing can rename it or take its name. Only a folder read back as ours is touched.
Swept RemoveRecordedFolder(const std::wstring& path, const std::function<void(const std::wstring&)>& afterCheck)
{
    const UniqueHandle folder = OpenFolder(path, kSweepRights);
    if (folder.get() == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? Swept::kKept : Swept::kForgotten;
    if (!IsPlainFolderHeld(folder.get(), path) || !IsAdminOnlyHeld(folder.get()))
        return Swept::kForgotten;
    if (afterCheck)
        afterCheck(path);
    switch (RemoveDownloadsIn(folder.get(), path)) {
    case Emptied::kForeign:
        return Swept::kForgotten; // never ours to remove
    case Emptied::kInUse:
        return Swept::kKept;
    case Emptied::kEmpty:
        break;
    }
    return DeleteHeld(folder.get()) ? Swept::kRemoved : Swept::kKept;
}

// --- the record of the folders made ---

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

UniqueKey OpenRecord(const DownloadFolderRecord& record, bool create)
{
    HKEY key = nullptr;
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY;
    const LSTATUS status =
        create ? RegCreateKeyExW(record.root, record.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                 nullptr, &key, nullptr)
               : RegOpenKeyExW(record.root, record.subKey.c_str(), 0, access, &key);
    return UniqueKey(status == ERROR_SUCCESS ? key : nullptr);
}

} // namespace

void SetAdminFolderCreator(AdminFolderCreator creator)
{
    Creator() = std::move(creator);
}

std::wstring MakeDownloadFolderIn(const std::wstring& root, CPlainPathHold& hold)
{
    hold.Release();
    const std::wstring folder = CreateAdminOnlyFolder(root, kFolderPrefix);
    if (folder.empty())
        return {};
    // Read back from the folder held: a volume that keeps no DACL (FAT) gives it none.
    if (hold.HoldFolder(folder) != CPlainPathHold::Result::kHeld || !IsAdminOnlyHeld(hold.Handle())) {
        hold.Release();
        RemoveDirectoryW(folder.c_str());
        return {};
    }
    return folder;
}

HANDLE MakeHeldAdminOnlyFolder(const std::wstring& root, const std::wstring& prefix, std::wstring* path)
{
    const std::wstring folder = CreateAdminOnlyFolder(root, prefix);
    if (folder.empty())
        return INVALID_HANDLE_VALUE;
    // No delete sharing: while held, no one can rename it or take its name, not even a user
    // who may delete what is in root (his own temporary folder).
    UniqueHandle held = OpenFolder(folder, kSweepRights);
    if (!IsPlainFolderHeld(held.get(), folder) || !IsAdminOnlyHeld(held.get())) {
        if (held.get() != INVALID_HANDLE_VALUE)
            DeleteHeld(held.get()); // only when empty
        return INVALID_HANDLE_VALUE;
    }
    if (path != nullptr)
        *path = folder;
    return held.release();
}

bool DeleteHeld(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

bool RemoveFileIn(const std::wstring& folder, const std::wstring& name)
{
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos || name == L"." || name == L"..")
        return false;
    const std::wstring path = Below(folder, name);
    const UniqueHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks != 1 ||
        !IsReachedBy(file.get(), path))
        return false;
    return DeleteHeld(file.get());
}

DownloadFolderRecord MachineDownloadFolderRecord()
{
    // Under HKLM\SOFTWARE only the administrators and the system write.
    return {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velmora\\DownloadFolders"};
}

std::wstring PrepareDownloadFolder(CPlainPathHold& hold)
{
    // The common folder rather than a temporary one: an elevated program's temporary folder is
    // the user's own, and the system's lets every user make files and folders too. No parent
    // protects the folder; its one-step creation and its name do.
    return PrepareDownloadFolderIn(GetSpecialFolder(CSIDL_COMMON_APPDATA), MachineDownloadFolderRecord(), hold);
}

std::wstring PrepareDownloadFolderIn(const std::wstring& root, const DownloadFolderRecord& record,
                                     CPlainPathHold& hold, DownloadSweep* sweep)
{
    // Only recorded folders are looked at: what anyone else made in the common folder costs
    // nothing, however much there is.
    const DownloadSweep done = RemoveUnusedDownloadFolders(root, record);
    if (sweep != nullptr)
        *sweep = done;
    const std::wstring folder = MakeDownloadFolderIn(root, hold);
    if (!folder.empty())
        RecordDownloadFolder(record, folder); // unrecorded, it is only never swept
    return folder;
}

bool RecordDownloadFolder(const DownloadFolderRecord& record, const std::wstring& folder)
{
    const size_t slash = folder.find_last_of(L'\\');
    const std::wstring name = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
    if (!IsDownloadFolderName(name))
        return false;
    const UniqueKey key = OpenRecord(record, true);
    const DWORD none = 0;
    return key && RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&none),
                                 sizeof(none)) == ERROR_SUCCESS;
}

DownloadSweep RemoveUnusedDownloadFolders(const std::wstring& root, const DownloadFolderRecord& record,
                                          const std::function<void(const std::wstring&)>& afterCheck)
{
    DownloadSweep sweep;
    const UniqueKey key = OpenRecord(record, false);
    if (!key || WithoutTrailingSeparators(root).empty())
        return sweep;
    // Names read first: the values are changed below.
    std::vector<std::wstring> names;
    for (DWORD index = 0; names.size() < kFoldersPerSweep; ++index) {
        wchar_t name[64] = {};
        DWORD length = static_cast<DWORD>(std::size(name));
        const LSTATUS status = RegEnumValueW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS)
            names.emplace_back(name, length);
        else if (status != ERROR_MORE_DATA)
            break;
        else
            names.emplace_back(); // a name too long for ours: forgotten below
    }
    for (const std::wstring& name : names) {
        Swept swept = Swept::kForgotten;
        if (IsDownloadFolderName(name)) {
            ++sweep.examined;
            swept = RemoveRecordedFolder(Below(root, name), afterCheck);
        }
        if (swept == Swept::kRemoved)
            ++sweep.removed;
        if (swept != Swept::kKept && !name.empty())
            RegDeleteValueW(key.get(), name.c_str());
    }
    return sweep;
}

bool IsDownloadFolderName(const std::wstring& name)
{
    const size_t prefix = std::wcslen(kFolderPrefix);
    return name.size() == prefix + kDigits && name.compare(0, prefix, kFolderPrefix) == 0 &&
           AreUpperHex(name.c_str() + prefix, kDigits);
}

bool IsAdminOnlyFolder(const std::wstring& path)
{
    CPlainPathHold hold;
    if (hold.HoldFolder(path) != CPlainPathHold::Result::kHeld)
        return false;
    // Read from the folder held, not by its name again.
    return IsAdminOnlyHeld(hold.Handle());
}

bool IsDownloadName(const std::wstring& name)
{
    return name.size() == kDigits + 4 && _wcsicmp(name.c_str() + kDigits, L".exe") == 0 &&
           AreUpperHex(name.c_str(), kDigits);
}

void RemoveUnusedDownloads(const std::wstring& folder)
{
    // Held without delete sharing while its downloads go, and listed through that handle.
    const UniqueHandle held = OpenFolder(folder, FILE_LIST_DIRECTORY);
    if (!IsPlainFolderHeld(held.get(), folder))
        return;
    RemoveDownloadsIn(held.get(), folder);
}
