#include "WinAdminFolder.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <memory>
#include <utility>

namespace {

// NT SERVICE\TrustedInstaller, which owns the system's own program folders.
constexpr wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1850803524-2089737520";

// What lets a holder change what the folder (or a file made in it) holds, move it, or who may.
constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES
                                     | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE
                                     | GENERIC_ALL | MAXIMUM_ALLOWED;

struct LocalFreeDeleter {
    void operator()(void *memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return sid && IsValidSid(sid) && IsWellKnownSid(sid, type);
}

bool isTrustedInstaller(PSID sid)
{
    static const LocalMemory trustedInstaller = [] {
        PSID made = nullptr;
        return LocalMemory(ConvertStringSidToSidW(kTrustedInstaller, &made) ? made : nullptr);
    }();
    return sid && trustedInstaller && IsValidSid(sid) && EqualSid(sid, trustedInstaller.get());
}

// Wine keeps no owner or DACL of its own: every file is the process's user's, and the DACL read
// back is made from the Unix mode. There the process's user stands in for the administrators,
// and what can be told is whether the mode lets anyone else write.
FolderRule &folderRule()
{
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
    if (folderRule() == FolderRule::Windows)
        return false;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool isProcessUser(PSID sid)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer(new BYTE[size ? size : 1]);
    const bool same = size != 0 && GetTokenInformation(token, TokenUser, buffer.get(), size, &size)
                      && EqualSid(reinterpret_cast<TOKEN_USER *>(buffer.get())->User.Sid, sid);
    CloseHandle(token);
    return same;
}

bool isTrusted(PSID sid, bool processUserToo)
{
    return isWellKnown(sid, WinLocalSystemSid) || isWellKnown(sid, WinBuiltinAdministratorsSid)
           || isTrustedInstaller(sid) || (processUserToo && sid && IsValidSid(sid) && isProcessUser(sid));
}

// "Creator owner" becomes whoever makes a file in the folder, who must already be able to;
// "owner rights" is the folder's owner, judged above.
bool standsForTheOwner(PSID sid)
{
    return isWellKnown(sid, WinCreatorOwnerSid) || isWellKnown(sid, WinCreatorOwnerRightsSid);
}

bool isDenial(BYTE type)
{
    return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE
           || type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// The trustee and rights of an entry that grants; false for any other kind, or a trustee that
// does not fit in its entry.
bool readGrant(ACE_HEADER *header, PSID *sid, ACCESS_MASK *mask)
{
    size_t offset = 0;
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: // its condition follows the trustee
        offset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
        break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        const auto *ace = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE *>(header);
        if (header->AceSize < offsetof(ACCESS_ALLOWED_OBJECT_ACE, ObjectType))
            return false;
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
    *sid = reinterpret_cast<BYTE *>(header) + offset;
    *mask = reinterpret_cast<const ACCESS_ALLOWED_ACE *>(header)->Mask;
    return IsValidSid(*sid) && offset + GetLengthSid(*sid) <= header->AceSize;
}

bool judge(PSECURITY_DESCRIPTOR security, bool processUserToo)
{
    if (!security || !IsValidSecurityDescriptor(security))
        return false;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    if (!GetSecurityDescriptorOwner(security, &owner, &ownerDefaulted) || !isTrusted(owner, processUserToo))
        return false;
    BOOL present = FALSE;
    BOOL daclDefaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(security, &present, &dacl, &daclDefaulted) || !present || !dacl)
        return false;
    ACL_SIZE_INFORMATION size = {};
    if (!GetAclInformation(dacl, &size, sizeof(size), AclSizeInformation))
        return false;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        ACE_HEADER *header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void **>(&header)) || !header)
            return false;
        // Inherit-only and passed on to nothing: it reaches nothing.
        if ((header->AceFlags & INHERIT_ONLY_ACE) && !(header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)))
            continue;
        // A denial only takes away; it is not counted on to take away a grant either, since
        // entries of a DACL that is not in canonical order may come after it.
        if (isDenial(header->AceType))
            continue;
        PSID sid = nullptr;
        ACCESS_MASK mask = 0;
        if (!readGrant(header, &sid, &mask))
            return false;
        if ((mask & kWriteRights) && !isTrusted(sid, processUserToo) && !standsForTheOwner(sid))
            return false;
    }
    return true;
}

bool sameFullPath(const std::wstring &a, const std::wstring &b)
{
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
    const HANDLE folder = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return folder;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(folder);
        return INVALID_HANDLE_VALUE;
    }
    return folder;
}

} // namespace

bool isAdminOnlyDescriptor(PSECURITY_DESCRIPTOR security)
{
    return judge(security, false);
}

std::wstring finalPathOf(HANDLE file)
{
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD size = GetFinalPathNameByHandleW(file, &path[0], static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0)
            return std::wstring();
        if (size < path.size()) {
            path.resize(size);
            if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
                return L"\\\\" + path.substr(8);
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
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    const bool read = GetSecurityInfo(m_folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      &owner, nullptr, &dacl, nullptr, &security)
                      == ERROR_SUCCESS;
    const LocalMemory securityOwner(read ? security : nullptr);
    if (!read || !sameFullPath(finalPathOf(m_folder), folder) || !judge(security, isWine())) {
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
