// What the tests of the user's files share: the signed-in user's token as they stand it in (Wine
// has no second user and no elevation, so this process's own token plays the user at the level
// Windows would give), a file's bytes, and the system's folder-relative open put back after a row.
#pragma once

#include "userfiles/PlainPath.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winternl.h>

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

// The whole file, or "<none>" when it cannot be read.
inline std::string ReadBytes(const std::wstring& file)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return "<none>";
    std::string bytes(GetFileSize(handle, nullptr), '\0');
    DWORD read = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(handle);
    bytes.resize(read);
    return bytes;
}

inline void WriteBytes(const std::wstring& file, const std::string& bytes)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
}

using SystemOpen = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG,
                                    ULONG, ULONG, ULONG, PVOID, ULONG);

// The system's own folder-relative open, which a stand-in passes what it does not change to.
inline SystemOpen SystemFolderOpen()
{
    return reinterpret_cast<SystemOpen>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
}

// Puts the system's call back when the row ends, however it ends.
class CFolderOpenStandIn {
public:
    explicit CFolderOpenStandIn(FolderOpenCall call) { SetFolderOpenCall(call); }
    ~CFolderOpenStandIn() { SetFolderOpenCall(nullptr); }
    CFolderOpenStandIn(const CFolderOpenStandIn&) = delete;
    CFolderOpenStandIn& operator=(const CFolderOpenStandIn&) = delete;
};
