#include "TestFolder.h"
#include "UserFilesTestSupport.h"
#include "userfiles/AppIni.h"
#include "userfiles/DataFolder.h"
#include "userfiles/PlainPath.h"
#include "util/ShellFunctions.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <set>
#include <vector>

namespace {

struct FolderCase {
    std::wstring local;
    std::wstring roaming;
    std::wstring expected;
};

bool IsUpperHex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

} // namespace

TEST(DataFolder, DerivedFromTheLocalFolderOnlyWhenItCanBeCut)
{
    const FolderCase cases[] = {
        {L"C:\\users\\me\\AppData\\Local", L"C:\\users\\me\\AppData\\Roaming", L"C:\\users\\me\\AppData\\Roaming\\Velmora"},
        {L"C:\\Users\\me\\AppData\\LOCAL", L"R:\\x", L"C:\\Users\\me\\AppData\\Roaming\\Velmora"},
        {L"D:\\Local", L"R:\\x", L"D:\\Roaming\\Velmora"},
        // Too short or not ending in "\Local": cutting would make a wrong path.
        {L"\\Local", L"R:\\roam", L"R:\\roam\\Velmora"},
        {L"Local", L"R:\\roam", L"R:\\roam\\Velmora"},
        {L"C:\\", L"R:\\roam", L"R:\\roam\\Velmora"},
        {L"", L"R:\\roam", L"R:\\roam\\Velmora"},
        {L"E:\\Profiles\\me\\LocalData", L"E:\\Profiles\\me\\Roaming", L"E:\\Profiles\\me\\Roaming\\Velmora"},
        // Shell-folder values ending in a separator.
        {L"C:\\Users\\me\\AppData\\Local\\", L"R:\\x\\", L"C:\\Users\\me\\AppData\\Roaming\\Velmora"},
        {L"", L"R:\\roam\\", L"R:\\roam\\Velmora"},
        {L"", L"", L""},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(DataFolderFrom(c.local, c.roaming), c.expected) << c.local;
}

TEST(DataFolder, TheShellsFoldersGiveRoamingVelmora)
{
    const CAddedEntries made(GetDataFolder());
    const std::wstring roaming = GetSpecialFolder(CSIDL_APPDATA);
    ASSERT_FALSE(roaming.empty());
    EXPECT_EQ(_wcsicmp(GetDataFolder().c_str(), (roaming + L"\\Velmora").c_str()), 0) << GetDataFolder();
    const std::wstring prepared = PrepareDataFolder();
    EXPECT_EQ(prepared, GetDataFolder());
    EXPECT_TRUE(FolderExists(prepared));
}

// A profile moved and linked back: the data folder is made where the link above it leads, as
// in a plain profile, and used; one that is a link itself is refused where it is held.
TEST(DataFolder, IsMadeBelowALinkedParentAsBelowAPlainOne)
{
    const std::wstring reached = LinkTestPath(ZV_TEST_LINKS, L"real\\Velmora");
    DeleteFileW((reached + L"\\APP.ini").c_str());
    RemoveDirectoryW(reached.c_str());
    const std::wstring linked = LinkTestPath(ZV_TEST_LINKS, L"linked-data\\Velmora");
    EXPECT_EQ(PrepareDataFolderAt(linked), linked);
    EXPECT_TRUE(FolderExists(reached));
    EXPECT_TRUE(IsPlainFolder(linked));
    EXPECT_FALSE(IsPlainFolder(LinkTestPath(ZV_TEST_LINKS, L"linked-data")));
    RemoveDirectoryW(reached.c_str());
    CTestFolder root(L"plainparent");
    EXPECT_TRUE(FolderExists(PrepareDataFolderAt(root.Sub(L"Velmora"))));
}

// The shell-folder values are the user's: every level is made as the signed-in user (under
// Wine through the token seam, as there is no second user), and nothing where that user could
// not make it, nor without the user's token.
TEST(DataFolder, IsMadeOnlyAsTheSignedInUser)
{
    CTestFolder root(L"asuser");
    const UserTokenSource impersonation = ImpersonationToken;
    const UserTokenSource none = [](HANDLE*) { return false; };
    const UserTokenSource identification = IdentificationToken;
    // The system folders must hold nothing of ours for the rows to judge: what an earlier run left
    // there is not theirs to answer for.
    const std::wstring inSystem32 = DataFolderFrom(L"", L"C:\\Windows\\System32");
    const std::wstring inWindows = DataFolderFrom(L"C:\\Windows", L"C:\\Windows");
    ASSERT_TRUE(RemoveLeftoverFolder(inSystem32) && RemoveLeftoverFolder(inWindows)) << "an earlier run's stays";
    ASSERT_TRUE(CreateDirectoryW(root.Sub(L"f").c_str(), nullptr));
    const CSystemFolderRights system32(L"C:\\Windows\\System32");
    const CSystemFolderRights windows(L"C:\\Windows");
    const CSystemFolderRights own(root.Sub(L"f"));
    ASSERT_TRUE(system32.IsSet() && windows.IsSet() && own.IsSet());
    const struct {
        const char* what;
        std::wstring folder;
        UserTokenSource user;
        int made;          // folders made
        bool impersonating; // every one while the thread impersonates
    } cases[] = {
        {"impersonating the user", root.Sub(L"a\\b\\Velmora"), impersonation, 3, true},
        {"the user's own token checked", root.Sub(L"c\\Velmora"), identification, 2, false},
        {"the production token", root.Sub(L"d\\Velmora"), GetSignedInUserToken, 2, false},
        {"no token for the user", root.Sub(L"e\\Velmora"), none, 0, false},
        {"roaming set to System32", inSystem32, identification, 0, false},
        {"local and roaming set to the Windows folder", inWindows, identification, 0, false},
        {"a folder the user may not add to", root.Sub(L"f\\Velmora"), identification, 0, false},
        {"System32 with the production token", inSystem32, GetSignedInUserToken, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int made = 0;
        int impersonated = 0;
        const FolderMaker maker = [&](const std::wstring&, const std::function<bool()>& make) {
            ++made;
            impersonated += ThreadImpersonates() ? 1 : 0;
            return make();
        };
        EXPECT_EQ(PrepareDataFolderAt(c.folder, c.user, maker), c.folder);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(FolderExists(c.folder), c.made > 0);
        EXPECT_EQ(impersonated, c.impersonating ? made : 0) << "made as the administrator";
        EXPECT_FALSE(ThreadImpersonates()) << "still the user after";
    }
}

// Each level is made through the handle of the parent checked, never by its path again: a parent
// renamed and replaced between its check and the make keeps the new level, and the folder now at
// the parent's name stays empty.
TEST(DataFolder, ALevelIsMadeInTheParentCheckedWhereverItsNameLeadsMeanwhile)
{
    CTestFolder root(L"moved");
    const struct {
        const char* what;
        UserTokenSource user;
    } cases[] = {{"impersonating the user", ImpersonationToken}, {"the user's token checked", IdentificationToken}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring parent = root.Sub(L"p" + std::to_wstring(++n));
        const std::wstring checked = parent + L"-checked";
        ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
        int makes = 0;
        bool moved = false;
        const FolderMaker swap = [&](const std::wstring&, const std::function<bool()>& make) {
            ++makes;
            moved = MoveFileW(parent.c_str(), checked.c_str()) && CreateDirectoryW(parent.c_str(), nullptr);
            return make();
        };
        EXPECT_EQ(PrepareDataFolderAt(parent + L"\\Velmora", c.user, swap), parent + L"\\Velmora");
        ASSERT_EQ(makes, 1);
        ASSERT_TRUE(moved);
        EXPECT_TRUE(FolderExists(checked + L"\\Velmora")) << "not made in the parent checked";
        EXPECT_FALSE(FolderExists(parent + L"\\Velmora")) << "made where the parent's name leads now";
    }
}

TEST(DataFolder, CreateDirectoryChainMakesEveryLevel)
{
    CTestFolder root(L"chain");
    EXPECT_TRUE(CreateDirectoryChain(root.Sub(L"a\\b\\c")));
    EXPECT_TRUE(FolderExists(root.Sub(L"a\\b\\c")));
    EXPECT_TRUE(CreateDirectoryChain(root.Sub(L"a\\d\\")));
    EXPECT_TRUE(FolderExists(root.Sub(L"a\\d")));
    EXPECT_TRUE(CreateDirectoryChain(root.Sub(L"a\\b\\c"))); // already there
}

// Spelt in another case than the system keeps it, or right below a drive root (Q: maps a folder
// of the test's own): the data folder is held and APP.ini written as in a plain profile.
TEST(DataFolder, InstallsInAnyCaseAndRightBelowADriveRoot)
{
    CTestFolder root(L"spelt");
    ASSERT_TRUE(CreateDirectoryW(root.Sub(L"velmora").c_str(), nullptr));
    const std::wstring belowRoot = L"Q:\\Velmora";
    RemoveDirectoryW(belowRoot.c_str());
    wchar_t current[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    // Elsewhere on that drive: "Q:" alone would name this folder, not the root.
    ASSERT_TRUE(SetCurrentDirectoryW(L"Q:\\disc"));
    for (const std::wstring& folder : {root.Sub(L"VELMORA"), belowRoot}) {
        SCOPED_TRACE(std::string(folder.begin(), folder.end()));
        EXPECT_EQ(PrepareDataFolderAt(folder), folder);
        EXPECT_TRUE(IsPlainFolder(folder));
        const CAppIni ini(folder);
        EXPECT_TRUE(ini.PrepareInstall());
        EXPECT_EQ(ini.ReadInstallValue(L"active"), L"0");
        EXPECT_TRUE(ini.WriteInstallValue(L"active", L"1"));
        EXPECT_TRUE(ini.IsSetupActive());
    }
    SetCurrentDirectoryW(current);
    DeleteFileW((belowRoot + L"\\APP.ini").c_str());
    RemoveDirectoryW(belowRoot.c_str());
}

TEST(DataFolder, CreateDirectoryChainFailsWhereALevelCannotBeMade)
{
    CTestFolder root(L"chainfail");
    const std::wstring file = root.Sub(L"file");
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_FALSE(CreateDirectoryChain(file + L"\\below\\deeper"));
    EXPECT_FALSE(CreateDirectoryChain(L""));
}

TEST(DataFolder, CreateDirectoryChainRefusesPathsOverItsBuffer)
{
    CTestFolder root(L"chainlong");
    std::wstring path = root.Path() + L"\\first\\";
    path += std::wstring(261 - path.size(), L'x');
    EXPECT_FALSE(CreateDirectoryChain(path));
    EXPECT_FALSE(FolderExists(root.Sub(L"first")));
}

TEST(DataFolder, DownloadTargetIsANewGuidWithExe)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 20; ++i) {
        const std::wstring target = MakeDownloadTarget(L"C:\\data");
        ASSERT_EQ(target.size(), std::wstring(L"C:\\data\\").size() + 32 + 4) << target;
        EXPECT_EQ(target.substr(0, 8), L"C:\\data\\");
        EXPECT_EQ(target.substr(target.size() - 4), L".exe");
        for (size_t k = 8; k < 40; ++k)
            EXPECT_TRUE(IsUpperHex(target[k])) << target;
        seen.insert(target);
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(MakeDownloadTarget(L""), L"") << "no name at the root of the current drive";

    // The name must fit where the download writes it: 259 characters at most.
    const std::wstring longest = L"C:\\" + std::wstring(259 - 3 - 37, L'd');
    EXPECT_EQ(MakeDownloadTarget(longest).size(), 259u);
    EXPECT_EQ(MakeDownloadTarget(longest + L"d"), L"") << "a name past MAX_PATH";
}
