#pragma once
// The signed and unsigned stand-ins of the programs the uninstaller starts, copied into a folder of their own.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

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

// Who may write in a stand-in folder. Wine keeps no DACL of its own but sets the Unix mode from
// the one a folder is made with, and reads it back from the mode: everyone's write becomes 0777,
// a folder made for its owner alone 0755, whatever the umask.
enum class Writers { OwnerAlone, Everyone };

// Where a stand-in folder is made: the temporary folder, or "Program Files" as an install is.
enum class Under { Temp, ProgramFiles };

// The process's own user as SDDL, or empty.
inline std::wstring processUserSddl()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::wstring();
    BYTE buffer[256] = {};
    DWORD size = 0;
    LPWSTR text = nullptr;
    std::wstring result;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)
        && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &text)) {
        result = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return result;
}

// A fresh folder, with a blank and Chinese in its name; removed with the files named in it.
class StandInFolder
{
public:
    explicit StandInFolder(Writers writers = Writers::OwnerAlone, Under under = Under::Temp)
    {
        wchar_t base[MAX_PATH] = {};
        if (under == Under::Temp)
            GetTempPathW(MAX_PATH, base);
        else if (SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, base) == S_OK)
            lstrcatW(base, L"\\");
        m_path = std::wstring(base) + L"卸载 test-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                 + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++count());
        const std::wstring sddl = writers == Writers::Everyone
                                      ? L"D:(A;OICI;FA;;;WD)"
                                      : L"D:P(A;OICI;FA;;;" + processUserSddl() + L")(A;OICI;FRFX;;;WD)";
        // Wine takes the mode from a DACL set on the folder, not from one it is made with.
        PSECURITY_DESCRIPTOR security = nullptr;
        if (CreateDirectoryW(m_path.c_str(), nullptr)
            && ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &security, nullptr)) {
            BOOL present = FALSE;
            BOOL defaulted = FALSE;
            PACL dacl = nullptr;
            if (GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted))
                SetNamedSecurityInfoW(&m_path[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                                      nullptr);
            LocalFree(security);
        }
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

    // zvplant.dll copied in beside the programs; the file its loading makes.
    std::wstring plant() const
    {
        const std::wstring dll = sub(L"zvplant.dll");
        return CopyFileW((unixPath(ZV_TEST_STANDINS) + L"\\zvplant.dll").c_str(), dll.c_str(), FALSE)
                   ? dll + L".loaded"
                   : std::wstring();
    }

private:
    static int &count()
    {
        static int made = 0;
        return made;
    }

    std::wstring m_path;
};
