/*
 * Finds the signed-in user's unelevated token for a possibly elevated process and lets a scope act
 * as that user. GetSignedInUserToken reads the process token's elevation type and, when fully
 * elevated, takes its linked token, turning to the shell's token when the linked one cannot be
 * impersonated. CAsSignedInUser takes what a UserTokenSource gives. It either impersonates that
 * token on the current thread until destruction or keeps it and runs AccessCheck against each
 * object's security in Allows. A null token means the process is the user already, and every check
 * passes.
 */
#include "userfiles/UserToken.h"

#include <aclapi.h>

#include <memory>
#include <vector>

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Only for information classes of fixed size T. The size written back is not used, so a class
// needing a larger buffer just fails.
template <typename T> bool ReadToken(HANDLE token, TOKEN_INFORMATION_CLASS what, T* value)
{
    DWORD size = 0;
    return GetTokenInformation(token, what, value, sizeof(T), &size) != FALSE;
}

// The first call only learns the needed size. Any failure gives an empty vector, which SameUser
// takes as not the same user.
std::vector<BYTE> TokenUserOf(HANDLE token)
{
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

bool SameUser(HANDLE a, HANDLE b)
{
    const std::vector<BYTE> first = TokenUserOf(a);
    const std::vector<BYTE> second = TokenUserOf(b);
    return !first.empty() && !second.empty() &&
           EqualSid(reinterpret_cast<const TOKEN_USER*>(first.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(second.data())->User.Sid);
}

// An impersonation token of token's user and rights; null when it cannot be had (an
// identification token cannot be raised).
HANDLE ForImpersonation(HANDLE token)
{
    HANDLE duplicate = nullptr;
    if (!DuplicateTokenEx(token, TOKEN_IMPERSONATE | TOKEN_QUERY, nullptr, SecurityImpersonation, TokenImpersonation,
                          &duplicate))
        return nullptr;
    return duplicate;
}

// The shell's token, when the shell runs unelevated as the process's own user.
HANDLE ShellToken(HANDLE own)
{
    DWORD processId = 0;
    // No shell window, or no process id behind it, gives null.
    const HWND shell = GetShellWindow();
    if (shell == nullptr || GetWindowThreadProcessId(shell, &processId) == 0 || processId == 0)
        return nullptr;
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    HANDLE token = nullptr;
    if (!process || !OpenProcessToken(process.get(), TOKEN_DUPLICATE | TOKEN_QUERY, &token))
        return nullptr;
    // Closes the opened token once UnelevatedShellToken has made its own duplicate from it.
    const UniqueHandle shellToken(token);
    return UnelevatedShellToken(token, own);
}

bool CanImpersonate(HANDLE token)
{
    // Primary tokens pass, since DuplicateTokenEx can turn them into impersonation tokens. An
    // impersonation token must already be at SecurityImpersonation or above, so identification and
    // anonymous ones fail.
    TOKEN_TYPE kind = TokenPrimary;
    SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
    return ReadToken(token, TokenType, &kind) &&
           (kind == TokenPrimary || (ReadToken(token, TokenImpersonationLevel, &level) && level >= SecurityImpersonation));
}

} // namespace

HANDLE UnelevatedShellToken(HANDLE shell, HANDLE own)
{
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    // Null when the type cannot be read, when the shell runs fully elevated, or when its user's
    // SID differs from own's or cannot be read.
    if (!ReadToken(shell, TokenElevationType, &type) || type == TokenElevationTypeFull || !SameUser(shell, own))
        return nullptr;
    return ForImpersonation(shell);
}

bool GetSignedInUserToken(HANDLE* token)
{
    *token = nullptr;
    HANDLE process = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process))
        return false;
    const UniqueHandle own(process);
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    if (!ReadToken(process, TokenElevationType, &type))
        return false;
    // Not split by elevation: the process is the user, with the user's own rights.
    if (type != TokenElevationTypeFull)
        return true;
    // Only a fully elevated process reaches this point. The linked token comes back as a new
    // handle that this function hands on or closes.
    TOKEN_LINKED_TOKEN linked = {};
    if (!ReadToken(process, TokenLinkedToken, &linked) || linked.LinkedToken == nullptr)
        return false;
    // A linked token that cannot be impersonated is swapped for the shell's token when one fits.
    // Otherwise the linked token is still given, and CAsSignedInUser checks access with it.
    if (!CanImpersonate(linked.LinkedToken)) {
        if (HANDLE shell = ShellToken(process)) {
            CloseHandle(linked.LinkedToken);
            *token = shell;
            return true;
        }
    }
    *token = linked.LinkedToken;
    return true;
}

CAsSignedInUser::CAsSignedInUser(const UserTokenSource& source)
{
    HANDLE token = nullptr;
    // No source, or a source that fails, leaves the object inactive.
    if (!source || !source(&token))
        return;
    // The process is the user already. The object is active without impersonating, and Allows
    // passes everything.
    if (token == nullptr) {
        m_active = true;
        return;
    }
    if (CanImpersonate(token)) {
        // Opened as self, so the process's own rights read the thread's token. A thread with no
        // token leaves m_before null, and the destructor then reverts to the process token.
        if (!OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE, TRUE, &m_before))
            m_before = nullptr;
        HANDLE impersonation = ForImpersonation(token);
        // Active only if the thread took the impersonation token. Both handles are closed here
        // either way.
        m_impersonating = impersonation != nullptr && SetThreadToken(nullptr, impersonation);
        if (impersonation != nullptr)
            CloseHandle(impersonation);
        CloseHandle(token);
        m_active = m_impersonating;
        return;
    }
    // Kept for Allows until destruction, and closed there.
    m_checkToken = token;
    m_active = true;
}

CAsSignedInUser::~CAsSignedInUser()
{
    // Where the outer token cannot be put back, the user's stays until the outer scope ends.
    if (m_impersonating && m_before != nullptr)
        SetThreadToken(nullptr, m_before);
    else if (m_impersonating && !RevertToSelf())
        SetThreadToken(nullptr, nullptr);
    if (m_before != nullptr)
        CloseHandle(m_before);
    if (m_checkToken != nullptr)
        CloseHandle(m_checkToken);
}

bool CAsSignedInUser::MayMakeIn(HANDLE folder, bool file) const
{
    return Allows(folder, file ? FILE_ADD_FILE : FILE_ADD_SUBDIRECTORY);
}

bool CAsSignedInUser::MayWrite(HANDLE file) const
{
    return Allows(file, GENERIC_WRITE);
}

bool CAsSignedInUser::Allows(HANDLE object, ACCESS_MASK access) const
{
    // An inactive object allows nothing. With no check token the system's own checks apply at
    // open, so this passes.
    if (!m_active)
        return false;
    if (m_checkToken == nullptr)
        return true;
    PSECURITY_DESCRIPTOR security = nullptr;
    // Owner and group are read along with the DACL because AccessCheck rejects a descriptor
    // without them.
    if (GetSecurityInfo(object, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &security) != ERROR_SUCCESS)
        return false;
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    // AccessCheck takes specific rights only.
    MapGenericMask(&access, &mapping);
    PRIVILEGE_SET privileges = {};
    DWORD privilegesSize = sizeof(privileges);
    DWORD granted = 0;
    BOOL allowed = FALSE;
    // A failed call counts as a denial, the same as a refused access.
    const BOOL checked =
        AccessCheck(security, m_checkToken, access, &mapping, &privileges, &privilegesSize, &granted, &allowed);
    LocalFree(security);
    return checked && allowed;
}
