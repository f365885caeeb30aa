#include "DownloadFolder.h"

#include "DataFolder.h"
#include "PlainPath.h"
#include "ShellFunctions.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <cwchar>
#include <memory>

namespace {

constexpr wchar_t kFolderPrefix[] = L"VelmoraSetup-";
constexpr size_t kDigits = 32;
// Owner the administrators; the system and the administrators full control, on the folder and
// everything made in it; nothing inherited from the common folder, where every user may write.
constexpr wchar_t kAdminOnly[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Rights that let a holder change what the folder or a file in it holds or who may do so.
constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                     FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                     GENERIC_ALL | MAXIMUM_ALLOWED;

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return sid != nullptr && IsValidSid(sid) && IsWellKnownSid(sid, type);
}

// Wine keeps no owner or DACL of its own: every file belongs to the process's user, and the DACL
// read back is made from the Unix mode (the owner, the system, everyone) and never protected.
// What can be told there is that the mode lets no one else write.
bool IsWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool IsProcessUser(PSID sid)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer(new BYTE[size ? size : 1]);
    const bool same = size != 0 && GetTokenInformation(token, TokenUser, buffer.get(), size, &size) &&
                      EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, sid);
    CloseHandle(token);
    return same;
}

bool IsTrusted(PSID sid, bool wine)
{
    return IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinLocalSystemSid) ||
           (wine && IsProcessUser(sid));
}

// "Creator owner" and "owner rights" stand for the owner of what they reach: the folder's is
// checked, and only someone who may write in it can own something made in it.
bool StandsForTheOwner(PSID sid)
{
    return IsWellKnown(sid, WinCreatorOwnerSid) || IsWellKnown(sid, WinCreatorOwnerRightsSid);
}

// The trustee and rights of an entry that grants; false for one that is no such entry or whose
// trustee lies outside it.
bool ReadGrant(ACE_HEADER* header, PSID* sid, ACCESS_MASK* mask)
{
    size_t offset = 0;
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: // the condition follows the trustee
        offset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
        break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(header);
        offset = offsetof(ACCESS_ALLOWED_OBJECT_ACE, ObjectType);
        if (ace->Flags & ACE_OBJECT_TYPE_PRESENT)
            offset += sizeof(GUID);
        if (ace->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT)
            offset += sizeof(GUID);
        break;
    }
    default:
        return false;
    }
    if (offset + sizeof(SID) > header->AceSize)
        return false;
    *sid = reinterpret_cast<BYTE*>(header) + offset;
    *mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
    return IsValidSid(*sid) && offset + GetLengthSid(*sid) <= header->AceSize;
}

bool IsDenial(BYTE type)
{
    return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
           type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// Under Wine the owner may be the process's user and nothing is protected (see IsWine).
bool JudgeDescriptor(PSECURITY_DESCRIPTOR security, bool wine)
{
    if (security == nullptr || !IsValidSecurityDescriptor(security))
        return false;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    if (!GetSecurityDescriptorOwner(security, &owner, &ownerDefaulted) || !IsTrusted(owner, wine))
        return false;
    // No DACL, or a null one, lets everyone do everything.
    BOOL present = FALSE;
    BOOL daclDefaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(security, &present, &dacl, &daclDefaulted) || !present || dacl == nullptr)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(security, &control, &revision))
        return false;
    // Unprotected, it takes what the common folder grants every user.
    if (!wine && !(control & SE_DACL_PROTECTED))
        return false;
    ACL_SIZE_INFORMATION size = {};
    if (!GetAclInformation(dacl, &size, sizeof(size), AclSizeInformation))
        return false;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)))
            return false;
        // Inherit-only and passed to neither files nor folders: it reaches nothing.
        if ((header->AceFlags & INHERIT_ONLY_ACE) &&
            !(header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)))
            continue;
        if (IsDenial(header->AceType))
            continue;
        PSID sid = nullptr;
        ACCESS_MASK mask = 0;
        if (!ReadGrant(header, &sid, &mask))
            return false;
        if ((mask & kWriteRights) != 0 && !IsTrusted(sid, wine) && !StandsForTheOwner(sid))
            return false;
    }
    return true;
}

bool IsAdminOnlyHeld(HANDLE folder)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &security) != ERROR_SUCCESS)
        return false;
    const LocalMemory securityOwner(security);
    return JudgeDescriptor(security, IsWine());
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

// Empties and deletes one earlier folder. Opened for deletion first: one that another run holds
// or a running setup works in is not opened, and nothing in it is touched. Never through a
// link, and only one read back as ours.
void RemoveUnusedDownloadFolder(const std::wstring& path)
{
    {
        const UniqueHandle folder(CreateFileW(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (folder.get() == INVALID_HANDLE_VALUE)
            return;
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!GetFileInformationByHandle(folder.get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsReachedBy(folder.get(), path) ||
            !IsAdminOnlyHeld(folder.get()))
            return;
    }
    // Only the administrators can put anything else under the name meanwhile; removing a link
    // would remove the link alone.
    RemoveUnusedDownloads(path);
    RemoveDirectoryW(path.c_str()); // only when empty
}

} // namespace

std::wstring MakeDownloadFolderIn(const std::wstring& root, CPlainPathHold& hold)
{
    hold.Release();
    const std::wstring digits = NewGuidDigits();
    const std::wstring folder = digits.empty() ? std::wstring() : Below(root, kFolderPrefix + digits);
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
    if (!CreateDirectoryW(folder.c_str(), &attributes))
        return {};
    // Read back from the folder held: a volume that keeps no DACL (FAT) gives it none.
    if (hold.HoldFolder(folder) != CPlainPathHold::Result::kHeld || !IsAdminOnlyHeld(hold.Handle())) {
        hold.Release();
        RemoveDirectoryW(folder.c_str());
        return {};
    }
    return folder;
}

std::wstring PrepareDownloadFolder(CPlainPathHold& hold)
{
    // The common folder rather than a temporary one: an elevated program's temporary folder is
    // the user's own, and the system's lets every user make files and folders too. No parent
    // protects the folder; its one-step creation and its name do.
    const std::wstring root = GetSpecialFolder(CSIDL_COMMON_APPDATA);
    RemoveUnusedDownloadFolders(root);
    return MakeDownloadFolderIn(root, hold);
}

void RemoveUnusedDownloadFolders(const std::wstring& root)
{
    const std::wstring pattern = Below(root, std::wstring(kFolderPrefix) + L"*");
    if (pattern.empty())
        return;
    WIN32_FIND_DATAW found = {};
    const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            IsDownloadFolderName(found.cFileName))
            RemoveUnusedDownloadFolder(Below(root, found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

bool IsDownloadFolderName(const std::wstring& name)
{
    const size_t prefix = std::wcslen(kFolderPrefix);
    return name.size() == prefix + kDigits && name.compare(0, prefix, kFolderPrefix) == 0 &&
           AreUpperHex(name.c_str() + prefix, kDigits);
}

bool IsAdminOnlyDescriptor(PSECURITY_DESCRIPTOR security)
{
    return JudgeDescriptor(security, false);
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
    if (folder.empty())
        return;
    WIN32_FIND_DATAW found = {};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsDownloadName(found.cFileName))
            DeleteFileW((folder + L"\\" + found.cFileName).c_str()); // one in use stays
    } while (FindNextFileW(find, &found));
    FindClose(find);
}
