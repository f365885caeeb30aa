// Starting the vendor's programs only, by their own path, held from the check until the start.

#include "StandIns.h"
#include "WinCheckedProgram.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(probeLog(unsignedOne), L"<not run>");

    HANDLE process = nullptr;
    ASSERT_EQ(checked.start(L"", &process), WinProgramStart::Started);
    EXPECT_FALSE(checked.isHeld());
    EXPECT_TRUE(endsWell(process));
    EXPECT_NE(probeLog(program), L"<not run>");
    EXPECT_EQ(probeLog(unsignedOne), L"<not run>");
    EXPECT_EQ(tamper(L"delete", program), 0u);
}
