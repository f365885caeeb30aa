// The user's and the common folders end to end: what anyone made in the common folder, profiles
// moved or named differently, shell folders naming system folders, and a DLL in the data folder.
#include "InstallerE2E.h"

#include <gtest/gtest.h>

#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <string>

using namespace e2e;

namespace {

// A shell folder's value under the user's key while it lives, then the old one back.
class CShellFolderValue {
public:
    CShellFolderValue(const wchar_t* key, const wchar_t* name, const std::wstring& value) : key_(key), name_(name)
    {
        wchar_t old[MAX_PATH] = {};
        DWORD size = sizeof(old);
        had_ = RegGetValueW(HKEY_CURRENT_USER, key_, name_, RRF_RT_ANY | RRF_NOEXPAND, &type_, old, &size) ==
               ERROR_SUCCESS;
        old_ = old;
        Set(value, REG_SZ);
    }
    ~CShellFolderValue()
    {
        if (had_)
            Set(old_, type_);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_);
    }
    CShellFolderValue(const CShellFolderValue&) = delete;
    CShellFolderValue& operator=(const CShellFolderValue&) = delete;

private:
    void Set(const std::wstring& value, DWORD type) const
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, key_, name_, type, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    const wchar_t* key_;
    const wchar_t* name_;
    std::wstring old_;
    DWORD type_ = REG_SZ;
    bool had_ = false;
};

