#include "TestFolder.h"
#include "download/DownloadFolder.h"
#include "userfiles/AppIni.h"
#include "userfiles/DataFolder.h"
#include "userfiles/PlainPath.h"
#include "util/ShellFunctions.h"

#include "AdminFolderRule.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <fstream>
#include <set>
#include <utility>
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

namespace {

// This process's token as an impersonation token of the given level.
HANDLE OwnToken(SECURITY_IMPERSONATION_LEVEL level)
{
    HANDLE process = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process))
        return nullptr;
    HANDLE token = nullptr;
    DuplicateTokenEx(process, TOKEN_ALL_ACCESS, nullptr, level, TokenImpersonation, &token);
    CloseHandle(process);
    return token;
}

bool ImpersonationToken(HANDLE* token)
{
    *token = OwnToken(SecurityImpersonation);
    return *token != nullptr;
}

// Good for identification only, as Windows gives an elevated process its linked token.
bool IdentificationToken(HANDLE* token)
{
    *token = OwnToken(SecurityIdentification);
    return *token != nullptr;
}

bool ThreadImpersonates()
{
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token))
        return false;
    CloseHandle(token);
    return true;
}

} // namespace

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

// --- the download folder ---

namespace {

bool IsWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring SidText(PSID sid)
{
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// A folder's owner and DACL as GetNamedSecurityInfoW reads them back.
struct FolderSecurity {
    bool read = false;
    bool isProtected = false;
    std::wstring owner;
    std::vector<std::pair<std::wstring, ACCESS_MASK>> allowed; // SID, rights
    int others = 0;                                            // entries of other types
};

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

bool IsEmptyFolder(const std::wstring& path)
{
    WIN32_FIND_DATAW found = {};
    const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool empty = true;
    do {
        empty = empty && (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return empty;
}

// A record of download folders of the test's own, under the user's key, gone with it.
class CTestRecord {
public:
    CTestRecord()
    {
        m_record.root = HKEY_CURRENT_USER;
        static int made = 0;
        m_record.subKey = L"Software\\VelmoraTest-DownloadFolders-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(++made);
    }
    ~CTestRecord() { RegDeleteTreeW(HKEY_CURRENT_USER, m_record.subKey.c_str()); }
    CTestRecord(const CTestRecord&) = delete;
    CTestRecord& operator=(const CTestRecord&) = delete;

    [[nodiscard]] const DownloadFolderRecord& Get() const { return m_record; }
    [[nodiscard]] bool Holds(const std::wstring& folder) const
    {
        const std::wstring name = folder.substr(folder.find_last_of(L'\\') + 1);
        return RegGetValueW(HKEY_CURRENT_USER, m_record.subKey.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
    }

private:
    DownloadFolderRecord m_record;
};

// The name of a download folder, from n.
std::wstring FolderNameFor(unsigned n)
{
    wchar_t name[64] = {};
    swprintf(name, 64, L"VelmoraSetup-%08X%024X", n, 0u);
    return name;
}

} // namespace

// Read back: the system and the administrators alone, with nothing inherited. Wine keeps no
// DACL of its own: it reads one back from the Unix mode, with the process's user as the owner
// and an entry for it, and never marks it protected; what it can show is that no one else has
// an entry.
TEST(DownloadFolder, IsANewFolderForTheSystemAndTheAdministratorsAlone)
{
    CTestFolder root(L"dlroot");
    CPlainPathHold hold;
    const std::wstring folder = MakeDownloadFolderIn(root.Path(), hold);
    ASSERT_EQ(folder.substr(0, root.Path().size() + 1), root.Path() + L"\\");
    EXPECT_TRUE(IsDownloadFolderName(folder.substr(root.Path().size() + 1)));
    const bool wine = IsWine();
    const FolderSecurity security = ReadBack(folder);
    ASSERT_TRUE(security.read);
    EXPECT_EQ(security.others, 0);
    for (const auto& [sid, rights] : security.allowed) {
        const bool admins = sid == L"S-1-5-18" || sid == L"S-1-5-32-544";
        EXPECT_TRUE(admins || (wine && sid == security.owner))
            << std::string(sid.begin(), sid.end()) << " may " << std::hex << rights;
    }
    if (!wine) {
        EXPECT_TRUE(security.isProtected) << "inherits what every user may do in the common folder";
        EXPECT_EQ(security.owner, L"S-1-5-32-544");
        ASSERT_EQ(security.allowed.size(), 2u);
        EXPECT_EQ(security.allowed[0].second, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
        EXPECT_EQ(security.allowed[1].second, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
    }
    EXPECT_TRUE(IsAdminOnlyFolder(folder));

    CPlainPathHold next;
    const std::wstring another = MakeDownloadFolderIn(root.Path() + L"\\", next);
    EXPECT_FALSE(another.empty()) << "a trailing separator";
    EXPECT_NE(another, folder) << "a folder made twice";
    EXPECT_EQ(another.find(L"\\\\"), std::wstring::npos) << std::string(another.begin(), another.end());
}

namespace {

// Takes the administrators' folders' creator for the life of this object.
class CCreatorForTest {
public:
    explicit CCreatorForTest(AdminFolderCreator creator) { SetAdminFolderCreator(std::move(creator)); }
    ~CCreatorForTest() { SetAdminFolderCreator(nullptr); }
    CCreatorForTest(const CCreatorForTest&) = delete;
    CCreatorForTest& operator=(const CCreatorForTest&) = delete;
};

bool KeyExists(HKEY root, const wchar_t* key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool HasValue(HKEY root, const wchar_t* key, const std::wstring& name)
{
    return RegGetValueW(root, key, name.c_str(), RRF_RT_ANY | RRF_SUBKEY_WOW6464KEY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

} // namespace

// The run's download folder is recorded where only the administrators and the system write: a
// record in the user's hive would let the user name any folder to the next run's sweep.
TEST(DownloadFolder, TheRunsFolderIsRecordedInTheMachinesHive)
{
    constexpr wchar_t kProduct[] = L"SOFTWARE\\Velmora";
    constexpr wchar_t kRecord[] = L"SOFTWARE\\Velmora\\DownloadFolders";
    const HKEY hives[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
    bool hadProduct[2] = {};
    bool hadRecord[2] = {};
    for (int i = 0; i < 2; ++i) {
        hadProduct[i] = KeyExists(hives[i], kProduct);
        hadRecord[i] = KeyExists(hives[i], kRecord);
    }
    std::wstring folder;
    {
        CPlainPathHold hold;
        folder = PrepareDownloadFolder(hold);
    }
    ASSERT_FALSE(folder.empty());
    const std::wstring name = folder.substr(folder.rfind(L'\\') + 1);
    EXPECT_EQ(folder, GetSpecialFolder(CSIDL_COMMON_APPDATA) + L"\\" + name);
    EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, kRecord, name)) << "not recorded in the machine's hive";
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kRecord, name)) << "recorded in the user's hive";
    // What the row made goes: the folder, its record and the keys that were not there.
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
    for (int i = 0; i < 2; ++i) {
        RegDeleteKeyValueW(hives[i], kRecord, name.c_str());
        if (!hadRecord[i])
            RegDeleteKeyExW(hives[i], kRecord, KEY_WOW64_64KEY, 0);
        if (!hadProduct[i])
            RegDeleteKeyExW(hives[i], kProduct, KEY_WOW64_64KEY, 0);
    }
}

// Wine keeps no descriptor given to a new folder and reads one back from the Unix mode: the one
// given is judged as it is handed over, by the rule Windows' reading back applies. Both kinds of
// folder made for the administrators alone, the download folder and the pin's, are made with it.
TEST(DownloadFolder, FoldersForTheAdministratorsAloneAreMadeWithTheirDescriptor)
{
    int made = 0;
    int adminOnly = 0;
    const CCreatorForTest judge([&](const std::wstring& folder, SECURITY_ATTRIBUTES* attributes) {
        ++made;
        adminOnly += attributes != nullptr && !attributes->bInheritHandle &&
                             ZvTrust::IsAdminOnlyDescriptor(attributes->lpSecurityDescriptor,
                                                            ZvTrust::kProtectedFolderRule)
                         ? 1
                         : 0;
        return CreateDirectoryW(folder.c_str(), attributes) != FALSE;
    });
    CTestFolder root(L"dladmin");
    {
        CPlainPathHold hold;
        EXPECT_FALSE(MakeDownloadFolderIn(root.Path(), hold).empty());
    }
    std::wstring pinFolder;
    const HANDLE held = MakeHeldAdminOnlyFolder(root.Path(), L"VelmoraPin-", &pinFolder);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteHeld(held));
    CloseHandle(held);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(adminOnly, made) << "made with a descriptor that lets others write";
}

// Whatever anyone made under the product's name before, the folder is made beside it and
// nothing is written into it; only a folder that cannot be made at all fails.
TEST(DownloadFolder, AProductFolderAnyoneMadeIsNeitherUsedNorWritten)
{
    CTestFolder open(L"dlopen");
    ASSERT_TRUE(CreateDirectoryW(open.Sub(L"Velmora").c_str(), nullptr));
    ASSERT_TRUE(GrantEveryoneFullControl(open.Sub(L"Velmora")));
    CTestFolder plain(L"dlplain");
    ASSERT_TRUE(CreateDirectoryW(plain.Sub(L"Velmora").c_str(), nullptr));
    CTestFolder file(L"dlfile");
    HANDLE made = CreateFileW(file.Sub(L"Velmora").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    const struct {
        const char* what;
        std::wstring root;
        std::wstring velmora; // what must stay empty
    } cases[] = {
        {"world-writable", open.Path(), open.Sub(L"Velmora")},
        {"plain", plain.Path(), plain.Sub(L"Velmora")},
        {"a file", file.Path(), L""},
        {"a link", LinkTestPath(ZV_TEST_LINKS, L"droot"), LinkTestPath(ZV_TEST_LINKS, L"dreal")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPlainPathHold hold;
        const std::wstring folder = MakeDownloadFolderIn(c.root, hold);
        EXPECT_FALSE(folder.empty());
        if (!c.velmora.empty())
            EXPECT_TRUE(IsEmptyFolder(c.velmora)) << "written into";
        hold.Release();
        RemoveDirectoryW(folder.c_str());
    }

    // A root above the folder that is a link leads the folder with it.
    CPlainPathHold linked;
    const std::wstring below = MakeDownloadFolderIn(LinkTestPath(ZV_TEST_LINKS, L"linked-data"), linked);
    EXPECT_FALSE(below.empty()) << "a link above it";
    linked.Release();
    RemoveDirectoryW(below.c_str());

    CPlainPathHold none;
    EXPECT_EQ(MakeDownloadFolderIn(file.Sub(L"Velmora"), none), L"") << "made in a file";
    EXPECT_EQ(MakeDownloadFolderIn(open.Sub(L"missing"), none), L"") << "made in no folder";
    EXPECT_EQ(MakeDownloadFolderIn(L"", none), L"");
    EXPECT_EQ(MakeDownloadFolderIn(L"\\", none), L"") << "made at the current drive's root";
}

// Only what this program recorded and could have made goes: the name's form, no link,
// administrators only, and only the downloads in it; a folder another run holds is not touched.
TEST(DownloadFolder, EarlierFoldersNothingUsesAreRemoved)
{
    CTestFolder root(L"dlclear");
    CTestRecord record;
    const auto made = [&root, &record] {
        CPlainPathHold hold;
        const std::wstring folder = MakeDownloadFolderIn(root.Path(), hold);
        EXPECT_TRUE(RecordDownloadFolder(record.Get(), folder));
        return folder;
    };
    const auto download = [](const std::wstring& folder, const wchar_t* name = nullptr) {
        const std::wstring file = name ? folder + L"\\" + name : MakeDownloadTarget(folder);
        HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE) << std::string(file.begin(), file.end());
        CloseHandle(handle);
        return file;
    };
    const std::wstring unused = made();
    download(unused);
    const std::wstring empty = made();
    const std::wstring running = made();
    const std::wstring runningFile = download(running);
    const std::wstring runningLeft = download(running);
    const std::wstring notes = made();
    const std::wstring notesFile = download(notes, L"notes.txt");
    CPlainPathHold otherRunsHold;
    const std::wstring otherRun = MakeDownloadFolderIn(root.Path(), otherRunsHold);
    ASSERT_TRUE(RecordDownloadFolder(record.Get(), otherRun));
    const std::wstring otherRunsFile = download(otherRun);
    // The name's form, made by anyone; recorded, as a name a removed folder of ours left free.
    const std::wstring anyones = root.Sub(L"VelmoraSetup-0123456789ABCDEF0123456789ABCDEF");
    ASSERT_TRUE(CreateDirectoryW(anyones.c_str(), nullptr));
    ASSERT_TRUE(GrantEveryoneFullControl(anyones));
    ASSERT_TRUE(RecordDownloadFolder(record.Get(), anyones));
    const std::wstring anyonesFile = download(anyones);
    const std::wstring lower = root.Sub(L"VelmoraSetup-0123456789ABCDEF0123456789ABCDEF0");
    ASSERT_TRUE(CreateDirectoryW(lower.c_str(), nullptr));
    EXPECT_FALSE(RecordDownloadFolder(record.Get(), lower)) << "not the name's form";
    // Ours, but never recorded: not looked for.
    const std::wstring unrecorded = [&root] {
        CPlainPathHold hold;
        return MakeDownloadFolderIn(root.Path(), hold);
    }();

    HANDLE held = CreateFileW(runningFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const DownloadSweep sweep = RemoveUnusedDownloadFolders(root.Path(), record.Get());
    EXPECT_EQ(sweep.examined, 6u);
    EXPECT_EQ(sweep.removed, 2u);
    EXPECT_FALSE(FolderExists(unused));
    EXPECT_FALSE(FolderExists(empty));
    EXPECT_TRUE(FolderExists(running));
    EXPECT_NE(GetFileAttributesW(runningFile.c_str()), INVALID_FILE_ATTRIBUTES) << "a running setup's file";
    EXPECT_EQ(GetFileAttributesW(runningLeft.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(notesFile.c_str()), INVALID_FILE_ATTRIBUTES) << "not a download";
    EXPECT_NE(GetFileAttributesW(otherRunsFile.c_str()), INVALID_FILE_ATTRIBUTES) << "another run's";
    EXPECT_NE(GetFileAttributesW(anyonesFile.c_str()), INVALID_FILE_ATTRIBUTES) << "in a folder anyone made";
    EXPECT_TRUE(FolderExists(lower)) << "not the name's form";
    EXPECT_TRUE(FolderExists(unrecorded));
    // Kept while in use; forgotten when gone or never to be removed.
    EXPECT_TRUE(record.Holds(running));
    EXPECT_TRUE(record.Holds(otherRun));
    for (const std::wstring& forgotten : {unused, empty, notes, anyones})
        EXPECT_FALSE(record.Holds(forgotten)) << std::string(forgotten.begin(), forgotten.end());
    CloseHandle(held);

    // A link of the name's form: neither it nor what it leads to is emptied.
    const std::wstring reached = LinkTestPath(ZV_TEST_LINKS, L"cleanreal");
    const std::wstring inReached = download(reached, L"0123456789ABCDEF0123456789ABCDEF.exe");
    CTestRecord linkRecord;
    ASSERT_TRUE(RecordDownloadFolder(linkRecord.Get(), L"VelmoraSetup-00000000000000000000000000000000"));
    EXPECT_EQ(RemoveUnusedDownloadFolders(LinkTestPath(ZV_TEST_LINKS, L"cleanroot"), linkRecord.Get()).removed, 0u);
    EXPECT_NE(GetFileAttributesW(inReached.c_str()), INVALID_FILE_ATTRIBUTES) << "deleted through the link";
    EXPECT_TRUE(FolderExists(LinkTestPath(ZV_TEST_LINKS, L"cleanroot\\VelmoraSetup-00000000000000000000000000000000")));
    DeleteFileW(inReached.c_str());

    EXPECT_TRUE(IsDownloadFolderName(L"VelmoraSetup-0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_FALSE(IsDownloadFolderName(L"VelmoraSetup-0123456789ABCDEF0123456789ABCDE"));
    EXPECT_FALSE(IsDownloadFolderName(L"Velmora"));
    EXPECT_FALSE(IsDownloadFolderName(L"velmorasetup-0123456789ABCDEF0123456789ABCDEF"));
}

// Every folder of the name's form used to be opened and judged on the window's thread: 20,000
// made by a user cost 20 s at each request, and stayed. Only recorded folders are opened now,
// so the preparation opens as much with them as without. The 20,000 (everyone may write them)
// are made by the build.
TEST(DownloadFolder, OthersFoldersInTheRootCostThePreparationNothing)
{
    CTestFolder none(L"dlnone");
    const struct {
        unsigned foreign;
        std::wstring root;
    } cases[] = {{0, none.Path()}, {20000, LinkTestPath(ZV_TEST_MANY_FOLDERS, L"")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.foreign);
        ASSERT_EQ(FolderExists(c.root + L"\\" + FolderNameFor(c.foreign - 1)), c.foreign != 0);
        CTestRecord record;
        std::wstring earlier;
        {
            CPlainPathHold hold;
            earlier = PrepareDownloadFolderIn(c.root, record.Get(), hold);
        }
        ASSERT_FALSE(earlier.empty());
        const std::wstring file = MakeDownloadTarget(earlier);
        std::ofstream(file.c_str()) << "MZ";

        CPlainPathHold hold;
        DownloadSweep sweep;
        const std::wstring folder = PrepareDownloadFolderIn(c.root, record.Get(), hold, &sweep);
        EXPECT_FALSE(folder.empty());
        EXPECT_TRUE(record.Holds(folder));
        EXPECT_EQ(sweep.examined, 1u) << "folders opened";
        EXPECT_EQ(sweep.removed, 1u);
        EXPECT_FALSE(FolderExists(earlier)) << "an earlier run's folder stays";
        if (c.foreign != 0)
            EXPECT_TRUE(FolderExists(c.root + L"\\" + FolderNameFor(0)));
        hold.Release();
        RemoveDirectoryW(folder.c_str());
        DeleteFileW(file.c_str());
        RemoveDirectoryW(earlier.c_str());
    }
}

// The sweep checked a folder, let it go, and deleted by name: what took the name meanwhile was
// emptied and deleted. A swap at that moment now fails, or leaves what was swapped in whole.
TEST(DownloadFolder, AFolderSwappedAfterItsCheckIsNotTheOneEmptied)
{
    CTestFolder root(L"dlswap");
    CTestRecord record;
    std::wstring checked;
    {
        CPlainPathHold hold;
        checked = MakeDownloadFolderIn(root.Path(), hold);
    }
    ASSERT_TRUE(RecordDownloadFolder(record.Get(), checked));
    const std::wstring name = L"0123456789ABCDEF0123456789ABCDEF.exe";
    std::ofstream((checked + L"\\" + name).c_str()) << "MZ";
    const std::wstring aside = root.Sub(L"aside");
    int calls = 0;
    bool swapped = false;
    const DownloadSweep sweep = RemoveUnusedDownloadFolders(root.Path(), record.Get(), [&](const std::wstring& path) {
        ++calls;
        swapped = MoveFileExW(path.c_str(), aside.c_str(), 0) && CreateDirectoryW(path.c_str(), nullptr);
        if (swapped)
            std::ofstream((path + L"\\" + name).c_str()) << "someone's";
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sweep.examined, 1u);
    if (swapped) {
        EXPECT_NE(GetFileAttributesW((checked + L"\\" + name).c_str()), INVALID_FILE_ATTRIBUTES)
            << "what took the name was emptied";
        EXPECT_TRUE(FolderExists(checked));
    } else {
        EXPECT_FALSE(FolderExists(checked)) << "the folder checked stays";
    }
}

TEST(DownloadFolder, RemovesTheDownloadsNothingUses)
{
    CTestFolder folder(L"dlclean");
    const std::wstring unused = MakeDownloadTarget(folder.Path());
    const std::wstring inUse = MakeDownloadTarget(folder.Path());
    const std::wstring notOurs = folder.Sub(L"readme.exe");
    for (const std::wstring& file : {unused, inUse, notOurs}) {
        HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
    }
    HANDLE held = CreateFileW(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RemoveUnusedDownloads(folder.Path());
    EXPECT_EQ(GetFileAttributesW(unused.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(inUse.c_str()), INVALID_FILE_ATTRIBUTES) << "one in use is kept";
    EXPECT_NE(GetFileAttributesW(notOurs.c_str()), INVALID_FILE_ATTRIBUTES) << "not a download's name";
    CloseHandle(held);
    RemoveUnusedDownloads(folder.Path());
    EXPECT_EQ(GetFileAttributesW(inUse.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(IsDownloadName(L"0123456789ABCDEF0123456789ABCDEF.exe"));
    EXPECT_FALSE(IsDownloadName(L"0123456789abcdef0123456789ABCDEF.exe"));
    EXPECT_FALSE(IsDownloadName(L"0123456789ABCDEF0123456789ABCDE.exe"));
    EXPECT_FALSE(IsDownloadName(L"0123456789ABCDEF0123456789ABCDEF.dll"));
}
