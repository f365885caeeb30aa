// A stand-in for the programs the uninstaller starts: loads zvplant.dll by name, as a program
// loads a DLL of its own (a copy planted beside it, or in a folder on its PATH, is found), then
// writes its command line and working folder, UTF-16, one per line, to its own path + ".log",
// and the environment it was given, one variable per line, to its own path + ".env".

#include <windows.h>

#include <string>

namespace {

bool writeText(const std::wstring &path, const std::wstring &text)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return ok != FALSE;
}

} // namespace

int main()
{
    if (const HMODULE planted = LoadLibraryW(L"zvplant.dll"))
        FreeLibrary(planted);
    wchar_t self[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0 || GetCurrentDirectoryW(MAX_PATH, folder) == 0)
        return 2;
    std::wstring environment;
    if (wchar_t *block = GetEnvironmentStringsW()) {
        for (const wchar_t *entry = block; *entry; entry += lstrlenW(entry) + 1)
            environment += std::wstring(entry) + L"\n";
        FreeEnvironmentStringsW(block);
    }
    if (!writeText(std::wstring(self) + L".env", environment))
        return 3;
    return writeText(std::wstring(self) + L".log", std::wstring(GetCommandLineW()) + L"\n" + folder + L"\n") ? 0 : 4;
}
