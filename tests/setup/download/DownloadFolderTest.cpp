// The folder the full setup is downloaded into: made for the system and the administrators alone,
// recorded in the machine's hive, and the earlier runs' folders swept through checked handles.
#include "TestFolder.h"
#include "download/DownloadFolder.h"
#include "userfiles/DataFolder.h"
#include "userfiles/PlainPath.h"
#include "util/ShellFunctions.h"

#include "AdminFolderRule.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <fstream>
#include <utility>
#include <vector>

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
