// Starting the vendor's programs only, by their own path, held from the check until the start.

#include "StandIns.h"
#include "WinCheckedProgram.h"
#include "WinUserShell.h"

#include <gtest/gtest.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the stand-in wrote when it ran: its command line, then its working folder.
std::wstring probeLog(const std::wstring &program)
{
    const HANDLE file = CreateFileW((program + L".log").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return L"<not run>";
    std::wstring text(4096, L'\0');
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    text.resize(read / sizeof(wchar_t));
    return text;
}

// Runs the tamper program on path; its exit code: 0 when the change was made, else the error.
DWORD tamper(const wchar_t *action, const std::wstring &path, const std::wstring &other = std::wstring())
{
    const std::string tool = ZV_TEST_TAMPER;
    std::wstring command = L"\"" + std::wstring(tool.begin(), tool.end()) + L"\" " + action + L" \"" + path + L"\"";
    if (!other.empty())
        command += L" \"" + other + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return 99999;
    DWORD code = 99998;
    if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

// Waits for a started stand-in to end; true when it ended with 0.
bool endsWell(HANDLE process)
{
    DWORD code = 1;
    const bool ended = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return ended && code == 0;
}

// The environment the stand-in was given, one "NAME=value" a line; empty when it did not run.
std::vector<std::wstring> probeEnvironment(const std::wstring &program)
{
    std::vector<std::wstring> entries;
    const HANDLE file = CreateFileW((program + L".env").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return entries;
    std::wstring text(32768, L'\0');
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    text.resize(read / sizeof(wchar_t));
    for (size_t at = 0, end; (end = text.find(L'\n', at)) != std::wstring::npos; at = end + 1)
        entries.push_back(text.substr(at, end - at));
    return entries;
}

// The value of name (any case) in entries; "<unset>" when there is none.
std::wstring valueIn(const std::vector<std::wstring> &entries, const std::wstring &name)
{
    for (const std::wstring &entry : entries) {
        if (entry.size() > name.size() && entry[name.size()] == L'='
            && CompareStringOrdinal(entry.c_str(), static_cast<int>(name.size()), name.c_str(),
                                    static_cast<int>(name.size()), TRUE)
                   == CSTR_EQUAL)
            return entry.substr(name.size() + 1);
    }
    return L"<unset>";
}

std::wstring knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path)
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

// Sets a variable of this process for the scope, as UAC sets the user's in an elevated one.
class ProcessVariable
{
public:
    ProcessVariable(const wchar_t *name, const std::wstring &value) : m_name(name)
    {
        std::wstring old(32768, L'\0');
        const DWORD length = GetEnvironmentVariableW(name, &old[0], static_cast<DWORD>(old.size()));
        m_had = length > 0 && length < old.size();
        m_old = old.substr(0, m_had ? length : 0);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ProcessVariable() { SetEnvironmentVariableW(m_name.c_str(), m_had ? m_old.c_str() : nullptr); }
    ProcessVariable(const ProcessVariable &) = delete;
    ProcessVariable &operator=(const ProcessVariable &) = delete;

private:
    std::wstring m_name;
    std::wstring m_old;
    bool m_had = false;
};

std::string narrow(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], size, nullptr, nullptr);
    return result;
}

} // namespace

TEST(WinCheckedProgram, StartsTheVendorsProgramByItsPathInItsFolder)
{
    const struct {
        const wchar_t *arguments;
        const wchar_t *tail;
    } cases[] = {{L"-uninstall", L" -uninstall"}, {L"", L""}};
    for (const auto &c : cases) {
        const StandInFolder folder;
        const std::wstring program = folder.place(L"vendor", L"Velmora.exe");
        ASSERT_FALSE(program.empty());
        HANDLE process = nullptr;
        ASSERT_EQ(startVendorProgram(program, c.arguments, &process), WinProgramStart::Started);
        ASSERT_NE(process, nullptr);
        EXPECT_TRUE(endsWell(process));
        EXPECT_EQ(narrow(probeLog(program)), narrow(L"\"" + program + L"\"" + c.tail + L"\n" + folder.path() + L"\n"));
    }
}

