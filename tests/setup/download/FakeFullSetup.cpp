// Test stand-in for the full setup: records its command line, its working folder, the optional
// plug-in it loaded and the environment it was given in the user's data folder, and reports itself
// active in APP.ini there, as the real one does.
#include <windows.h>
#include <shlobj.h>

#include <string>

int main()
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    // Imported as the real setup imports it: a version.dll planted beside this program would load
    // with it (the tests plant one where the setup must not start from).
    DWORD unused = 0;
    (void)GetFileVersionInfoSizeW(module, &unused);

    wchar_t roaming[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming)))
        return 1;
    const std::wstring folder = std::wstring(roaming) + L"\\Velmora";

    const std::wstring commandLine = GetCommandLineW();
    HANDLE file = CreateFileW((folder + L"\\handoff-args.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, commandLine.data(), static_cast<DWORD>(commandLine.size() * sizeof(wchar_t)), &written,
                  nullptr);
        CloseHandle(file);
    }
    // An optional plug-in asked for by its bare name, as setups do: found only where the search
    // order looks, the working folder included.
    const HMODULE plugin = LoadLibraryW(L"velmora-plugin.dll");
    wchar_t loaded[MAX_PATH] = {};
    if (plugin)
        GetModuleFileNameW(plugin, loaded, MAX_PATH);
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    const std::wstring where = std::wstring(current) + L"\n" + loaded;
    file = CreateFileW((folder + L"\\handoff-where.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, where.data(), static_cast<DWORD>(where.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
    }
    std::wstring environment;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += lstrlenW(entry) + 1)
            environment += std::wstring(entry) + L"\n";
        FreeEnvironmentStringsW(block);
    }
    file = CreateFileW((folder + L"\\handoff-env.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, environment.data(), static_cast<DWORD>(environment.size() * sizeof(wchar_t)), &written,
                  nullptr);
        CloseHandle(file);
    }
    WritePrivateProfileStringW(L"Install", L"active", L"1", (folder + L"\\APP.ini").c_str());
    return 0;
}
