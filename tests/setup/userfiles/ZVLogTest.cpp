// The log file: lines appended in order with their time stamp, in the Chinese code page.
#include "TestFolder.h"
#include "UserFilesTestSupport.h"
#include "userfiles/AppFolders.h"
#include "userfiles/DataFolder.h"
#include "userfiles/PlainPath.h"
#include "userfiles/ZVLog.h"
#include "util/Shortcuts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <functional>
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

// The log's folder, made by the test: the rows that plant something at the log's name first.
bool MakeLogFolder()
{
    return CreateDirectoryChain(GetLogFolder()) && FolderExists(GetLogFolder());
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
    ASSERT_TRUE(MakeLogFolder());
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
    ASSERT_TRUE(MakeLogFolder());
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

// Windows' answer at a symbolic link named ll.log: the link itself (g_linkItself) when asked
// for it, else what it leads to (g_linkTarget), made when the open makes.
int g_logOpens = 0;
std::wstring g_openedIn;
std::wstring g_linkItself;
std::wstring g_linkTarget;

std::wstring FinalPathOf(HANDLE handle)
{
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetFinalPathNameByHandleW(handle, path, MAX_PATH * 2, VOLUME_NAME_DOS);
    return length == 0 || length >= MAX_PATH * 2 ? std::wstring() : std::wstring(path, length);
}

NTSTATUS NTAPI OpenWithALinkAtTheLog(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                     PIO_STATUS_BLOCK status, PLARGE_INTEGER size, ULONG fileAttributes, ULONG share,
                                     ULONG disposition, ULONG options, PVOID ea, ULONG eaSize)
{
    constexpr ULONG kFileOpen = 1;
    constexpr ULONG kOpenReparsePoint = 0x00200000;
    const std::wstring name(attributes->ObjectName->Buffer, attributes->ObjectName->Length / sizeof(wchar_t));
    if (_wcsicmp(name.c_str(), L"ll.log") != 0)
        return SystemFolderOpen()(handle, access, attributes, status, size, fileAttributes, share, disposition,
                                  options, ea, eaSize);
    ++g_logOpens;
    g_openedIn = FinalPathOf(attributes->RootDirectory);
    const bool itself = (options & kOpenReparsePoint) != 0;
    std::wstring reached = L"\\??\\" + (itself ? g_linkItself : g_linkTarget);
    UNICODE_STRING counted = {};
    counted.Buffer = reached.data();
    counted.Length = static_cast<USHORT>(reached.size() * sizeof(wchar_t));
    counted.MaximumLength = counted.Length;
    OBJECT_ATTRIBUTES followed = {};
    InitializeObjectAttributes(&followed, &counted, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    return SystemFolderOpen()(handle, access, &followed, status, size, fileAttributes, share,
                              itself ? kFileOpen : disposition, options & ~kOpenReparsePoint, ea, eaSize);
}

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
    g_linkItself = linkItself;
    g_linkTarget = target;
    g_logOpens = 0;
    {
        const CFolderOpenStandIn windows(OpenWithALinkAtTheLog);
        WriteLog(L"through");
    }
    EXPECT_EQ(g_logOpens, 1);
    // The folder held, as the system names it.
    EXPECT_EQ(_wcsicmp(g_openedIn.c_str(), (L"\\\\?\\" + GetLogFolder()).c_str()), 0) << "opened elsewhere";
    EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES) << "made where the link leads";
    EXPECT_EQ(ReadAll(linkItself), "") << "written into the link";
    WriteLog(L"plain");
    EXPECT_NE(ReadAll(path).find("] - plain\r\n"), std::string::npos) << "the open was not put back";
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

// --- made and written as the signed-in user ---

namespace {

// Takes the log's user for the life of this object.
class CLogUserForTest {
public:
    explicit CLogUserForTest(UserTokenSource user, FolderMaker around = nullptr)
    {
        SetLogUser(std::move(user), std::move(around));
    }
    ~CLogUserForTest() { SetLogUser(nullptr); }
    CLogUserForTest(const CLogUserForTest&) = delete;
    CLogUserForTest& operator=(const CLogUserForTest&) = delete;
};

} // namespace

// The shell-folder values and every name below them are the user's, the writer may be elevated:
// each missing level is made as the signed-in user through the maker (under Wine through the
// token seam, as there is no second user), never by its path as the administrator, and neither a
// level nor the log is made or written without the user's token.
TEST_F(LogTest, FoldersAndLineAreMadeOnlyAsTheSignedInUser)
{
    const std::wstring zv = GetLocalAppDataFolder() + L"\\zv";
    const struct {
        const char* what;
        UserTokenSource user;
        int made;           // levels made: zv, data, zvlog
        bool impersonating; // every one while the thread impersonates
    } cases[] = {
        {"impersonating the user", ImpersonationToken, 3, true},
        {"the user's own token checked", IdentificationToken, 3, false},
        {"no token for the user", NoToken, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFolderTree(zv);
        ASSERT_FALSE(FolderExists(zv)) << "an earlier row's stays";
        int made = 0;
        int impersonated = 0;
        {
            const CLogUserForTest user(c.user, [&](const std::wstring&, const std::function<bool()>& make) {
                ++made;
                impersonated += ThreadImpersonates() ? 1 : 0;
                return make();
            });
            WriteLog(L"as the user");
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(impersonated, c.impersonating ? made : 0) << "made as the administrator";
        EXPECT_EQ(FolderExists(GetLogFolder()), c.made > 0);
        EXPECT_EQ(ReadAll(GetLogPath()).find("] - as the user\r\n") != std::string::npos, c.made > 0);
        EXPECT_FALSE(ThreadImpersonates()) << "still the user after";
    }
}

// A log that is there is written only where the user could write it, and a missing one made only
// where the user could make it: with the user's token good for identification only (an elevated
// process's linked token), the user's rights are asked through the handles held.
TEST_F(LogTest, IsWrittenOnlyWhereTheUserCouldWriteIt)
{
    ASSERT_TRUE(MakeLogFolder());
    const std::wstring path = GetLogPath();
    const std::string theirs = "[2020-01-01 00:00:00] - theirs\r\n";
    std::ofstream(path.c_str(), std::ios::binary) << theirs;
    {
        const CLogUserForTest none(NoToken);
        WriteLog(L"without the user");
    }
    EXPECT_EQ(ReadAll(path), theirs) << "an existing log written without the user's token";
    const CLogUserForTest user(IdentificationToken);
    {
        const CSystemFolderRights readOnly(path);
        ASSERT_TRUE(readOnly.IsSet());
        ASSERT_TRUE(AdministratorCanWrite(path));
        WriteLog(L"a log the user may only read");
    }
    EXPECT_EQ(ReadAll(path), theirs);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    {
        const CSystemFolderRights readOnly(GetLogFolder());
        ASSERT_TRUE(readOnly.IsSet());
        const std::wstring probe = GetLogFolder() + L"\\probe.log";
        ASSERT_TRUE(AdministratorCanWrite(probe));
        ASSERT_TRUE(DeleteFileW(probe.c_str()));
        WriteLog(L"a folder the user may only read");
    }
    EXPECT_EQ(ReadAll(path), "") << "made where the user may not";
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "made where the user may not";
    WriteLog(L"the user's own");
    EXPECT_NE(ReadAll(path).find("] - the user's own\r\n"), std::string::npos) << "a log the user may make";
}

// Each level is made through the handle of the parent checked, never by its path again: the
// parent renamed and replaced between its check and the make keeps the new level, the folder now
// at the parent's name stays empty, and the log is written in neither.
TEST_F(LogTest, ALevelIsMadeInTheParentCheckedWhereverItsNameLeadsMeanwhile)
{
    const std::wstring zv = GetLocalAppDataFolder() + L"\\zv";
    const std::wstring parent = zv + L"\\data";
    const std::wstring checked = zv + L"\\data-checked";
    const struct {
        const char* what;
        UserTokenSource user;
    } cases[] = {{"impersonating the user", ImpersonationToken}, {"the user's token checked", IdentificationToken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFolderTree(zv);
        ASSERT_TRUE(CreateDirectoryChain(parent));
        int makes = 0;
        bool moved = false;
        {
            const CLogUserForTest user(c.user, [&](const std::wstring&, const std::function<bool()>& make) {
                ++makes;
                moved = MoveFileW(parent.c_str(), checked.c_str()) && CreateDirectoryW(parent.c_str(), nullptr);
                return make();
            });
            WriteLog(L"moved");
        }
        ASSERT_EQ(makes, 1);
        ASSERT_TRUE(moved);
        EXPECT_TRUE(FolderExists(checked + L"\\zvlog")) << "not made in the parent checked";
        EXPECT_FALSE(FolderExists(parent + L"\\zvlog")) << "made where the parent's name leads now";
        EXPECT_EQ(GetFileAttributesW((checked + L"\\zvlog\\ll.log").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}
