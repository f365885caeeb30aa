/*
 * Tests where the data folder and the download folder are placed and made, and how downloads are
 * named and cleared. DataFolderFrom derives the roaming folder from the local one, and
 * PrepareDataFolderAt and CreateDirectoryChain make folders level by level. MakeDownloadTarget
 * names a file of 32 uppercase hex digits plus .exe within the path limit. PrepareDownloadFolderIn
 * must make two levels that only the system and the administrators can use, and it returns an
 * empty path for a folder open to others, a link or an empty root; RemoveUnusedDownloads deletes
 * only download-named files that no handle holds. The helpers in the second namespace read a
 * folder's owner and DACL back, or open the folder to everyone, so these rules are checked against
 * the real file system, Wine included.
 */
#include "DataFolder.h"
#include "DownloadFolder.h"
#include "ShellFunctions.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <set>
#include <vector>

namespace {

// One DataFolderFrom case: the local and roaming folders the shell would give, and the path
// expected back.
struct FolderCase {
    std::wstring local;
    std::wstring roaming;
    std::wstring expected;
};

// Uppercase only, matching IsDownloadName, which refuses lowercase hex.
bool IsUpperHex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

} // namespace

TEST(DataFolder, DerivedFromTheLocalFolderOnlyWhenItCanBeCut)
{
    // A local folder ending in \Local, in any letter case, has that part replaced by Roaming, so
    // D:\Local gives D:\Roaming plus the subfolder. Any other local folder falls back to the
    // roaming one as given, and both empty give an empty path.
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
        {L"", L"", L""},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(DataFolderFrom(c.local, c.roaming), c.expected) << c.local;
}

TEST(DataFolder, TheShellsFoldersGiveRoamingVelmora)
{
    const std::wstring roaming = GetSpecialFolder(CSIDL_APPDATA);
    ASSERT_FALSE(roaming.empty());
    // Compared without regard to letter case, so the derived path and the shell's roaming path may
    // differ in case alone.
    EXPECT_EQ(_wcsicmp(GetDataFolder().c_str(), (roaming + L"\\Velmora").c_str()), 0) << GetDataFolder();
    const std::wstring prepared = PrepareDataFolder();
    EXPECT_EQ(prepared, GetDataFolder());
    EXPECT_TRUE(FolderExists(prepared));
}

// The program runs as administrator: a parent made a link would have it make the folder elsewhere.
TEST(DataFolder, IsNotMadeInALinkedParent)
{
    // The real folder that a creation through the link would make; it must not exist afterwards.
    const std::wstring reached = LinkTestPath(ZV_TEST_LINKS, L"real\\Velmora");
    RemoveDirectoryW(reached.c_str()); // left by an earlier failure
    // The requested path still comes back, but no folder is made through the linked parent.
    EXPECT_EQ(PrepareDataFolderAt(LinkTestPath(ZV_TEST_LINKS, L"linked-data\\Velmora")),
              LinkTestPath(ZV_TEST_LINKS, L"linked-data\\Velmora"));
    EXPECT_FALSE(FolderExists(reached)) << "made through the link";
    CTestFolder root(L"plainparent");
    // Under a plain parent, the same call does make the folder.
    EXPECT_TRUE(FolderExists(PrepareDataFolderAt(root.Sub(L"Velmora"))));
}

TEST(DataFolder, CreateDirectoryChainMakesEveryLevel)
{
    CTestFolder root(L"chain");
    EXPECT_TRUE(CreateDirectoryChain(root.Sub(L"a\\b\\c")));
    EXPECT_TRUE(FolderExists(root.Sub(L"a\\b\\c")));
    // A trailing backslash is accepted, and a chain that already exists counts as success.
    EXPECT_TRUE(CreateDirectoryChain(root.Sub(L"a\\d\\")));
    EXPECT_TRUE(FolderExists(root.Sub(L"a\\d")));
    EXPECT_TRUE(CreateDirectoryChain(root.Sub(L"a\\b\\c"))); // already there
}

TEST(DataFolder, CreateDirectoryChainFailsWhereALevelCannotBeMade)
{
    CTestFolder root(L"chainfail");
    const std::wstring file = root.Sub(L"file");
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    // A level that is a file cannot hold a folder, so the chain fails there; an empty path fails
    // too.
    EXPECT_FALSE(CreateDirectoryChain(file + L"\\below\\deeper"));
    EXPECT_FALSE(CreateDirectoryChain(L""));
}

TEST(DataFolder, CreateDirectoryChainRefusesPathsOverItsBuffer)
{
    CTestFolder root(L"chainlong");
    std::wstring path = root.Path() + L"\\first\\";
    // Pads the path to 261 characters, one over the buffer; since first is not made, the length is
    // checked before any level is created.
    path += std::wstring(261 - path.size(), L'x');
    EXPECT_FALSE(CreateDirectoryChain(path));
    EXPECT_FALSE(FolderExists(root.Sub(L"first")));
}

