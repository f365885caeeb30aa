// Shell links written in a temporary folder and resolved back to their targets.
#include "TestFolder.h"
#include "util/Shortcuts.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <io.h>
#include <iterator>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

using namespace ZVCore;

namespace {

struct ComScope {
    HRESULT result = CoInitialize(nullptr);
    ~ComScope()
    {
        if (SUCCEEDED(result))
            CoUninitialize();
    }
};

struct LinkInfo {
    std::wstring target;
    std::wstring folder;
    std::wstring description;
};

bool ReadLink(const std::wstring& file, LinkInfo& info)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* persist = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                SUCCEEDED(persist->Load(file.c_str(), STGM_READ));
    if (read) {
        wchar_t text[INFOTIPSIZE] = {};
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        info.target = text;
        link->GetWorkingDirectory(text, MAX_PATH);
        info.folder = text;
        link->GetDescription(text, INFOTIPSIZE);
        info.description = text;
    }
    if (persist)
        persist->Release();
    link->Release();
    return read;
}

// A path of exactly length characters: "C:\aaa...\x.exe".
std::wstring PathOfLength(size_t length)
{
    std::wstring path = L"C:\\";
    path += std::wstring(length - path.size() - 6, L'a');
    return path + L"\\x.exe";
}

bool Exists(const std::wstring& file)
{
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

TEST(Shortcuts, ALinkResolvesToItsTargetAndKeepsItsDetails)
{
    ComScope com;
    CTestFolder folder(L"links");
    const std::wstring target = folder.Sub(L"app.exe");
    std::ofstream(target.c_str()) << "MZ";
    const std::wstring link = folder.Sub(L"app.lnk");
    ASSERT_TRUE(CreateShortcut(target, folder.Path(), L"位置: app", target, 3, link));

    LinkInfo info;
    ASSERT_TRUE(ReadLink(link, info));
    wchar_t longTarget[MAX_PATH] = {};
    GetLongPathNameW(info.target.c_str(), longTarget, MAX_PATH);
    EXPECT_EQ(std::wstring(longTarget), target);
    EXPECT_EQ(info.folder, folder.Path());
    EXPECT_EQ(info.description, L"位置: app");

    EXPECT_FALSE(CreateShortcut(target, folder.Path(), L"", target, 0, folder.Sub(L"missing\\x.lnk")));
}

TEST(Shortcuts, ProgramAndUninstallerLinksGoIntoTheirFolder)
{
    ComScope com;
    CTestFolder folder(L"startmenu");
    const std::wstring menu = folder.Sub(L"Tessaly");
    ASSERT_TRUE(CreateShortcutsIn(menu, L"C:\\P\\ZVApp.exe", L"C:\\P\\ZVUnInstall.exe", L"C:\\P", L"Tessaly",
                                  L"位置: Tessaly(C:\\P)"));
    LinkInfo info;
    ASSERT_TRUE(ReadLink(menu + L"\\Tessaly.lnk", info));
    EXPECT_EQ(info.target, L"C:\\P\\ZVApp.exe");
    EXPECT_EQ(info.description, L"位置: Tessaly(C:\\P)");
    ASSERT_TRUE(ReadLink(menu + L"\\卸载Tessaly.lnk", info));
    EXPECT_EQ(info.target, L"C:\\P\\ZVUnInstall.exe");
    EXPECT_EQ(info.folder, L"C:\\P");
}

// The shell saved a target of 260 characters as a path of its own ("?!" under Wine) and the
// writer still said the link was made.
TEST(Shortcuts, ALinkThatWouldNotHoldWhatItWasGivenIsNotMade)
{
    ComScope com;
    CTestFolder folder(L"longlinks");
    const std::wstring link = folder.Sub(L"app.lnk");
    const std::wstring fine = L"C:\\P\\ZVApp.exe";
    struct Case {
        const char* what;
        std::wstring target, workingFolder, description, icon;
        bool made;
    } cases[] = {
        {"target of 259", PathOfLength(259), L"C:\\P", L"", fine, true},
        {"target of 260", PathOfLength(260), L"C:\\P", L"", fine, false},
        {"target of 304", PathOfLength(304), L"C:\\P", L"", fine, false},
        // Short enough, but the shell saves no target for it: only reading it back shows that.
        {"target with a quote", L"C:\\P\\a\"b.exe", L"C:\\P", L"", fine, false},
        {"target the shell makes whole", L"C:\\P\\..\\Q\\app.exe", L"C:\\P", L"", fine, true},
        {"working folder of 260", fine, PathOfLength(260), L"", fine, false},
        {"icon of 260", fine, L"C:\\P", L"", PathOfLength(260), false},
        {"description of 1023", fine, L"C:\\P", std::wstring(INFOTIPSIZE - 1, L'd'), fine, true},
        {"description of 1024", fine, L"C:\\P", std::wstring(INFOTIPSIZE, L'd'), fine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(link.c_str());
        EXPECT_EQ(CreateShortcut(c.target, c.workingFolder, c.description, c.icon, 0, link), c.made);
        EXPECT_EQ(Exists(link), c.made);
        LinkInfo info;
        if (c.made && ReadLink(link, info)) {
            wchar_t full[MAX_PATH] = {};
            GetFullPathNameW(c.target.c_str(), MAX_PATH, full, nullptr);
            EXPECT_EQ(info.target, full);
            EXPECT_EQ(info.description, c.description);
        }
    }
}

TEST(Shortcuts, AStartMenuFolderWithAProgramPathTooLongSaysSo)
{
    ComScope com;
    CTestFolder folder(L"longmenu");
    const std::wstring menu = folder.Sub(L"Tessaly");
    for (const size_t length : {size_t(259), size_t(260), size_t(304)}) {
        SCOPED_TRACE(length);
        const bool made = CreateShortcutsIn(menu, PathOfLength(length), L"C:\\P\\ZVUnInstall.exe", L"C:\\P",
                                            L"Tessaly", L"");
        EXPECT_EQ(made, length < MAX_PATH);
        EXPECT_EQ(Exists(menu + L"\\Tessaly.lnk"), length < MAX_PATH);
        EXPECT_TRUE(Exists(menu + L"\\卸载Tessaly.lnk"));
        DeleteFileW((menu + L"\\Tessaly.lnk").c_str());
    }
    // A folder that cannot be made: a file stands in its place.
    const std::wstring blocked = folder.Sub(L"blocked");
    std::ofstream(blocked.c_str()) << "a file";
    EXPECT_FALSE(CreateShortcutsIn(blocked, L"C:\\P\\ZVApp.exe", L"C:\\P\\ZVUnInstall.exe", L"C:\\P", L"T", L""));
}

// Without a temporary folder the pin once made and deleted "name.lnk" in the current folder.
TEST(Shortcuts, PinningWithoutATemporaryFolderFailsAndTouchesNothing)
{
    ComScope com;
    CTestFolder folder(L"pin");
    const std::wstring target = folder.Sub(L"app.exe");
    std::ofstream(target.c_str()) << "MZ";
    const std::wstring mine = folder.Sub(L"Tessaly.lnk");
    std::ofstream(mine.c_str()) << "someone's own file";

    wchar_t oldFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, oldFolder);
    wchar_t oldTmp[1024] = {};
    const bool hadTmp = GetEnvironmentVariableW(L"TMP", oldTmp, 1024) > 0;
    SetCurrentDirectoryW(folder.Path().c_str());
    // A folder name longer than any path: the temporary folder cannot be had.
    SetEnvironmentVariableW(L"TMP", (L"C:\\" + std::wstring(300, L't')).c_str());

    const bool pinned = PinToTaskbar(target, folder.Path(), L"", L"Tessaly", 0);

    SetEnvironmentVariableW(L"TMP", hadTmp ? oldTmp : nullptr);
    SetCurrentDirectoryW(oldFolder);
    EXPECT_FALSE(pinned);
    std::ifstream in(mine.c_str());
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "someone's own file");
}

