#include "download/SetupHandOff.h"

#include "util/InstallOptions.h"

#include "MachineEnvironment.h"

#include <windows.h>

#include <vector>

std::wstring MakeHandOffParameters(const std::wstring& installFolder, bool desktopShortcut)
{
    return L"-instdir=" + installFolder + L" -dsc=" + (desktopShortcut ? L"true" : L"false");
}

std::wstring MakeHandOffCommandLine(const std::wstring& programPath, const std::wstring& parameters)
{
    return L"\"" + programPath + L"\" " + parameters;
}

bool StartFullSetup(const std::wstring& targetPath)
{
    // The setup's working folder is its own: inherited, it would be the installer's (usually the
    // user's downloads), where the elevated setup would find DLLs it asks for by name.
    const bool drivePath = targetPath.size() > 3 && targetPath[1] == L':' && targetPath[2] == L'\\';
    const bool uncPath = targetPath.compare(0, 2, L"\\\\") == 0;
    const size_t slash = targetPath.find_last_of(L'\\');
    if (!(drivePath || uncPath) || slash + 1 >= targetPath.size() || targetPath.find(L'"') != std::wstring::npos)
        return false;
    // "C:\x.exe" runs in "C:\", not in the drive's current folder "C:".
    const std::wstring folder = targetPath.substr(0, slash == 2 ? 3 : slash);
    const CInstallOptions& options = CInstallOptions::Instance();
    const std::wstring commandLine = MakeHandOffCommandLine(
        targetPath, MakeHandOffParameters(options.GetInstallFolder(), options.IsDesktopShortcut()));
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    // Never the installer's own: UAC made that from the user's registry, with the user's PATH,
    // along which the setup's loader would look for a DLL it does not ship.
    std::vector<wchar_t> environment = ZvTrust::MachineEnvironmentBlock();
    if (environment.empty())
        return false;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started = {};
    // By its path: no search, no verb, nothing of the user's file associations.
    if (!CreateProcessW(targetPath.c_str(), writable.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), folder.c_str(), &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}
