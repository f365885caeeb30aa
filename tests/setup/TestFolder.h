// Folders for the setup's tests: a fresh one under the temporary folder for one test, removed with
// its contents afterwards, and what a test adds to those the whole run shares.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

class CTestFolder {
public:
    explicit CTestFolder(const std::wstring& name)
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"zvsetup-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount());
        CreateDirectoryW(m_path.c_str(), nullptr);
    }

    ~CTestFolder()
    {
        std::wstring from = m_path + L'\0'; // double-terminated list for the shell
        SHFILEOPSTRUCTW op = {};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }

    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    [[nodiscard]] const std::wstring& Path() const { return m_path; }
    [[nodiscard]] std::wstring Sub(const std::wstring& relative) const { return m_path + L"\\" + relative; }

private:
    std::wstring m_path;
};

inline bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes what an earlier run left at folder (the files in it, then the folder); true when
// nothing is at the name afterwards. For rows that judge a folder absent where they remove
// nothing of their own.
inline bool RemoveLeftoverFolder(const std::wstring& folder)
{
    // A link's target is not the leftover: only the link would go, and Win32 cannot take a Unix one.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    WIN32_FIND_DATAW found = {};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
    return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// The names in folder that begin with prefix, "." and ".." left out.
inline std::vector<std::wstring> EntryNames(const std::wstring& folder, const std::wstring& prefix = L"")
{
    std::vector<std::wstring> names;
    if (folder.empty())
        return names; // never the working folder
    WIN32_FIND_DATAW found = {};
    const std::wstring below = folder.back() == L'\\' ? folder : folder + L"\\";
    const HANDLE find = FindFirstFileW((below + prefix + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// What a test adds to a folder the whole run shares (the user's data folder, the common one, the
// programs' folder) goes when this goes: the entries beginning with prefix that were not there
// when it was made, a folder with the files in it, and the folder itself when it was not there
// either. What was there stays.
class CAddedEntries {
public:
    explicit CAddedEntries(std::wstring folder, std::wstring prefix = L"")
        : m_folder(std::move(folder)), m_prefix(std::move(prefix)), m_before(EntryNames(m_folder, m_prefix)),
          m_existed(GetFileAttributesW(m_folder.c_str()) != INVALID_FILE_ATTRIBUTES)
    {
    }
    ~CAddedEntries()
    {
        for (const std::wstring& name : EntryNames(m_folder, m_prefix)) {
            bool before = false;
            for (const std::wstring& old : m_before)
                before = before || _wcsicmp(old.c_str(), name.c_str()) == 0;
            const std::wstring path = (m_folder.back() == L'\\' ? m_folder : m_folder + L"\\") + name;
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (before || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                continue; // a link is its maker's to take away
            if (!RemoveLeftoverFolder(path))
                DeleteFileW(path.c_str());
        }
        if (!m_existed && !m_folder.empty())
            RemoveDirectoryW(m_folder.c_str());
    }
    CAddedEntries(const CAddedEntries&) = delete;
    CAddedEntries& operator=(const CAddedEntries&) = delete;

private:
    std::wstring m_folder;
    std::wstring m_prefix;
    std::vector<std::wstring> m_before;
    bool m_existed = false;
};

// The same for the values of a registry key (in the 64-bit view): the values added go, and the
// key and its parent when they were not there.
class CAddedValues {
public:
    CAddedValues(HKEY root, std::wstring key) : m_root(root), m_key(std::move(key)), m_before(Names())
    {
        m_parent = m_key.substr(0, m_key.rfind(L'\\'));
        m_existed = Opens(m_key);
        m_parentExisted = Opens(m_parent);
    }
    ~CAddedValues()
    {
        for (const std::wstring& name : Names()) {
            bool before = false;
            for (const std::wstring& old : m_before)
                before = before || _wcsicmp(old.c_str(), name.c_str()) == 0;
            if (!before)
                RegDeleteKeyValueW(m_root, m_key.c_str(), name.c_str());
        }
        if (!m_existed)
            RegDeleteKeyExW(m_root, m_key.c_str(), KEY_WOW64_64KEY, 0);
        if (!m_parentExisted)
            RegDeleteKeyExW(m_root, m_parent.c_str(), KEY_WOW64_64KEY, 0);
    }
    CAddedValues(const CAddedValues&) = delete;
    CAddedValues& operator=(const CAddedValues&) = delete;

private:
    bool Opens(const std::wstring& key) const
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(m_root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
            return false;
        RegCloseKey(opened);
        return true;
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        HKEY opened = nullptr;
        if (RegOpenKeyExW(m_root, m_key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
            return names;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256] = {};
            DWORD length = 256;
            if (RegEnumValueW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
        RegCloseKey(opened);
        return names;
    }

    HKEY m_root;
    std::wstring m_key;
    std::wstring m_parent;
    std::vector<std::wstring> m_before;
    bool m_existed = false;
    bool m_parentExisted = false;
};

// A folder the shell names, as it reads it now; empty when it names none.
inline std::wstring KnownFolder(int csidl)
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return folder;
}

// What an install request adds where the whole run looks goes when this goes: in the user's data
// folder, the download folders in the common folder and their record, and the default install
// folder the options make.
class CInstallLeftovers {
public:
    CInstallLeftovers() = default;
    CInstallLeftovers(const CInstallLeftovers&) = delete;
    CInstallLeftovers& operator=(const CInstallLeftovers&) = delete;

private:
    CAddedEntries m_data{KnownFolder(CSIDL_APPDATA).empty() ? L"" : KnownFolder(CSIDL_APPDATA) + L"\\Velmora"};
    CAddedEntries m_downloads{KnownFolder(CSIDL_COMMON_APPDATA), L"VelmoraSetup-"};
    CAddedValues m_record{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velmora\\DownloadFolders"};
    CAddedEntries m_programs{KnownFolder(CSIDL_PROGRAM_FILESX86), L"Velmora"};
};

// The "disc" folder on the first CD-ROM drive, or empty. The test environment (scripts/wine-env.sh)
// maps a drive of that type over an empty folder holding it.
inline std::wstring CdromTestFolder()
{
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        if ((drives & (1u << (letter - L'A'))) && GetDriveTypeW(root) == DRIVE_CDROM &&
            FolderExists(std::wstring(root) + L"disc"))
            return std::wstring(root) + L"disc";
    }
    return {};
}

// The folder of Unix links the build made for the tests (ZV_TEST_LINKS) as a Windows path, with
// relative appended; Wine maps the Unix root to drive Z:.
inline std::wstring LinkTestPath(const char* unixFolder, const std::wstring& relative)
{
    std::wstring path = L"Z:";
    for (const char* c = unixFolder; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return relative.empty() ? path : path + L"\\" + relative;
}

// The Unix path Wine maps a Windows path to (kernel32's wine_get_unix_file_name), or empty.
inline std::string UnixPath(const std::wstring& path)
{
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (found == nullptr)
        return {};
    char* unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(found))(path.c_str());
    if (unix == nullptr)
        return {};
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Starts a Unix shell command: Wine runs a Unix program directly, and gives no handle to wait on.
inline bool StartUnixCommand(const std::string& command)
{
    std::wstring line = L"/bin/sh -c \"";
    for (char c : command)
        line += static_cast<wchar_t>(c);
    line += L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Runs a Unix shell command to its end (a hang guard of a minute) and gives its output's first
// line: empty when it failed, "<failed>" when it could not be run.
inline std::string RunUnixCommand(const std::string& command)
{
    wchar_t temp[MAX_PATH] = {};
    wchar_t done[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    if (GetTempFileNameW(temp, L"zvu", 0, done) == 0)
        return "<failed>";
    DeleteFileW(done);
    const std::string marker = UnixPath(done);
    if (marker.empty() || !StartUnixCommand("(" + command + ") > '" + marker + ".out' && mv '" + marker + ".out' '" +
                                            marker + "'; touch '" + marker + "'"))
        return "<failed>";
    for (int wait = 0; wait < 600 && GetFileAttributesW(done) == INVALID_FILE_ATTRIBUTES; ++wait)
        Sleep(100);
    Sleep(50); // the mv or touch has made the name; its content is whole
    std::string output = "<failed>";
    HANDLE file = CreateFileW(done, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char bytes[256] = {};
        DWORD read = 0;
        ReadFile(file, bytes, sizeof(bytes) - 1, &read, nullptr);
        CloseHandle(file);
        output = std::string(bytes, read);
        output = output.substr(0, output.find('\n'));
    }
    DeleteFileW(done);
    return output;
}

// A folder given, while this lives, the rights Windows gives users in its own folders: reading
// only. Wine reads the DACL back from the Unix mode, so the mode is what changes. One at a time in
// the whole prefix: two rows at once (of two programs) each put back the mode it read, one of them
// the other's, which left System32 read-only, or writable while the other row pointed the user's
// shell folders at it.
class CSystemFolderRights {
public:
    explicit CSystemFolderRights(const std::wstring& folder)
        : m_unix(UnixPath(folder)), m_lock(CreateMutexW(nullptr, FALSE, L"ZvTestSystemFolderRights"))
    {
        // Reentrant for this thread; a holder that died leaves it abandoned, and ours.
        const DWORD waited = m_lock ? WaitForSingleObject(m_lock, 60000) : WAIT_FAILED;
        m_locked = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (!m_unix.empty() && m_locked)
            m_mode = RunUnixCommand("stat -c %a '" + m_unix + "' && chmod a-w '" + m_unix + "'");
    }
    ~CSystemFolderRights()
    {
        if (IsSet())
            RunUnixCommand("chmod " + m_mode + " '" + m_unix + "'");
        if (m_locked)
            ReleaseMutex(m_lock);
        if (m_lock)
            CloseHandle(m_lock);
    }
    CSystemFolderRights(const CSystemFolderRights&) = delete;
    CSystemFolderRights& operator=(const CSystemFolderRights&) = delete;

    [[nodiscard]] bool IsSet() const { return !m_mode.empty() && m_mode.find_first_not_of("01234567") == std::string::npos; }

private:
    std::string m_unix;
    HANDLE m_lock = nullptr;
    bool m_locked = false;
    std::string m_mode;
};
