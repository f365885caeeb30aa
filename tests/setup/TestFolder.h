// A fresh folder under the temporary folder for one test, removed with its contents afterwards.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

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
