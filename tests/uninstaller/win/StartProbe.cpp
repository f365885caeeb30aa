// A stand-in for the programs the uninstaller starts: loads zvplant.dll by name, as a program
// loads a DLL of its own (a copy planted beside it is found first), then writes its command line
// and working folder, UTF-16, one per line, to its own path + ".log".

#include <windows.h>

#include <string>

int main()
{
    if (const HMODULE planted = LoadLibraryW(L"zvplant.dll"))
        FreeLibrary(planted);
    wchar_t self[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0 || GetCurrentDirectoryW(MAX_PATH, folder) == 0)
        return 2;
    const std::wstring text = std::wstring(GetCommandLineW()) + L"\n" + folder + L"\n";
    const HANDLE log = CreateFileW((std::wstring(self) + L".log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    const BOOL ok = WriteFile(log, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(log);
    return ok ? 0 : 4;
}
