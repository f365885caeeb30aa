// The signed-in user's token as the setup's tests stand it in: Wine has no second user and no
// elevation, so this process's own token plays the user at the level Windows would give.
#pragma once

#include <windows.h>

#include <string>

// This process's token as an impersonation token of the given level.
inline HANDLE OwnToken(SECURITY_IMPERSONATION_LEVEL level)
{
    HANDLE process = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process))
        return nullptr;
    HANDLE token = nullptr;
    DuplicateTokenEx(process, TOKEN_ALL_ACCESS, nullptr, level, TokenImpersonation, &token);
    CloseHandle(process);
    return token;
}

// A token the thread takes on: the system then applies the user's rights itself.
inline bool ImpersonationToken(HANDLE* token)
{
    *token = OwnToken(SecurityImpersonation);
    return *token != nullptr;
}

// Good for identification only, as Windows gives an elevated process its linked token.
inline bool IdentificationToken(HANDLE* token)
{
    *token = OwnToken(SecurityIdentification);
    return *token != nullptr;
}

// No token for the user can be had.
inline bool NoToken(HANDLE*)
{
    return false;
}

inline bool ThreadImpersonates()
{
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token))
        return false;
    CloseHandle(token);
    return true;
}

// Whether this process, the administrator, can write file (made when missing): a row refused
// where the user may not write then shows the user's check, not a refusal of the system's (Wine
// runs as root here, whom modes do not stop).
inline bool AdministratorCanWrite(const std::wstring& file)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}
