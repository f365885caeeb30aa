// A version.dll that leaves a mark beside itself when loaded: planted where a started program
// must not load DLLs from. It answers the one function the stand-in setup imports.
#include <windows.h>

extern "C" __declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    wchar_t* slash = length ? wcsrchr(path, L'\\') : nullptr;
    if (slash == nullptr || (slash - path) + 32 >= MAX_PATH)
        return TRUE;
    lstrcpyW(slash + 1, L"version-dll-loaded.txt");
    const HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    return TRUE;
}
