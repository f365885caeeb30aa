// The log file: lines appended in order with their time stamp, in the Chinese code page.
#include "TestFolder.h"
#include "userfiles/AppFolders.h"
#include "userfiles/ZVLog.h"
#include "util/Shortcuts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>

using namespace ZVCore;

namespace {

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteFileW(GetLogPath().c_str()); }
    // Everything the log made lives below the local data folder's "zv".
    void TearDown() override { DeleteFolderTree(GetLocalAppDataFolder() + L"\\zv"); }
};

} // namespace

TEST_F(LogTest, LinesAreAppendedInOrderWithATimeStamp)
{
    const std::wstring path = GetLogPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, GetLocalAppDataFolder() + L"\\zv\\data\\zvlog\\ll.log");
    WriteLog(L"first");
    WriteLog(L"second\r\nwith a break");
    const std::string text = ReadAll(path);
    const std::regex lines(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] - first\r\n)"
                           R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] - second\r\nwith a break\r\n)");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;

    // A later writer never truncates what is there.
    WriteLog(L"third");
    EXPECT_EQ(ReadAll(path).compare(0, text.size(), text), 0);
}

// The log's name is fixed in the user's folder and the writer may run elevated: a second name
// of another file planted there took the line into that file.
TEST_F(LogTest, AFilePlantedAtTheLogsNameIsNotWritten)
{
    const std::wstring path = GetLogPath();
    ASSERT_FALSE(path.empty());
    const std::wstring victim = GetLocalAppDataFolder() + L"\\zv\\victim.txt";
    std::ofstream(victim.c_str(), std::ios::binary) << "the user's victim";
    ASSERT_TRUE(CreateHardLinkW(path.c_str(), victim.c_str(), nullptr));
    WriteLog(L"through");
    EXPECT_EQ(ReadAll(victim), "the user's victim");
    DeleteFileW(path.c_str());
    WriteLog(L"plain");
    EXPECT_NE(ReadAll(path).find("] - plain\r\n"), std::string::npos) << "a plain log is still written";
}