// Started by the held file's own path: a junction on the way, changed after the check, cannot
// send the start elsewhere.
TEST(WinCheckedProgram, StartsThroughALinkByTheRealPath)
{
    const std::wstring links = unixPath(ZV_TEST_LINKS);
    const std::wstring real = links + L"\\real\\Velmora.exe";
    ASSERT_TRUE(CopyFileW(standIn(L"vendor").c_str(), real.c_str(), FALSE));
    HANDLE process = nullptr;
    ASSERT_EQ(startVendorProgram(links + L"\\alias\\Velmora.exe", L"-uninstall", &process), WinProgramStart::Started);
    EXPECT_TRUE(endsWell(process));
    EXPECT_EQ(narrow(probeLog(real)), narrow(L"\"" + real + L"\" -uninstall\n" + links + L"\\real\n"));
    DeleteFileW((real + L".log").c_str());
    DeleteFileW((real + L".env").c_str());
    DeleteFileW(real.c_str());
}

TEST(WinCheckedProgram, StartsNothingButTheVendorsProgram)
{
    const struct {
        const wchar_t *standIn;
        WinProgramStart result;
    } cases[] = {
        {L"other", WinProgramStart::Refused},
        {L"unsigned", WinProgramStart::Refused},
        {L"changed", WinProgramStart::Refused},
        {L"md5", WinProgramStart::Refused},
        // SHA-1 collides too, in either digest.
        {L"sha1", WinProgramStart::Refused},
        {L"sha1-sha256", WinProgramStart::Refused},
        {L"sha256-sha1", WinProgramStart::Refused},
        {nullptr, WinProgramStart::Missing},
    };
    for (const auto &c : cases) {
        const StandInFolder folder;
        const std::wstring program = c.standIn ? folder.place(c.standIn, L"nuninst.exe") : folder.sub(L"nuninst.exe");
        SCOPED_TRACE(narrow(c.standIn ? c.standIn : L"missing"));
        ASSERT_FALSE(program.empty());
        HANDLE process = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(startVendorProgram(program, L"", &process), c.result);
        EXPECT_EQ(process, nullptr);
        // Left neither held nor running (a running program's file cannot be deleted): no log can
        // turn up later.
        EXPECT_EQ(tamper(L"delete", program), c.standIn ? 0u : static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(probeLog(program), L"<not run>");
    }
}

// From the check to the start no other Windows process can change the program, put another in
// its place, move it away or delete it; once started, the hold ends.
TEST(WinCheckedProgram, HeldFromTheCheckUntilTheStart)
{
    const StandInFolder folder;
    const std::wstring program = folder.place(L"vendor", L"installer.exe");
    const std::wstring unsignedOne = folder.place(L"unsigned", L"plain.exe");
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(unsignedOne.empty());

    WinCheckedProgram checked;
    ASSERT_EQ(checked.check(program, vendorSignerKeys()), WinProgramStart::Started);
    // Sharing violation, or access denied for a name that may not be replaced.
    EXPECT_NE(tamper(L"write", program), 0u);
    EXPECT_NE(tamper(L"replace", program, unsignedOne), 0u);
    EXPECT_NE(tamper(L"rename", program, folder.sub(L"moved.exe")), 0u);
    EXPECT_NE(tamper(L"delete", program), 0u);
    // Nor the folder, which a program with a DLL beside it could take the place of. Wine renames
    // a folder whatever handles it has open; Windows refuses it for the hold without delete sharing.
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        EXPECT_NE(tamper(L"rename", folder.path(), folder.path() + L" moved"), 0u);
    EXPECT_EQ(probeLog(unsignedOne), L"<not run>");

    // Still so at the instant before CreateProcessW, where Wine cannot show the folder's part.
    bool hooked = false;
    setBeforeProcessCreationForTests([&](const WinCheckedProgram &held) {
        hooked = true;
        EXPECT_TRUE(held.isHeld());
        EXPECT_TRUE(held.isFolderHeld());
        EXPECT_NE(tamper(L"delete", program), 0u);
        EXPECT_NE(tamper(L"rename", program, folder.sub(L"moved.exe")), 0u);
    });
    HANDLE process = nullptr;
    const WinProgramStart started = checked.start(L"", &process);
    setBeforeProcessCreationForTests(nullptr);
    ASSERT_EQ(started, WinProgramStart::Started);
    EXPECT_TRUE(hooked);
    EXPECT_FALSE(checked.isHeld());
    EXPECT_FALSE(checked.isFolderHeld());
    EXPECT_TRUE(endsWell(process));
    EXPECT_NE(probeLog(program), L"<not run>");
    EXPECT_EQ(probeLog(unsignedOne), L"<not run>");
    EXPECT_EQ(tamper(L"delete", program), 0u);
}

// Resolved against the current folder, which here holds the vendor's program: refused all the same.
TEST(WinCheckedProgram, StartsNothingByAPathThatIsNotFull)
{
    const StandInFolder folder;
    const std::wstring program = folder.place(L"vendor", L"Velmora.exe");
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(program.compare(1, 2, L":\\"), 0);
    wchar_t before[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, before), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
    const std::wstring paths[] = {
        L"Velmora.exe",
        L".\\Velmora.exe",
        program.substr(0, 2) + L"Velmora.exe", // the drive's current folder
        program.substr(2),                     // the current drive's root
    };
    for (const std::wstring &path : paths) {
        SCOPED_TRACE(narrow(path));
        HANDLE process = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(startVendorProgram(path, L"", &process), WinProgramStart::Failed);
        EXPECT_EQ(process, nullptr);
        EXPECT_EQ(probeLog(program), L"<not run>");
    }
    SetCurrentDirectoryW(before);
}

// A signed program copied into a folder a user may write, with a DLL it loads planted beside it:
// not started, so the DLL never runs as administrator. In a folder only its owner writes, as
// under "Program Files", it starts and loads the DLL beside it.
TEST(WinCheckedProgram, StartsOnlyFromAFolderOnlyAdministratorsWrite)
{
    const struct {
        Writers writers;
        Under under;
        WinProgramStart result;
    } cases[] = {
        {Writers::Everyone, Under::Temp, WinProgramStart::UnsafeFolder},
        {Writers::Everyone, Under::ProgramFiles, WinProgramStart::UnsafeFolder},
        {Writers::OwnerAlone, Under::ProgramFiles, WinProgramStart::Started},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.writers) * 10 + static_cast<int>(c.under));
        const StandInFolder folder(c.writers, c.under);
        const std::wstring program = folder.place(L"vendor", L"Velmora.exe");
        const std::wstring planted = folder.plant();
        ASSERT_FALSE(program.empty());
        ASSERT_FALSE(planted.empty());
        HANDLE process = nullptr;
        ASSERT_EQ(startVendorProgram(program, L"-uninstall", &process), c.result);
        const bool started = c.result == WinProgramStart::Started;
        if (started)
            EXPECT_TRUE(endsWell(process));
        EXPECT_EQ(process != nullptr, started);
        EXPECT_EQ(probeLog(program) != L"<not run>", started);
        EXPECT_EQ(GetFileAttributesW(planted.c_str()) != INVALID_FILE_ATTRIBUTES, started);
    }
}

