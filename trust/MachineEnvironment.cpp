/*
 * Builds a CreateProcessW environment block from the block CreateEnvironmentBlock makes without a
 * token. Every variable whose name matches kProfileNames, ignoring case, is dropped, and values
 * read from this process take its place: SystemFoldersPath as PATH, the known profile folders and
 * GetUserNameW's name. The entries are then sorted by name alone and laid out as NUL-terminated
 * strings followed by one more NUL. A value that cannot be read is left out, but a missing machine
 * block or system folder path makes the whole result empty.
 */
#include "MachineEnvironment.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <userenv.h>

#include <algorithm>
#include <memory>

namespace ZvTrust {

namespace {

struct EnvironmentBlockDeleter {
    void operator()(void* block) const { DestroyEnvironmentBlock(block); }
};

// Set here from the process's own profile, whatever the machine's block says (without a token it
// names the default profile's folders).
constexpr const wchar_t* kProfileNames[] = {L"APPDATA", L"HOMEDRIVE", L"HOMEPATH", L"LOCALAPPDATA",
                                            L"PATH",    L"USERNAME",  L"USERPROFILE"};

// "Path=C:\x" gives "Path"; an entry with no '=' after its first character is returned whole.
std::wstring NameOf(const std::wstring& entry)
{
    // A leading '=' belongs to the name (the drives' current folders are "=C:=C:\...").
    return entry.substr(0, entry.find(L'=', 1));
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    // Ignores case, so a machine "Path" is dropped like "PATH"; names of different lengths never
    // reach the comparison.
    return a.size() == b.size()
           && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE)
                  == CSTR_EQUAL;
}

bool NameBefore(const std::wstring& a, const std::wstring& b)
{
    const std::wstring left = NameOf(a);
    const std::wstring right = NameOf(b);
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE)
           == CSTR_LESS_THAN;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    // Not verified, never made: only the name is wanted.
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    // CoTaskMemFree accepts the null path a failure can leave, and the empty result makes AddEntry
    // leave the variable out.
    std::wstring folder = SUCCEEDED(result) && path ? path : L"";
    CoTaskMemFree(path);
    return folder;
}

std::wstring FolderFrom(UINT(WINAPI* read)(LPWSTR, UINT))
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = read(folder, MAX_PATH);
    // Both functions return the length needed, counting the NUL, when the buffer is too small, so
    // MAX_PATH or more, like 0 for failure, yields empty.
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

void AddEntry(std::vector<std::wstring>& entries, const wchar_t* name, const std::wstring& value)
{
    // An empty value leaves the variable out rather than setting it to nothing.
    if (!value.empty())
        entries.push_back(std::wstring(name) + L"=" + value);
}

} // namespace

std::wstring SystemFoldersPath()
{
    const std::wstring system = FolderFrom(GetSystemDirectoryW);
    // The machine's Windows folder; GetWindowsDirectoryW names a private one per user on a
    // terminal server.
    const std::wstring windows = FolderFrom(GetSystemWindowsDirectoryW);
    if (system.empty() || windows.empty())
        return std::wstring();
    // With "C:\Windows\system32" and "C:\Windows" this gives
    // "C:\Windows\system32;C:\Windows;C:\Windows\system32\Wbem;C:\Windows\system32\WindowsPowerShell\v1.0".
    return system + L";" + windows + L";" + system + L"\\Wbem;" + system + L"\\WindowsPowerShell\\v1.0";
}

std::vector<wchar_t> MachineEnvironmentBlock()
{
    void* made = nullptr;
    if (!CreateEnvironmentBlock(&made, nullptr, FALSE) || !made)
        return std::vector<wchar_t>();
    const std::unique_ptr<void, EnvironmentBlockDeleter> machine(made);
    const std::wstring path = SystemFoldersPath();
    if (path.empty())
        return std::vector<wchar_t>();

    std::vector<std::wstring> entries;
    // The machine block is NUL-terminated strings ended by an empty one; each entry is copied out
    // before the block is freed.
    for (const wchar_t* entry = static_cast<const wchar_t*>(machine.get()); *entry; entry += wcslen(entry) + 1) {
        const std::wstring name = NameOf(entry);
        const bool replaced = std::any_of(std::begin(kProfileNames), std::end(kProfileNames),
                                          [&](const wchar_t* ours) { return SameName(name, ours); });
        if (!replaced)
            entries.push_back(entry);
    }
    AddEntry(entries, L"PATH", path);
    const std::wstring profile = KnownFolder(FOLDERID_Profile);
    AddEntry(entries, L"USERPROFILE", profile);
    // "C:\Users\name" as HOMEDRIVE "C:" and HOMEPATH "\Users\name"; a profile on a share has none.
    if (profile.size() > 2 && profile[1] == L':') {
        AddEntry(entries, L"HOMEDRIVE", profile.substr(0, 2));
        // A profile of exactly "C:\" has size 3, so HOMEPATH becomes "\".
        AddEntry(entries, L"HOMEPATH", profile.size() > 3 ? profile.substr(2) : L"\\");
    }
    AddEntry(entries, L"APPDATA", KnownFolder(FOLDERID_RoamingAppData));
    AddEntry(entries, L"LOCALAPPDATA", KnownFolder(FOLDERID_LocalAppData));
    wchar_t user[257] = {};
    DWORD userLength = 257;
    // On success userLength counts the terminating NUL, so more than 1 means a non-empty name.
    if (GetUserNameW(user, &userLength) && userLength > 1)
        AddEntry(entries, L"USERNAME", user);

    // stable_sort keeps entries whose names compare equal in the order they were added.
    std::stable_sort(entries.begin(), entries.end(), NameBefore);
    std::vector<wchar_t> block;
    for (const std::wstring& entry : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

} // namespace ZvTrust
