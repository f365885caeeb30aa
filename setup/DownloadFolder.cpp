#include "DownloadFolder.h"

#include "PlainPath.h"
#include "ShellFunctions.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>

namespace {

constexpr wchar_t kProductFolder[] = L"Velmora";
constexpr wchar_t kSetupFolder[] = L"Setup";
// Owner the administrators; the system and the administrators full control, on the folder and
// everything made in it; nothing inherited from the common folder, where every user may write.
constexpr wchar_t kAdminOnly[] = L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Rights that let a holder change what the folder or a file in it holds or who may do so.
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

// Wine keeps no owner or DACL of its own: every file belongs to the process's user, and the DACL
// read back is made from the Unix mode (the owner, the system, everyone). What can be told there
// is that the mode lets no one else write.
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

bool IsTrustedOwner(PSID sid, bool wine)
{
    return IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinLocalSystemSid) ||
           (wine && IsProcessUser(sid));
}

bool IsAdminOnlySecurity(PSECURITY_DESCRIPTOR security, PSID owner, PACL dacl)
{
    const bool wine = IsWine();
    if (!IsTrustedOwner(owner, wine) || dacl == nullptr)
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
        if (header->AceType == ACCESS_DENIED_ACE_TYPE)
            continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false; // object and callback entries are not ours to judge
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        PSID sid = &ace->SidStart;
        if ((ace->Mask & kWriteRights) != 0 && !IsTrustedOwner(sid, wine))
            return false;
    }
    return true;
}

// Makes the folder admin-only, or checks the one that is there; false when it is not such a
// folder or cannot be made.
bool PrepareAdminOnlyFolder(const std::wstring& path)
{
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminOnly, SDDL_REVISION_1, &made, nullptr))
        return false;
    const LocalMemory madeOwner(made);
    attributes.lpSecurityDescriptor = made;
    // Never through a link: one there, made by anyone before us, is refused below.
    if (!CreateDirectoryW(path.c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    return IsAdminOnlyFolder(path);
}

bool IsUpperHex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

} // namespace

std::wstring PrepareDownloadFolderIn(const std::wstring& root)
{
    if (root.empty())
        return {};
    const std::wstring product = root + L"\\" + kProductFolder;
    const std::wstring folder = product + L"\\" + kSetupFolder;
    if (!PrepareAdminOnlyFolder(product) || !PrepareAdminOnlyFolder(folder))
        return {};
    return folder;
}

std::wstring PrepareDownloadFolder()
{
    return PrepareDownloadFolderIn(GetSpecialFolder(CSIDL_COMMON_APPDATA));
}

bool IsAdminOnlyFolder(const std::wstring& path)
{
    CPlainPathHold hold;
    if (hold.HoldFolder(path) != CPlainPathHold::Result::kHeld)
        return false;
    // Read from the folder held, not by its name again.
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetSecurityInfo(hold.Handle(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        &owner, nullptr, &dacl, nullptr, &security) != ERROR_SUCCESS)
        return false;
    const LocalMemory securityOwner(security);
    return IsAdminOnlySecurity(security, owner, dacl);
}

bool IsDownloadName(const std::wstring& name)
{
    if (name.size() != 36 || _wcsicmp(name.c_str() + 32, L".exe") != 0)
        return false;
    for (size_t i = 0; i < 32; ++i) {
        if (!IsUpperHex(name[i]))
            return false;
    }
    return true;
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