// A signed program that needs a DLL it does not ship, started from a folder only administrators
// write, that DLL in a folder the user writes on the user's PATH: started with the machine's
// environment it never finds the DLL. Started as before, with this process's own environment, it
// does, which shows the probe sees it.
TEST(WinCheckedProgram, StartsWithTheMachinesEnvironmentNotTheUsers)
{
    const StandInFolder install(Writers::OwnerAlone, Under::ProgramFiles);
    const StandInFolder users(Writers::Everyone);
    const std::wstring program = install.place(L"vendor", L"Velmora.exe");
    const std::wstring planted = users.plant();
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(planted.empty());
    ASSERT_EQ(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES);
    const ProcessVariable userVariable(L"ZV_USER_VARIABLE", L"from the user's registry");
    std::wstring oldPath(32768, L'\0');
    oldPath.resize(GetEnvironmentVariableW(L"PATH", &oldPath[0], static_cast<DWORD>(oldPath.size())));
    const ProcessVariable userPath(L"PATH", users.path() + L";" + oldPath);

    // The old way: no environment block, so the child gets this process's.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               install.path().c_str(), &startup, &info));
    CloseHandle(info.hThread);
    ASSERT_TRUE(endsWell(info.hProcess));
    ASSERT_NE(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES) << "the probe cannot see a DLL on PATH";
    ASSERT_EQ(valueIn(probeEnvironment(program), L"ZV_USER_VARIABLE"), L"from the user's registry");
    ASSERT_TRUE(DeleteFileW(planted.c_str()));
    ASSERT_TRUE(DeleteFileW((program + L".env").c_str()));

    HANDLE process = nullptr;
    ASSERT_EQ(startVendorProgram(program, L"-uninstall", &process), WinProgramStart::Started);
    EXPECT_TRUE(endsWell(process));
    EXPECT_EQ(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES) << "the DLL on the user's PATH ran";
    const std::vector<std::wstring> given = probeEnvironment(program);
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(valueIn(given, L"ZV_USER_VARIABLE"), L"<unset>");
    // Every folder on PATH is the system's own.
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring searched = valueIn(given, L"PATH");
    ASSERT_NE(searched, L"<unset>");
    size_t entries = 0;
    for (size_t at = 0; at <= searched.size(); ++entries) {
        const size_t end = std::min(searched.find(L';', at), searched.size());
        const std::wstring entry = searched.substr(at, end - at);
        const std::wstring windowsFolder = windows;
        EXPECT_EQ(CompareStringOrdinal(entry.c_str(), static_cast<int>(std::min(entry.size(), windowsFolder.size())),
                                       windowsFolder.c_str(), static_cast<int>(windowsFolder.size()), TRUE),
                  CSTR_EQUAL)
            << narrow(entry);
        at = end + 1;
    }
    EXPECT_EQ(entries, 4u) << narrow(searched);
    // The profile's folders, as this process's known folders name them.
    EXPECT_EQ(narrow(valueIn(given, L"APPDATA")), narrow(knownFolder(FOLDERID_RoamingAppData)));
    EXPECT_EQ(narrow(valueIn(given, L"LOCALAPPDATA")), narrow(knownFolder(FOLDERID_LocalAppData)));
    EXPECT_EQ(narrow(valueIn(given, L"USERPROFILE")), narrow(knownFolder(FOLDERID_Profile)));
}

