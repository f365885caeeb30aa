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