std::wstring ShellFolder(int csidl)
{
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

// Entries in folder besides "." and "..".
int EntryCount(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    do {
        count += wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0 ? 1 : 0;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

// Every user may make folders in the common application-data folder: a "Velmora" there, in any
// state, neither stops the install nor is written, and the setup starts from a folder beside it.
// A Unix link stands in for a junction.
TEST_F(InstallerE2E, AProductFolderAnyoneMadeInTheCommonFolderNeitherStopsTheInstallNorIsWritten)
{
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "not under Wine";
    const std::wstring common = ShellFolder(CSIDL_COMMON_APPDATA);
    const std::wstring velmora = common + L"\\Velmora";
    const std::string unixVelmora = UnixPath(common) + "/Velmora";
    // Each state is made where nothing is: what an earlier run left there goes first.
    DeleteFileW(velmora.c_str());
    ASSERT_TRUE(RemoveLeftoverFolder(velmora)) << "an earlier run's stays";
    const std::wstring target = L"C:\\e2e-velmora-target";
    CreateDirectoryW(target.c_str(), nullptr);
    const std::wstring fileText = L"not a folder";
    for (const char* state : {"world-writable", "a link", "a file", "a plain folder"}) {
        SCOPED_TRACE(state);
        const std::string made = state;
        if (made == "world-writable") {
            PSECURITY_DESCRIPTOR everyone = nullptr;
            ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                             &everyone, nullptr));
            SECURITY_ATTRIBUTES attributes = {sizeof(attributes), everyone, FALSE};
            const BOOL ok = CreateDirectoryW(velmora.c_str(), &attributes);
            LocalFree(everyone);
            ASSERT_TRUE(ok);
        } else if (made == "a link") {
            ASSERT_TRUE(RequestLink("symlink " + UnixPath(target) + " " + unixVelmora));
        } else if (made == "a file") {
            FILE* file = _wfopen(velmora.c_str(), L"wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(fileText.data(), sizeof(wchar_t), fileText.size(), file);
            std::fclose(file);
        } else {
            ASSERT_TRUE(CreateDirectoryW(velmora.c_str(), nullptr));
        }
        // Taken away however the case ends.
        struct TakeAway {
            std::wstring path;
            std::string unixPath;
            bool link;
            ~TakeAway()
            {
                if (link) {
                    EXPECT_TRUE(RequestLink("rmlink " + unixPath));
                    return;
                }
                for (const auto& name : FileNames(path))
                    DeleteFileW((path + L"\\" + name).c_str());
                if (!RemoveDirectoryW(path.c_str()))
                    DeleteFileW(path.c_str());
            }
        } takeAway{velmora, unixVelmora, made == "a link"};

        ClearDataFolder();
        seen_ = ServerRequests(log_).size();
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");

        std::wstring program, args;
        SplitCommandLine(ReadWideFile(DataFolder() + L"\\handoff-args.txt"), &program, &args);
        EXPECT_FALSE(program.empty());
        EXPECT_NE(_wcsnicmp(program.c_str(), (velmora + L"\\").c_str(), velmora.size() + 1), 0)
            << "started from below it: " << Narrow(program);
        if (made == "a file")
            EXPECT_EQ(ReadWideFile(velmora), fileText) << "written";
        else
            EXPECT_EQ(EntryCount(made == "a link" ? target : velmora), 0) << "written into";
    }
    RemoveDirectoryW(target.c_str());
}

// A profile whose roaming folder was moved and linked back (a Unix link stands in for the
// junction), and shell-folder values ending in a separator, install as a plain profile does.
TEST_F(InstallerE2E, ARoamingFolderLinkedBackOrNamedWithATrailingSeparatorInstalls)
{
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "not under Wine";
    const std::wstring roaming = ShellFolder(CSIDL_APPDATA);
    const std::wstring local = ShellFolder(CSIDL_LOCAL_APPDATA);
    {
        SCOPED_TRACE("the roaming folder a link");
        const std::string unixRoaming = UnixPath(roaming);
        ASSERT_TRUE(RequestLink("link " + unixRoaming + ".moved " + unixRoaming));
        struct PutBack {
            std::string folder;
            ~PutBack() { EXPECT_TRUE(RequestLink("unlink " + folder)); }
        } putBack{unixRoaming};
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    }
    {
        SCOPED_TRACE("values ending in a separator");
        constexpr wchar_t kUser[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
        constexpr wchar_t kShell[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
        const CShellFolderValue values[] = {
            {kUser, L"AppData", roaming + L"\\"}, {kShell, L"AppData", roaming + L"\\"},
            {kUser, L"Local AppData", local + L"\\"}, {kShell, L"Local AppData", local + L"\\"},
        };
        ASSERT_EQ(ShellFolder(CSIDL_APPDATA), roaming + L"\\") << "the value is not read as it stands";
        ClearDataFolder();
        seen_ = ServerRequests(log_).size();
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    }
}

// Shell-folder values naming system folders: the setup runs as administrator, but makes nothing
// where the signed-in user could not, and stops in the path box. Wine reads the rights back from
// the Unix mode: the folders are given Windows' rights for users (reading only) meanwhile.
TEST_F(InstallerE2E, ShellFolderValuesNamingSystemFoldersMakeNothingThere)
{
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "not under Wine";
    constexpr wchar_t kUser[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    constexpr wchar_t kShell[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    wchar_t windows[MAX_PATH] = {};
    wchar_t system32[MAX_PATH] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_NE(GetSystemDirectoryW(system32, MAX_PATH), 0u);
    const CSystemFolderRights windowsRights(windows);
    const CSystemFolderRights system32Rights(system32);
    ASSERT_TRUE(windowsRights.IsSet() && system32Rights.IsSet());
    const CShellFolderValue values[] = {
        {kUser, L"AppData", system32}, {kShell, L"AppData", system32},
        {kUser, L"Local AppData", windows}, {kShell, L"Local AppData", windows},
    };
    ASSERT_EQ(ShellFolder(CSIDL_APPDATA), system32) << "the value is not read as it stands";
    const std::wstring made = std::wstring(system32) + L"\\Velmora";
    const std::wstring roamingBelowWindows = std::wstring(windows) + L"\\Roaming";
    // What an earlier run left there is not this row's doing.
    ASSERT_TRUE(RemoveLeftoverFolder(made) && RemoveLeftoverFolder(roamingBelowWindows)) << "an earlier run's stays";
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    EXPECT_NE(app.WaitBox(20000), nullptr) << "no path box";
    EXPECT_EQ(GetFileAttributesW(made.c_str()), INVALID_FILE_ATTRIBUTES) << "made in the system folder";
    EXPECT_EQ(GetFileAttributesW(roamingBelowWindows.c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveLeftoverFolder(made);
}

// The started setup loads no DLL from the user's data folder: a version.dll put there (imported
// by the stand-in setup, as by most programs) with Windows' search order for it stays unloaded.
TEST_F(InstallerE2E, AVersionDllInTheDataFolderIsNotLoadedByTheStartedSetup)
{
    const std::wstring marker = Env(L"ZV_E2E_VERSION_MARKER");
    ASSERT_FALSE(marker.empty()) << "run through run_e2e.sh";
    // run_e2e.sh sets Windows' search order for version.dll (Wine reads it at the process's start).
    ASSERT_NE(Env(L"WINEDLLOVERRIDES").find(L"version=n,b"), std::wstring::npos);

    // The marker works: beside the stand-in, it is loaded.
    const std::wstring probe = L"C:\\e2e-version-probe";
    CreateDirectoryW(probe.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(marker.c_str(), (probe + L"\\version.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_FULL_SETUP").c_str(), (probe + L"\\setup.exe").c_str(), FALSE));
    {
        CInstaller standIn;
        ASSERT_TRUE(standIn.Start(probe + L"\\setup.exe"));
        DWORD code = 0;
        EXPECT_TRUE(standIn.WaitExit(20000, &code));
    }
    EXPECT_NE(GetFileAttributesW((probe + L"\\version-dll-loaded.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the marker is not loaded even beside the program";
    for (const auto& file : FileNames(probe))
        DeleteFileW((probe + L"\\" + file).c_str());
    RemoveDirectoryW(probe.c_str());
    ClearDataFolder();

    // The planted DLL goes into the data folder before any installer made it: made here when no
    // earlier row left one.
    const std::wstring data = DataFolder();
    CreateDirectoryW(data.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(marker.c_str(), (data + L"\\version.dll").c_str(), FALSE));
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    EXPECT_EQ(GetFileAttributesW((data + L"\\version-dll-loaded.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the started setup loaded version.dll from the user's data folder";
    DeleteFileW((data + L"\\version.dll").c_str());
    DeleteFileW((data + L"\\version-dll-loaded.txt").c_str());
}

} // namespace