TEST(DataFolder, DownloadTargetIsANewGuidWithExe)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 20; ++i) {
        const std::wstring target = MakeDownloadTarget(L"C:\\data");
        // 8 + 32 + 4 = 44 characters: the folder with its backslash, 32 hex digits, and .exe.
        ASSERT_EQ(target.size(), std::wstring(L"C:\\data\\").size() + 32 + 4) << target;
        EXPECT_EQ(target.substr(0, 8), L"C:\\data\\");
        EXPECT_EQ(target.substr(target.size() - 4), L".exe");
        for (size_t k = 8; k < 40; ++k)
            EXPECT_TRUE(IsUpperHex(target[k])) << target;
        seen.insert(target);
    }
    // Twenty calls give twenty different names.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(MakeDownloadTarget(L""), L"") << "no name at the root of the current drive";

    // The name must fit where the download writes it: 259 characters at most.
    const std::wstring longest = L"C:\\" + std::wstring(259 - 3 - 37, L'd');
    EXPECT_EQ(MakeDownloadTarget(longest).size(), 259u);
    EXPECT_EQ(MakeDownloadTarget(longest + L"d"), L"") << "a name past MAX_PATH";
}

// --- the download folder ---

namespace {

bool IsWine()
{
    // wine_get_version is exported only by Wine's ntdll, so its presence tells Wine from Windows.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring SidText(PSID sid)
{
    // Gives "?" when the SID cannot be converted; the converted text is freed with LocalFree, as
    // ConvertSidToStringSidW requires.
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// A folder's owner and DACL as GetNamedSecurityInfoW reads them back.
struct FolderSecurity {
    // False when the security could not be read or the folder has no DACL.
    bool read = false;
    // Set from SE_DACL_PROTECTED: the DACL takes no entries from the parent.
    bool isProtected = false;
    std::wstring owner;
    std::vector<std::pair<std::wstring, ACCESS_MASK>> allowed; // SID, rights
    int others = 0;                                            // entries of other types
};

// owner and dacl point into security, so both are read before it is freed at the end; a failed
// call returns the default, with read false.
FolderSecurity ReadBack(const std::wstring& path)
{
    FolderSecurity result;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &security) != ERROR_SUCCESS)
        return result;
    result.read = dacl != nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(security, &control, &revision);
    result.isProtected = (control & SE_DACL_PROTECTED) != 0;
    result.owner = SidText(owner);
    // Each allowed entry is kept with its SID text; an entry of any other type, such as a deny
    // entry, is only counted.
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)))
            continue;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
            result.allowed.emplace_back(SidText(&ace->SidStart), ace->Mask);
        } else {
            ++result.others;
        }
    }
    LocalFree(security);
    return result;
}

// Adds an entry giving everyone full control, as a folder made by any user may have.
bool GrantEveryoneFullControl(const std::wstring& path)
{
    // Merges one grant, inherited by subfolders and files, into the existing DACL with
    // SetEntriesInAclW, then writes the merged list back; both buffers are freed with LocalFree.
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                              nullptr, &security) != ERROR_SUCCESS)
        return false;
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = FILE_ALL_ACCESS;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access.Trustee.ptstrName = const_cast<LPWSTR>(L"EVERYONE");
    PACL granted = nullptr;
    bool ok = SetEntriesInAclW(1, &access, old, &granted) == ERROR_SUCCESS &&
              SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, granted, nullptr) == ERROR_SUCCESS;
    LocalFree(granted);
    LocalFree(security);
    return ok;
}

} // namespace