// installer.exe from the user's data folder is never started here, elevated, nor copied: it is
// checked through a handle and handed by its own path to the user's shell, or, where none
// answers, to nothing. The common application-data folder gets no copy's folder.
TEST(WinCheckedProgram, AProgramInAUsersFolderIsOnlyHandedToTheUsersShell)
{
    wchar_t common[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common), S_OK);
    const std::wstring fresh = std::wstring(common) + L"\\VelmoraUninstall-";
    const auto copies = [&] {
        int count = 0;
        WIN32_FIND_DATAW found = {};
        const HANDLE find = FindFirstFileW((fresh + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return count;
        do {
            ++count;
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return count;
    };
    const int before = copies();
    const struct {
        const wchar_t *standIn; // null: no file
        bool shellTakes;
        WinProgramStart result;
        bool handed;
    } cases[] = {
        {L"vendor", true, WinProgramStart::Started, true},
        {L"vendor", false, WinProgramStart::NoUserShell, true},
        {L"other", true, WinProgramStart::Refused, false},
        {L"unsigned", true, WinProgramStart::Refused, false},
        {nullptr, true, WinProgramStart::Missing, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(narrow(c.standIn ? c.standIn : L"missing") + (c.shellTakes ? ", shell takes it" : ", no shell"));
        const StandInFolder data(Writers::Everyone);
        const std::wstring installer = c.standIn ? data.place(c.standIn, L"installer.exe") : data.sub(L"installer.exe");
        const std::wstring planted = data.plant();
        ASSERT_FALSE(installer.empty());
        ASSERT_FALSE(planted.empty());
        std::vector<std::wstring> handed;
        const WinShellOpener shell = [&](const std::wstring &path) {
            handed.push_back(path);
            return c.shellTakes;
        };
        EXPECT_EQ(handVendorProgramToUser(installer, shell), c.result);
        EXPECT_EQ(handed, c.handed ? std::vector<std::wstring>{installer} : std::vector<std::wstring>());
        EXPECT_EQ(probeLog(installer), L"<not run>");
        EXPECT_EQ(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted DLL ran";
        EXPECT_EQ(copies(), before);
    }

    // The real shell: where Wine's desktop process answers, the program runs there, with the
    // shell's environment, not this process's; where none answers, nothing runs.
    const StandInFolder data(Writers::Everyone);
    const std::wstring installer = data.place(L"vendor", L"installer.exe");
    ASSERT_FALSE(installer.empty());
    const ProcessVariable ours(L"ZV_UNINSTALLER_ONLY", L"1");
    const WinProgramStart handed = handVendorProgramToUser(installer, openInDesktopShell);
    ASSERT_TRUE(handed == WinProgramStart::Started || handed == WinProgramStart::NoUserShell);
    EXPECT_EQ(copies(), before);
    if (handed == WinProgramStart::NoUserShell) {
        EXPECT_EQ(probeLog(installer), L"<not run>");
        return;
    }
    const ULONGLONG start = GetTickCount64();
    // Hang guards only: the shell starts it in a fraction of a second, and it ends at once.
    while (probeLog(installer) == L"<not run>" && GetTickCount64() - start < 60000)
        Sleep(20);
    const std::vector<std::wstring> given = probeEnvironment(installer);
    EXPECT_FALSE(given.empty());
    EXPECT_EQ(valueIn(given, L"ZV_UNINSTALLER_ONLY"), L"<unset>");
    while (!DeleteFileW(installer.c_str()) && GetTickCount64() - start < 60000)
        Sleep(20);
}
