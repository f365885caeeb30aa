/* A DLL planted where a program must not load it from: once loaded it leaves the file
   "<its own file name>.mark" in the folder ZV_E2E_MARK_DIR names, or, where the program was given
   no such variable (a program started with the machine's environment), beside itself. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t own[MAX_PATH];
    wchar_t mark[2 * MAX_PATH];
    const DWORD ownLength = GetModuleFileNameW(self, own, MAX_PATH);
    if (ownLength == 0 || ownLength >= MAX_PATH)
        return TRUE;
    const wchar_t* name = own;
    for (const wchar_t* p = own; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    const DWORD dirLength = GetEnvironmentVariableW(L"ZV_E2E_MARK_DIR", mark, MAX_PATH);
    if (dirLength >= MAX_PATH)
        return TRUE;
    if (dirLength == 0) {
        lstrcpyW(mark, own);
        mark[name - own] = L'\0';
    } else {
        lstrcatW(mark, L"\\");
    }
    lstrcatW(mark, name);
    lstrcatW(mark, L".mark");
    HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return TRUE;
}