namespace {

// Takes the verb runner for the life of this object.
class CVerbRunnerForTest {
public:
    explicit CVerbRunnerForTest(ZvTrust::ShellRunner runner) { SetShellVerbRunner(std::move(runner)); }
    ~CVerbRunnerForTest() { SetShellVerbRunner(nullptr); }
    CVerbRunnerForTest(const CVerbRunnerForTest&) = delete;
    CVerbRunnerForTest& operator=(const CVerbRunnerForTest&) = delete;
};

// The temporary folder named by TMP for the life of this object.
class CTempFolderForTest {
public:
    explicit CTempFolderForTest(const std::wstring& folder)
    {
        wchar_t old[1024] = {};
        m_had = GetEnvironmentVariableW(L"TMP", old, 1024) > 0;
        m_old = old;
        SetEnvironmentVariableW(L"TMP", (folder + L"\\").c_str());
    }
    ~CTempFolderForTest() { SetEnvironmentVariableW(L"TMP", m_had ? m_old.c_str() : nullptr); }
    CTempFolderForTest(const CTempFolderForTest&) = delete;
    CTempFolderForTest& operator=(const CTempFolderForTest&) = delete;

private:
    std::wstring m_old;
    bool m_had = false;
};

int EntriesIn(const std::wstring& folder)
{
    WIN32_FIND_DATAW found = {};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return -1;
    int entries = 0;
    do {
        entries += wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return entries;
}

} // namespace

// The shell here (Wine, like Windows 10 and later) has no "TaskbarPin" verb: nothing is pinned.
// The shell was handed a link to the target in a folder of a fresh name made for it in the
// temporary folder, and both went again.
TEST(Shortcuts, APinTheShellDoesNotMakeIsNotReportedAsMade)
{
    ComScope com;
    CTestFolder folder(L"nopin");
    const std::wstring target = folder.Sub(L"app.exe");
    std::ofstream(target.c_str()) << "MZ";
    const std::wstring temp = folder.Sub(L"temp");
    ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    std::vector<std::wstring> handed;
    LinkInfo info;
    bool linked = false;
    bool pinned = false;
    {
        const CTempFolderForTest tmp(temp);
        const CVerbRunnerForTest shell([&](const std::wstring& file, const wchar_t* verb, int show) {
            handed.push_back(file);
            linked = ReadLink(file, info);
            return ZvTrust::RunShellVerbAsUser(file, verb, show); // the shell's own answer
        });
        pinned = PinToTaskbar(target, folder.Path(), L"", L"ZvPinProbe", 0);
    }
    EXPECT_FALSE(pinned);
    ASSERT_EQ(handed.size(), 1u);
    const std::wstring& link = handed[0];
    // "<temp>\VelmoraPin-<32 hexadecimal digits>\ZvPinProbe.lnk"
    const std::wstring prefix = temp + L"\\VelmoraPin-";
    ASSERT_EQ(link.compare(0, prefix.size(), prefix), 0) << std::string(link.begin(), link.end());
    const std::wstring rest = link.substr(prefix.size());
    EXPECT_EQ(rest.size(), 32 + std::wstring(L"\\ZvPinProbe.lnk").size());
    EXPECT_EQ(rest.find_first_not_of(L"0123456789ABCDEF"), 32u);
    EXPECT_EQ(rest.substr(32), L"\\ZvPinProbe.lnk");
    EXPECT_TRUE(linked) << "no link handed to the shell";
    wchar_t longTarget[MAX_PATH] = {};
    GetLongPathNameW(info.target.c_str(), longTarget, MAX_PATH);
    EXPECT_EQ(std::wstring(longTarget), target);
    EXPECT_FALSE(Exists(link));
    EXPECT_FALSE(Exists(link.substr(0, link.rfind(L'\\'))));
    EXPECT_EQ(EntriesIn(temp), 0) << "the pin's folder or link left behind";
}

// The pin saved and deleted "%TEMP%\<name>.lnk": a link the user planted at that name took the
// write into the file it named. The verb itself fails here; what is judged is the files: the
// planted name and its file untouched, nothing left in the temporary folder, and no word on
// the standard output (the writer printed debug lines there).
TEST(Shortcuts, ALinkPlantedAtThePinsNameIsNeitherWrittenThroughNorDeleted)
{
    ComScope com;
    CTestFolder folder(L"pinplant");
    const std::wstring temp = folder.Sub(L"temp");
    ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    const std::wstring target = folder.Sub(L"app.exe");
    std::ofstream(target.c_str()) << "MZ";
    const std::wstring victim = folder.Sub(L"victim.txt");
    std::ofstream(victim.c_str(), std::ios::binary) << "the user's victim";
    // A second name of the victim's where the link was saved (a Windows program cannot make a
    // symbolic link under Wine; the write lands the same way).
    const std::wstring planted = temp + L"\\Tessaly.lnk";
    ASSERT_TRUE(CreateHardLinkW(planted.c_str(), victim.c_str(), nullptr));

    wchar_t oldTmp[1024] = {};
    const bool hadTmp = GetEnvironmentVariableW(L"TMP", oldTmp, 1024) > 0;
    SetEnvironmentVariableW(L"TMP", (temp + L"\\").c_str());
    const std::wstring output = folder.Sub(L"stdout.txt");
    std::fflush(stdout);
    const int savedOut = _dup(_fileno(stdout));
    const int captured = _wopen(output.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(captured, 0);
    _dup2(captured, _fileno(stdout));
    const bool pinned = PinToTaskbar(target, folder.Path(), L"", L"Tessaly", 0);
    const bool linkMade = CreateShortcut(target, folder.Path(), L"", target, 0, folder.Sub(L"made.lnk"));
    std::fflush(stdout);
    _dup2(savedOut, _fileno(stdout));
    _close(captured);
    _close(savedOut);
    SetEnvironmentVariableW(L"TMP", hadTmp ? oldTmp : nullptr);

    EXPECT_FALSE(pinned);
    EXPECT_TRUE(linkMade);
    std::ifstream in(victim.c_str(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text == "the user's victim") << "written through the planted name";
    EXPECT_TRUE(Exists(planted)) << "the planted name deleted";
    WIN32_FIND_DATAW found = {};
    const HANDLE find = FindFirstFileW((temp + L"\\*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int entries = 0;
    do {
        entries += wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    EXPECT_EQ(entries, 1) << "the pin's folder or link left behind";
    std::ifstream printed(output.c_str(), std::ios::binary);
    const std::string words((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(words, "");
}