// Read back: the system and the administrators alone, with nothing inherited. Wine keeps no
// DACL of its own: it reads one back from the Unix mode, with the process's user as the owner
// and an entry for it, and never marks it protected; what it can show is that no one else has
// an entry.
TEST(DownloadFolder, IsMadeForTheSystemAndTheAdministratorsAlone)
{
    CTestFolder root(L"dlroot");
    // Makes two levels, the subfolder and Setup below it, and returns the lower one; both levels
    // are checked.
    const std::wstring folder = PrepareDownloadFolderIn(root.Path());
    ASSERT_EQ(folder, root.Sub(L"Velmora\\Setup"));
    const bool wine = IsWine();
    for (const std::wstring& path : {root.Sub(L"Velmora"), folder}) {
        const FolderSecurity security = ReadBack(path);
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        ASSERT_TRUE(security.read);
        EXPECT_EQ(security.others, 0);
        for (const auto& [sid, rights] : security.allowed) {
            // S-1-5-18 and S-1-5-32-544 are the well-known SIDs of the system and of the
            // administrators.
            const bool admins = sid == L"S-1-5-18" || sid == L"S-1-5-32-544";
            EXPECT_TRUE(admins || (wine && sid == security.owner))
                << std::string(sid.begin(), sid.end()) << " may " << std::hex << rights;
        }
        // On Windows itself: protected, owned by the administrators, and exactly two entries, each
        // with full access.
        if (!wine) {
            EXPECT_TRUE(security.isProtected) << "inherits what every user may do in the common folder";
            EXPECT_EQ(security.owner, L"S-1-5-32-544");
            ASSERT_EQ(security.allowed.size(), 2u);
            EXPECT_EQ(security.allowed[0].second, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
            EXPECT_EQ(security.allowed[1].second, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
        }
        EXPECT_TRUE(IsAdminOnlyFolder(path));
    }
    // A second call finds both levels still admin-only and returns the same folder.
    EXPECT_EQ(PrepareDownloadFolderIn(root.Path()), folder) << "its own folders, found again";
}

TEST(DownloadFolder, AFolderAnyoneElseMayWriteOrALinkIsNotUsed)
{
    // Made first by another program: everyone may write in it.
    CTestFolder parentFirst(L"dlopen");
    // A subfolder made beforehand and opened to everyone is refused, and nothing is made inside
    // it.
    ASSERT_TRUE(CreateDirectoryW(parentFirst.Sub(L"Velmora").c_str(), nullptr));
    ASSERT_TRUE(GrantEveryoneFullControl(parentFirst.Sub(L"Velmora")));
    EXPECT_FALSE(IsAdminOnlyFolder(parentFirst.Sub(L"Velmora")));
    EXPECT_EQ(PrepareDownloadFolderIn(parentFirst.Path()), L"");
    EXPECT_FALSE(FolderExists(parentFirst.Sub(L"Velmora\\Setup"))) << "made below it";

    // The folder itself opened to everyone after it was made.
    CTestFolder childLater(L"dlchild");
    const std::wstring folder = PrepareDownloadFolderIn(childLater.Path());
    ASSERT_FALSE(folder.empty());
    // Opening the lower folder after it was made is caught on the next call.
    ASSERT_TRUE(GrantEveryoneFullControl(folder));
    EXPECT_EQ(PrepareDownloadFolderIn(childLater.Path()), L"");

    // "Velmora" a link to a folder elsewhere (a Unix link stands in for a junction).
    const std::wstring linked = LinkTestPath(ZV_TEST_LINKS, L"droot");
    RemoveDirectoryW(LinkTestPath(ZV_TEST_LINKS, L"dreal\\Setup").c_str()); // left by an earlier failure
    EXPECT_EQ(PrepareDownloadFolderIn(linked), L"");
    EXPECT_FALSE(FolderExists(LinkTestPath(ZV_TEST_LINKS, L"dreal\\Setup"))) << "made through the link";
    EXPECT_EQ(PrepareDownloadFolderIn(L""), L"");
}

TEST(DownloadFolder, RemovesTheDownloadsNothingUses)
{
    CTestFolder folder(L"dlclean");
    const std::wstring unused = MakeDownloadTarget(folder.Path());
    const std::wstring inUse = MakeDownloadTarget(folder.Path());
    const std::wstring notOurs = folder.Sub(L"readme.exe");
    for (const std::wstring& file : {unused, inUse, notOurs}) {
        // All three files are made with CREATE_NEW and closed, so each one exists and is unheld
        // before the hold below.
        HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
    }
    // Held with FILE_SHARE_READ only, which shuts out deleting, so RemoveUnusedDownloads cannot
    // remove the file while this handle is open.
    HANDLE held = CreateFileW(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RemoveUnusedDownloads(folder.Path());
    EXPECT_EQ(GetFileAttributesW(unused.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(inUse.c_str()), INVALID_FILE_ATTRIBUTES) << "one in use is kept";
    EXPECT_NE(GetFileAttributesW(notOurs.c_str()), INVALID_FILE_ATTRIBUTES) << "not a download's name";
    CloseHandle(held);
    // Once the handle is closed, the next pass removes the file.
    RemoveUnusedDownloads(folder.Path());
    EXPECT_EQ(GetFileAttributesW(inUse.c_str()), INVALID_FILE_ATTRIBUTES);

    // A name must be exactly 32 uppercase hex digits plus .exe: lowercase, 31 digits or .dll are
    // refused.
    EXPECT_TRUE(IsDownloadName(L"0123456789ABCDEF0123456789ABCDEF.exe"));
    EXPECT_FALSE(IsDownloadName(L"0123456789abcdef0123456789ABCDEF.exe"));
    EXPECT_FALSE(IsDownloadName(L"0123456789ABCDEF0123456789ABCDE.exe"));
    EXPECT_FALSE(IsDownloadName(L"0123456789ABCDEF0123456789ABCDEF.dll"));
}
