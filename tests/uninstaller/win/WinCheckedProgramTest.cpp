// Starting the vendor's programs only, by their own path, held from the check until the start.

#include "StandIns.h"
#include "WinCheckedProgram.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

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

    HANDLE process = nullptr;
    ASSERT_EQ(checked.start(L"", &process), WinProgramStart::Started);
    EXPECT_FALSE(checked.isHeld());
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

// installer.exe from the user's data folder runs only as a copy in a folder made afresh for it
// under the common application-data folder: never from the data folder, never with the DLL
// planted there. A copy that is refused leaves nothing behind.
TEST(WinCheckedProgram, AProgramInAUsersFolderStartsOnlyAsAFreshCopy)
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
    for (const wchar_t *standInName : {L"vendor", L"other"}) {
        SCOPED_TRACE(narrow(standInName));
        const StandInFolder data(Writers::Everyone);
        const std::wstring installer = data.place(standInName, L"installer.exe");
        const std::wstring planted = data.plant();
        ASSERT_FALSE(installer.empty());
        ASSERT_FALSE(planted.empty());
        HANDLE process = nullptr;
        const bool vendors = std::wstring(standInName) == L"vendor";
        ASSERT_EQ(startVendorProgramCopy(installer, L"", &process),
                  vendors ? WinProgramStart::Started : WinProgramStart::Refused);
        EXPECT_EQ(probeLog(installer), L"<not run>");
        if (!vendors) {
            EXPECT_EQ(process, nullptr);
            EXPECT_EQ(copies(), before);
            continue;
        }
        ASSERT_NE(process, nullptr);
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        const bool named = QueryFullProcessImageNameW(process, 0, image, &size);
        EXPECT_TRUE(endsWell(process));
        ASSERT_TRUE(named);
        const std::wstring copy = image;
        const std::wstring copyFolder = copy.substr(0, copy.find_last_of(L'\\'));
        EXPECT_EQ(copy.substr(copyFolder.size()), L"\\installer.exe");
        EXPECT_EQ(CompareStringOrdinal(copyFolder.c_str(), static_cast<int>(fresh.size()), fresh.c_str(),
                                       static_cast<int>(fresh.size()), TRUE),
                  CSTR_EQUAL)
            << narrow(copyFolder);
        EXPECT_EQ(copyFolder.size(), fresh.size() + 32);
        EXPECT_EQ(narrow(probeLog(copy)), narrow(L"\"" + copy + L"\"\n" + copyFolder + L"\n"));
        EXPECT_EQ(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted DLL ran";
        EXPECT_EQ(copies(), before + 1);
        DeleteFileW((copy + L".log").c_str());
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(copyFolder.c_str());
    }
}
