#include "AdminFolderRule.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <memory>

namespace ZvTrust {

namespace {

// NT SERVICE\TrustedInstaller.
constexpr wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1850803524-2089737520";

// Rights that let a holder change what the folder or a file made in it holds, move it, or who may.
constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                     FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                     GENERIC_ALL | MAXIMUM_ALLOWED;

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return sid != nullptr && IsValidSid(sid) && IsWellKnownSid(sid, type);
}

bool IsTrustedInstaller(PSID sid)
{
    static const LocalMemory trustedInstaller = [] {
        PSID made = nullptr;
        return LocalMemory(ConvertStringSidToSidW(kTrustedInstaller, &made) ? made : nullptr);
    }();
    return sid != nullptr && trustedInstaller && IsValidSid(sid) && EqualSid(sid, trustedInstaller.get());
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

// Under Wine the process's user stands in for the administrators (see IsAdminOnlyHeld).
bool IsTrusted(PSID sid, const AdminOnlyRule& rule, bool wine)
{
    return IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid) ||
           (rule.trustedInstaller && IsTrustedInstaller(sid)) ||
           (wine && sid != nullptr && IsValidSid(sid) && IsProcessUser(sid));
}

// "Creator owner" becomes whoever makes a file in the folder, who must already be able to;
// "owner rights" is the folder's owner, judged first.
bool StandsForTheOwner(PSID sid)
{
    return IsWellKnown(sid, WinCreatorOwnerSid) || IsWellKnown(sid, WinCreatorOwnerRightsSid);
}

bool IsDenial(BYTE type)
{
    return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
           type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// The trustee and rights of an entry that grants; false for any other kind, or a trustee that
// does not fit in its entry.
bool ReadGrant(ACE_HEADER* header, PSID* sid, ACCESS_MASK* mask)
{
    size_t offset = 0;
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: // its condition follows the trustee
        offset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
        break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(header);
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
    *sid = reinterpret_cast<BYTE*>(header) + offset;
    *mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
    return IsValidSid(*sid) && offset + GetLengthSid(*sid) <= header->AceSize;
}

bool Judge(PSECURITY_DESCRIPTOR security, const AdminOnlyRule& rule, bool wine)
{
    if (security == nullptr || !IsValidSecurityDescriptor(security))
        return false;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    if (!GetSecurityDescriptorOwner(security, &owner, &ownerDefaulted) || !IsTrusted(owner, rule, wine))
        return false;
    // No DACL, or a null one, lets everyone do everything.
    BOOL present = FALSE;
    BOOL daclDefaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(security, &present, &dacl, &daclDefaulted) || !present || dacl == nullptr)
        return false;
    if (rule.protectedDacl) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (!GetSecurityDescriptorControl(security, &control, &revision))
            return false;
        // Unprotected, it takes what the parent grants every user. Wine marks none protected.
        if (!wine && !(control & SE_DACL_PROTECTED))
            return false;
    }
    ACL_SIZE_INFORMATION size = {};
    if (!GetAclInformation(dacl, &size, sizeof(size), AclSizeInformation))
        return false;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)) || header == nullptr)
            return false;
        // Inherit-only and passed on to neither files nor folders: it reaches nothing.
        if ((header->AceFlags & INHERIT_ONLY_ACE) &&
            !(header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)))
            continue;
        // A denial only takes away; it is not counted on to take away a grant either, since
        // entries of a DACL that is not in canonical order may come after it.
        if (IsDenial(header->AceType))
            continue;
        PSID sid = nullptr;
        ACCESS_MASK mask = 0;
        if (!ReadGrant(header, &sid, &mask))
            return false;
        if ((mask & kWriteRights) != 0 && !IsTrusted(sid, rule, wine) && !StandsForTheOwner(sid))
            return false;
    }
    return true;
}

} // namespace

bool IsAdminOnlyDescriptor(PSECURITY_DESCRIPTOR security, const AdminOnlyRule& rule)
{
    return Judge(security, rule, false);
}

bool IsWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool IsAdminOnlyHeld(HANDLE handle, const AdminOnlyRule& rule, bool wine)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &security) != ERROR_SUCCESS)
        return false;
    const LocalMemory securityOwner(security);
    return Judge(security, rule, wine);
}

} // namespace ZvTrust
