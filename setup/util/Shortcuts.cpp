#include "util/Shortcuts.h"

#include "download/DownloadFolder.h"
#include "userfiles/ZVLog.h"

#include "ComPtr.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <utility>

namespace ZVCore {

namespace {

using ZvTrust::ComPtr;

void AnnounceFolder(const std::wstring& folder)
{
    SHChangeNotify(SHCNE_CREATE | SHCNE_INTERRUPT, SHCNF_PATHW | SHCNF_FLUSH, folder.c_str(), nullptr);
}

ZvTrust::ShellRunner& VerbRunner()
{
    static ZvTrust::ShellRunner runner;
    return runner;
}

// Pinning is the signed-in user's: an elevated installer leaves the verb to that user's shell.
bool RunVerb(const wchar_t* verb, const std::wstring& file, int show)
{
    if (const ZvTrust::ShellRunner& runner = VerbRunner())
        return runner(file, verb, show);
    return ZvTrust::RunShellVerbAsUser(file, verb, show);
}

// A link's texts are read back into buffers of limit characters, the terminator included.
bool FitsInLink(const std::wstring& text, size_t limit)
{
    return text.size() < limit && text.find(L'\0') == std::wstring::npos;
}

// The target of the link saved at file, read back by a fresh link object; the shell may have
// made a relative target whole, so both are compared as full paths, ignoring case.
bool SavedTargetIs(const std::wstring& file, const std::wstring& target)
{
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> persist;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p))) ||
        FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist.p))) ||
        FAILED(persist.p->Load(file.c_str(), STGM_READ)))
        return false;
    wchar_t saved[MAX_PATH] = {};
    if (FAILED(link.p->GetPath(saved, MAX_PATH, nullptr, SLGP_RAWPATH)))
        return false;
    wchar_t full[MAX_PATH] = {};
    const DWORD fullLength = GetFullPathNameW(target.c_str(), MAX_PATH, full, nullptr);
    const bool whole = fullLength > 0 && fullLength < MAX_PATH;
    return _wcsicmp(saved, target.c_str()) == 0 || (whole && _wcsicmp(saved, full) == 0);
}

} // namespace

bool CreateShortcut(const std::wstring& target, const std::wstring& workingFolder, const std::wstring& description,
                    const std::wstring& iconFile, int iconIndex, const std::wstring& shortcutFile)
{
    ComPtr<IShellLinkW> link;
    const HRESULT created = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                             reinterpret_cast<void**>(&link.p));
    if (FAILED(created) || link.p == nullptr)
        return false;
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD shortLength = GetShortPathNameW(iconFile.c_str(), shortPath, MAX_PATH);
    const std::wstring icon = shortLength > 0 && shortLength < MAX_PATH ? std::wstring(shortPath) : iconFile;
    // A link keeps only this much of each text: the shell saves a longer target as a path of its
    // own making (Wine reads it back as "?!"), so such a link would start the wrong thing.
    if (!FitsInLink(target, MAX_PATH) || !FitsInLink(workingFolder, MAX_PATH) || !FitsInLink(icon, MAX_PATH) ||
        !FitsInLink(description, INFOTIPSIZE))
        return false;
    if (FAILED(link.p->SetPath(target.c_str())) || FAILED(link.p->SetDescription(description.c_str())) ||
        FAILED(link.p->SetIconLocation(icon.c_str(), iconIndex)) ||
        FAILED(link.p->SetWorkingDirectory(workingFolder.c_str())))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) || file.p == nullptr)
        return false;
    if (FAILED(file.p->Save(shortcutFile.c_str(), TRUE)))
        return false;
    // What was saved is what a user starts: a link that names another target goes.
    if (!SavedTargetIs(shortcutFile, target)) {
        DeleteFileW(shortcutFile.c_str());
        return false;
    }
    return true;
}

bool CreateShortcutFile(const std::wstring& target, const std::wstring& workingFolder,
                        const std::wstring& description, const std::wstring& iconFile, int iconIndex,
                        const std::wstring& shortcutFile)
{
    return CreateShortcut(target, workingFolder, description, iconFile, iconIndex, shortcutFile);
}

bool CreateShortcutsIn(const std::wstring& folder, const std::wstring& program, const std::wstring& uninstaller,
                       const std::wstring& workingFolder, const std::wstring& name,
                       const std::wstring& description)
{
    const std::wstring programLink = folder + L"\\" + name + L".lnk";
    const std::wstring uninstallLink = folder + L"\\卸载" + name + L".lnk";
    if (uninstallLink.size() >= MAX_PATH)
        return false;
    if (!PathIsDirectoryW(folder.c_str())) {
        if (!CreateDirectoryW(folder.c_str(), nullptr) && !PathIsDirectoryW(folder.c_str()))
            return false;
        AnnounceFolder(folder);
    }
    const bool programDone = CreateShortcut(program, workingFolder, description, program, 0, programLink);
    const bool uninstallDone = CreateShortcut(uninstaller, workingFolder, description, uninstaller, 0, uninstallLink);
    AnnounceFolder(folder);
    return programDone && uninstallDone;
}

