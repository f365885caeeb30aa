#pragma once
// The signed and unsigned stand-ins of the programs the uninstaller starts, copied into a folder of their own.

#include <windows.h>

#include <string>

// A Unix path as Wine shows it, on drive Z:.
inline std::wstring unixPath(const char *path)
{
    std::wstring result = L"Z:";
    for (const char *c = path; *c; ++c)
        result += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return result;
}

// A stand-in built beside the tests: vendor, other, md5, changed or unsigned.
inline std::wstring standIn(const wchar_t *name)
{
    return unixPath(ZV_TEST_STANDINS) + L"\\" + name + L".exe";
}

// A fresh folder under the temporary folder, with a blank and Chinese in its name; removed with
// the files named in it.
class StandInFolder
{
public:
    StandInFolder()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"卸载 test-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                 + std::to_wstring(GetTickCount64());
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~StandInFolder()
    {
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileW((m_path + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW(sub(data.cFileName).c_str());
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(m_path.c_str());
    }
    StandInFolder(const StandInFolder &) = delete;
    StandInFolder &operator=(const StandInFolder &) = delete;

    const std::wstring &path() const { return m_path; }
    std::wstring sub(const std::wstring &name) const { return m_path + L"\\" + name; }
    // The stand-in copied in as name; its path.
    std::wstring place(const wchar_t *standInName, const std::wstring &name) const
    {
        const std::wstring target = sub(name);
        return CopyFileW(standIn(standInName).c_str(), target.c_str(), FALSE) ? target : std::wstring();
    }

private:
    std::wstring m_path;
};
