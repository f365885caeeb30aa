#include "SystemLibrary.h"

#include <cwchar>

namespace ZvTrust {

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// Resolved at run time: Windows 7 has it only with KB2533623, which also brings the
// LOAD_LIBRARY_SEARCH_* flags.
SetDefaultDllDirectoriesFn FindSetDefaultDllDirectories()
{
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr)
        return nullptr;
    return reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
}

bool HasSearchFlags()
{
    static const bool has = FindSetDefaultDllDirectories() != nullptr;
    return has;
}

} // namespace

bool RestrictDllSearch(DWORD extraDirs)
{
    // The current folder goes first: it is searched even where the flags below are unknown.
    ::SetDllDirectoryW(L"");
    SetDefaultDllDirectoriesFn setDefault = FindSetDefaultDllDirectories();
    return setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32 | extraDirs) != FALSE;
}

HMODULE LoadSystemLibrary(LPCWSTR name)
{
    if (name == nullptr || *name == L'\0' || std::wcspbrk(name, L"\\/:") != nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (HasSearchFlags())
        return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without the flags: the full path, so that no folder is searched.
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + std::wcslen(name) >= MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    path[length] = L'\\';
    std::wcscpy(path + length + 1, name);
    return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace ZvTrust