bool CreateStartMenuShortcuts(const std::wstring& program, const std::wstring& uninstaller,
                              const std::wstring& workingFolder, const std::wstring& name,
                              const std::wstring& description)
{
    wchar_t programs[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE))
        return false;
    return CreateShortcutsIn(std::wstring(programs) + L"\\" + name, program, uninstaller, workingFolder, name,
                             description);
}

bool PinToTaskbar(const std::wstring& target, const std::wstring& workingFolder, const std::wstring& description,
                  const std::wstring& name, int iconIndex)
{
    // A name with a separator would put the link outside the folder made for it.
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos || name == L"." || name == L"..")
        return false;
    wchar_t temp[MAX_PATH] = {};
    // Without a temporary folder the link would be made and deleted in the current folder.
    const DWORD tempLength = GetTempPathW(MAX_PATH, temp);
    if (tempLength == 0 || tempLength >= MAX_PATH)
        return false;
    // The temporary folder is the user's: a name fixed there could be a link the user planted,
    // which the save would write through and the delete follow. The link goes into a folder of
    // a fresh name, made for the administrators alone and held until it is gone.
    std::wstring folder;
    const HANDLE held = MakeHeldAdminOnlyFolder(temp, L"VelmoraPin-", &folder);
    if (held == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring linkName = name + L".lnk";
    const std::wstring link = folder + L"\\" + linkName;
    bool pinned = false;
    if (link.size() > MAX_PATH) {
        std::fwprintf(stderr, L"%ls\n", L"指定的可执行文件路径或图标名称太长！");
    } else if (CreateShortcut(target, workingFolder, description, target, iconIndex, link)) {
        pinned = RunVerb(L"TaskbarPin", link, SW_SHOW);
        if (!pinned)
            std::fwprintf(stderr, L"%ls\n", L"无法将快捷方式固定到任务栏！");
    }
    RemoveFileIn(folder, linkName);
    DeleteHeld(held); // only when empty
    CloseHandle(held);
    // A link made but not pinned is no pin.
    return pinned;
}

bool UnpinFromTaskbar(const std::wstring& name)
{
    wchar_t roaming[MAX_PATH] = {};
    // Without the folder the name would be looked for at the root of the current drive.
    if (!SHGetSpecialFolderPathW(nullptr, roaming, CSIDL_APPDATA, FALSE))
        return false;
    const std::wstring link =
        std::wstring(roaming) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar\\" + name + L".lnk";
    if (link.size() > MAX_PATH) {
        std::fwprintf(stderr, L"%ls\n", L"指定的图标名称太长！");
        return false;
    }
    if (!RunVerb(L"TaskbarUnPin", link, SW_SHOW)) {
        std::fwprintf(stderr, L"%ls\n", L"无法删除指定的图标！");
        return false;
    }
    return true;
}

bool TaskbarPinVerb(const std::wstring& file)
{
    return RunVerb(L"taskbarpin", file, SW_HIDE);
}

bool TaskbarUnpinVerb(const std::wstring& file)
{
    return RunVerb(L"taskbarunpin", file, SW_HIDE);
}

void SetShellVerbRunner(ZvTrust::ShellRunner runner)
{
    VerbRunner() = std::move(runner);
}

std::wstring ShellExecuteErrorMessage(long long result)
{
    switch (result) {
    case 0: return L"The operating system is out of memory or resources.";
    case 2: return L"The specified file was not found.";
    case 3: return L"The specified path was not found.";
    case 5: return L"The operating system denied access to the specified file.";
    case 8: return L"There was not enough memory to complete the operation.";
    case 11: return L"The .exe file is invalid (non-Win32? .exe or error in .exe image).";
    case 26: return L"A sharing violation occurred.";
    case 27: return L"The file name association is incomplete or invalid.";
    case 28: return L"The DDE transaction could not be completed because the request timed out.";
    case 29: return L"The DDE transaction failed.";
    case 30:
        return L"The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31: return L"There is no application associated with the given file name extension.";
    case 32: return L"The specified dynamic-link library was not found.";
    default: {
        wchar_t text[64] = {};
        std::swprintf(text, 64, L"Unknow error %ld", static_cast<long>(result));
        return text;
    }
    }
}

long long ShellExecuteErrorText(long long result)
{
    if (result > 32)
        return result;
    LogFormat(L"%ls", ShellExecuteErrorMessage(result).c_str());
    return result;
}

} // namespace ZVCore