// A link at the log's name leads the line into the file it names: one of the log's name in
// another folder, or another file beside the log. Neither is written, and the line goes nowhere.
// A Unix link stands in (a Windows program cannot make one under Wine); the open follows it.
TEST_F(LogTest, ALinkAtTheLogsNameIsNotWrittenThrough)
{
    const std::wstring path = GetLogPath();
    ASSERT_FALSE(path.empty());
    CTestFolder elsewhere(L"logelsewhere");
    const struct {
        const char* what;
        std::wstring target;
    } cases[] = {
        {"a file of the log's name in another folder", elsewhere.Sub(L"ll.log")},
        {"another file in the log's folder", path.substr(0, path.rfind(L'\\')) + L"\\other.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(c.target.c_str(), std::ios::binary) << "the user's victim";
        DeleteFileW(path.c_str());
        ASSERT_EQ(RunUnixCommand("ln -s '" + UnixPath(c.target) + "' '" + UnixPath(path) + "' && echo made"), "made");
        WriteLog(L"through");
        EXPECT_EQ(ReadAll(c.target), "the user's victim") << "written through the link";
        // Wine's DeleteFileW would delete the target and leave the link.
        ASSERT_EQ(RunUnixCommand("rm '" + UnixPath(path) + "' && echo gone"), "gone");
    }
}

namespace {

// Takes the log's opener for the life of this object.
class COpenerForTest {
public:
    explicit COpenerForTest(LogFileOpener opener) { SetLogFileOpener(std::move(opener)); }
    ~COpenerForTest() { SetLogFileOpener(nullptr); }
    COpenerForTest(const COpenerForTest&) = delete;
    COpenerForTest& operator=(const COpenerForTest&) = delete;
};

} // namespace

// A symbolic link at the log's name whose target is missing: Windows opens the link itself when
// asked for FILE_FLAG_OPEN_REPARSE_POINT, and an open that follows it makes the target, as the
// administrator, where the user pointed it. Wine follows a link whatever the flags, and no Windows
// program can make one there: the open stands in for Windows' answer, with a file elsewhere for
// the link itself.
TEST_F(LogTest, ALinkAtTheLogsNameMakesNothingWhereItLeads)
{
    const std::wstring path = GetLogPath();
    ASSERT_FALSE(path.empty());
    CTestFolder elsewhere(L"loglink");
    const std::wstring target = elsewhere.Sub(L"made-through.dll");
    const std::wstring linkItself = elsewhere.Sub(L"link");
    std::ofstream(linkItself.c_str(), std::ios::binary) << "";
    int opens = 0;
    {
        const COpenerForTest windows([&](const std::wstring& name, DWORD access, DWORD share, DWORD disposition,
                                         DWORD flags) {
            ++opens;
            EXPECT_EQ(name, path);
            if (flags & FILE_FLAG_OPEN_REPARSE_POINT)
                return CreateFileW(linkItself.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
            return CreateFileW(target.c_str(), access, share, nullptr, disposition, flags, nullptr);
        });
        WriteLog(L"through");
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES) << "made where the link leads";
    EXPECT_EQ(ReadAll(linkItself), "") << "written into the link";
    WriteLog(L"plain");
    EXPECT_NE(ReadAll(path).find("] - plain\r\n"), std::string::npos) << "the opener was not put back";
}

TEST_F(LogTest, ChineseTextIsWrittenInItsNarrowCodePage)
{
    WriteLog(L"注册表写入失败!");
    const std::string text = ReadAll(GetLogPath());
    // "注册表写入失败!" in code page 936.
    EXPECT_NE(text.find("\xD7\xA2\xB2\xE1\xB1\xED\xD0\xB4\xC8\xEB\xCA\xA7\xB0\xDC!"), std::string::npos) << text;
}

TEST_F(LogTest, FormatReturnsTheFormattersResult)
{
    EXPECT_EQ(LogFormat(L"%ls=%d", L"count", 42), 8);
    EXPECT_NE(ReadAll(GetLogPath()).find("] - count=42\r\n"), std::string::npos);
    // Long texts grow the buffer instead of being lost.
    EXPECT_EQ(LogFormat(L"%ls", std::wstring(3000, L'q').c_str()), 3000);
}

TEST_F(LogTest, ShellErrorsAreLoggedOnlyForFailures)
{
    EXPECT_EQ(ShellExecuteErrorText(33), 33);
    EXPECT_EQ(ReadAll(GetLogPath()), "");
    EXPECT_EQ(ShellExecuteErrorText(2), 2);
    EXPECT_EQ(ShellExecuteErrorText(99 - 90), 9);
    const std::string text = ReadAll(GetLogPath());
    EXPECT_NE(text.find("] - The specified file was not found.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("] - Unknow error 9\r\n"), std::string::npos) << text;
    EXPECT_EQ(ShellExecuteErrorMessage(32), L"The specified dynamic-link library was not found.");
}

// The echo once went through the C runtime's wide output in the "C" locale, which stopped at the
// first Chinese character and lost the rest of the line with its end.
TEST_F(LogTest, TheEchoCarriesTheWholeLine)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
    std::fflush(stdout);
    const int saved = _dup(1);
    const int pipeFd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    ASSERT_GE(pipeFd, 0);
    ASSERT_EQ(_dup2(pipeFd, 1), 0); // also the process's standard output handle

    WriteLog(L"[2024] 注册表 abc");

    std::fflush(stdout);
    _dup2(saved, 1);
    _close(saved);
    _close(pipeFd);
    std::string echoed;
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        echoed.append(buffer, got);
    CloseHandle(readEnd);
    // "注册表" in code page 936.
    EXPECT_TRUE(std::regex_search(echoed, std::regex("\\] \\[2024\\] \xD7\xA2\xB2\xE1\xB1\xED abc\r?\n$")))
        << echoed;
}
