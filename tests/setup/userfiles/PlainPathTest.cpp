#include "TestFolder.h"
#include "download/DownloadFolder.h"
#include "userfiles/PlainPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Result = CPlainPathHold::Result;

// Runs the intruder program in a process of its own; true when it did what it was asked.
bool OtherProgramDoes(const std::wstring& arguments)
{
    const std::wstring exe = LinkTestPath(ZV_PATH_INTRUDER, L"");
    std::wstring line = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start the other program";
        return false;
    }
    DWORD code = 2;
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_NE(code, 2u) << "not understood";
    return code == 0;
}

std::wstring Quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

bool MakeFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, "[Install]\r\n", 11, &written, nullptr);
    CloseHandle(file);
    return true;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// Another program of the user tries each while the name is held, then once it is let go (which
// shows that it could): the data folder, APP.ini in it and the download folder.
TEST(PlainPathHold, AHeldNameIsNeitherRenamedNorReplacedNorDeletedByAnotherProgram)
{
    CTestFolder root(L"held");
    const struct {
        const char* what;
        bool folder;
        const wchar_t* name;   // below the row's own folder; empty: the download folder made there
        const wchar_t* action; // "rename" or "replace" (from the row's other file or folder), "delete", "rmdir"
        bool inFolder = false; // held through the held data folder's handle, as APP.ini's writes hold it
    } cases[] = {
        {"data folder renamed", true, L"Velmora", L"rename"},
        {"data folder deleted", true, L"Velmora", L"rmdir"},
        {"APP.ini renamed", false, L"Velmora\\APP.ini", L"rename"},
        {"APP.ini replaced", false, L"Velmora\\APP.ini", L"replace"},
        {"APP.ini deleted", false, L"Velmora\\APP.ini", L"delete"},
        {"APP.ini held through its folder renamed", false, L"Velmora\\APP.ini", L"rename", true},
        {"APP.ini held through its folder replaced", false, L"Velmora\\APP.ini", L"replace", true},
        {"APP.ini held through its folder deleted", false, L"Velmora\\APP.ini", L"delete", true},
        {"download folder renamed", true, L"", L"rename"},
        {"download folder deleted", true, L"", L"rmdir"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring own = root.Sub(std::to_wstring(++row));
        ASSERT_TRUE(CreateDirectoryW(own.c_str(), nullptr));
        const std::wstring other = own + L"\\other";
        std::wstring path;
        CPlainPathHold folderHold;
        CPlainPathHold hold;
        if (*c.name == L'\0') {
            path = MakeDownloadFolderIn(own, hold);
            ASSERT_FALSE(path.empty());
        } else {
            ASSERT_TRUE(CreateDirectoryW((own + L"\\Velmora").c_str(), nullptr));
            path = own + L"\\" + c.name;
            if (!c.folder)
                ASSERT_TRUE(MakeFile(path));
            if (c.inFolder) {
                ASSERT_EQ(folderHold.HoldFolder(own + L"\\Velmora"), Result::kHeld);
                ASSERT_EQ(hold.HoldFileIn(folderHold, L"APP.ini", false, true), Result::kHeld);
            } else {
                ASSERT_EQ(c.folder ? hold.HoldFolder(path) : hold.HoldFile(path, false), Result::kHeld);
            }
        }
        if (!c.folder)
            ASSERT_TRUE(MakeFile(other));
        const std::wstring action = c.action;
        const std::wstring arguments =
            action == L"rename"    ? L"rename " + Quoted(path) + L" " + Quoted(own + L"\\moved")
            : action == L"replace" ? L"replace " + Quoted(other) + L" " + Quoted(path)
                                   : action + L" " + Quoted(path);
        EXPECT_FALSE(OtherProgramDoes(arguments)) << "done while held";
        EXPECT_TRUE(Exists(path));
        if (action == L"replace")
            EXPECT_TRUE(Exists(other)) << "moved over the held file";
        hold.Release();
        folderHold.Release();
        EXPECT_TRUE(OtherProgramDoes(arguments)) << "not even once let go";
    }
}

// Links, mapped drives and spellings above the name lead the write to the object held; a link at
// the name leads it elsewhere. Unix links made by the build stand in for junctions.
TEST(PlainPathHold, OnlyALinkAtTheNameItselfIsRefused)
{
    CTestFolder root(L"reach");
    ASSERT_TRUE(CreateDirectoryW(root.Sub(L"Velmora").c_str(), nullptr));
    ASSERT_TRUE(MakeFile(root.Sub(L"Velmora\\APP.ini")));
    const std::wstring real = LinkTestPath(ZV_TEST_LINKS, L"real");
    CreateDirectoryW((real + L"\\Velmora").c_str(), nullptr);
    ASSERT_TRUE(MakeFile(real + L"\\Velmora\\APP.ini"));
    // The linked APP.ini's target: without it the row would only say "missing".
    ASSERT_TRUE(MakeFile(real + L"\\target.ini"));
    // So too the targets of the links that keep a name or a folder: not left to another test.
    ASSERT_TRUE(MakeFile(LinkTestPath(ZV_TEST_LINKS, L"elsewhere\\Velmora\\APP.ini")));
    ASSERT_TRUE(MakeFile(LinkTestPath(ZV_TEST_LINKS, L"samedir\\other.ini")));
    wchar_t shortRoot[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(root.Path().c_str(), shortRoot, MAX_PATH), 0u);
    EXPECT_NE(root.Path(), shortRoot) << "no 8.3 spelling to try";
    // The prefix's drive C: reached through Wine's drive Z:, which maps the Unix root, as a
    // SUBST or mapped drive reaches a folder of another.
    const std::string unix = UnixPath(root.Path());
    ASSERT_FALSE(unix.empty());
    std::wstring throughZ = L"Z:";
    for (char c : unix)
        throughZ += c == '/' ? L'\\' : static_cast<wchar_t>(c);

    // The name spelt in another case than the system keeps it.
    ASSERT_TRUE(CreateDirectoryW(root.Sub(L"velmoraCase").c_str(), nullptr));
    ASSERT_TRUE(MakeFile(root.Sub(L"velmoraCase\\app.INI")));
    // A data folder right below a drive root: Q: maps a folder of the test's own. The current
    // folder on that drive is elsewhere, so the root's "Q:" without its separator would name it.
    const std::wstring driveRoot = L"Q:\\Velmora";
    CreateDirectoryW(driveRoot.c_str(), nullptr);
    ASSERT_TRUE(MakeFile(driveRoot + L"\\APP.ini"));
    wchar_t current[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    const struct {
        const char* what;
        std::wstring path;
        bool folder;
        Result expected;
    } cases[] = {
        {"folder in another case", root.Sub(L"VELMORACASE"), true, Result::kHeld},
        {"file in another case", root.Sub(L"VelmoraCase\\App.ini"), false, Result::kHeld},
        {"folder below a drive root", driveRoot, true, Result::kHeld},
        {"file in a folder below a drive root", driveRoot + L"\\APP.ini", false, Result::kHeld},
        {"folder a link to one of the same name elsewhere", LinkTestPath(ZV_TEST_LINKS, L"samename\\Velmora"), true,
         Result::kRefused},
        {"file a link to one of the same name elsewhere", LinkTestPath(ZV_TEST_LINKS, L"samename\\data\\APP.ini"),
         false, Result::kRefused},
        {"folder a link to another beside it", LinkTestPath(ZV_TEST_LINKS, L"samedir\\Velmora"), true,
         Result::kRefused},
        {"file a link to another beside it", LinkTestPath(ZV_TEST_LINKS, L"samedir\\APP.ini"), false,
         Result::kRefused},
        {"plain folder", root.Sub(L"Velmora"), true, Result::kHeld},
        {"plain file", root.Sub(L"Velmora\\APP.ini"), false, Result::kHeld},
        {"trailing separator", root.Sub(L"Velmora\\"), true, Result::kHeld},
        {"a shell-folder value ending in one", root.Path() + L"\\\\Velmora", true, Result::kHeld},
        {"file below one", root.Path() + L"\\\\Velmora\\APP.ini", false, Result::kHeld},
        {"8.3 spelling above", std::wstring(shortRoot) + L"\\Velmora\\APP.ini", false, Result::kHeld},
        {"another drive above", throughZ + L"\\Velmora\\APP.ini", false, Result::kHeld},
        {"long-path prefix", L"\\\\?\\" + root.Sub(L"Velmora"), true, Result::kHeld},
        {"folder below a linked folder", LinkTestPath(ZV_TEST_LINKS, L"linked-data\\Velmora"), true, Result::kHeld},
        {"file below a linked folder", LinkTestPath(ZV_TEST_LINKS, L"linked-data\\Velmora\\APP.ini"), false,
         Result::kHeld},
        {"folder a link", LinkTestPath(ZV_TEST_LINKS, L"linked-data"), true, Result::kRefused},
        {"file a link", LinkTestPath(ZV_TEST_LINKS, L"inidata\\APP.ini"), false, Result::kRefused},
        {"folder a link, below a linked folder", LinkTestPath(ZV_TEST_LINKS, L"linked-data\\..\\droot\\Velmora"),
         true, Result::kRefused},
        {"a file held as a folder", root.Sub(L"Velmora\\APP.ini"), true, Result::kRefused},
        {"missing", root.Sub(L"Velmora\\none.ini"), false, Result::kMissing},
        {"no folder part", L"Velmora", true, Result::kRefused},
    };
    ASSERT_TRUE(SetCurrentDirectoryW(L"Q:\\disc"));
    for (const auto& c : cases) {
        CPlainPathHold hold;
        const Result result = c.folder ? hold.HoldFolder(c.path) : hold.HoldFile(c.path, false);
        EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.expected))
            << c.what << ": " << std::string(c.path.begin(), c.path.end());
    }
    SetCurrentDirectoryW(current);
    DeleteFileW((driveRoot + L"\\APP.ini").c_str());
    RemoveDirectoryW(driveRoot.c_str());
    DeleteFileW((real + L"\\Velmora\\APP.ini").c_str());
    DeleteFileW((real + L"\\target.ini").c_str());
    RemoveDirectoryW((real + L"\\Velmora").c_str());
}
