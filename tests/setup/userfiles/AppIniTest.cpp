#include "TestFolder.h"
#include "UserFilesTestSupport.h"
#include "userfiles/AppIni.h"
#include "userfiles/PlainPath.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

std::wstring ReadRaw(const std::wstring& file, const wchar_t* key)
{
    wchar_t value[260] = {};
    GetPrivateProfileStringW(L"Install", key, L"<none>", value, 260, file.c_str());
    return value;
}

void WriteRaw(const std::wstring& file, const wchar_t* key, const wchar_t* value)
{
    WritePrivateProfileStringW(L"Install", key, value, file.c_str());
}

constexpr char kOtherFile[] = "[Install]\r\nactive=1\r\nchannel=error\r\n";

} // namespace

TEST(AppIni, NamesAppIniInTheDataFolder)
{
    EXPECT_EQ(CAppIni(L"C:\\data").GetPath(), L"C:\\data\\APP.ini");
    EXPECT_EQ(CAppIni(L"").GetPath(), L"");
}

TEST(AppIni, FirstInstallRequestWritesChannelAndActive)
{
    CTestFolder data(L"ini-new");
    const CAppIni ini(data.Path());
    EXPECT_TRUE(ini.PrepareInstall());
    EXPECT_EQ(ReadRaw(ini.GetPath(), L"channel"), L"darozeved");
    EXPECT_EQ(ReadRaw(ini.GetPath(), L"active"), L"0");
    EXPECT_FALSE(ini.IsSetupActive());
}

TEST(AppIni, AProductChannelIsKeptAndActiveIsReset)
{
    CTestFolder data(L"ini-kept");
    const CAppIni ini(data.Path());
    WriteRaw(ini.GetPath(), L"channel", L"store42");
    WriteRaw(ini.GetPath(), L"active", L"1");
    EXPECT_TRUE(ini.IsSetupActive());
    EXPECT_TRUE(ini.PrepareInstall());
    EXPECT_EQ(ReadRaw(ini.GetPath(), L"channel"), L"store42");
    EXPECT_EQ(ReadRaw(ini.GetPath(), L"active"), L"0");
}

TEST(AppIni, ChannelReadingErrorIsReplaced)
{
    CTestFolder data(L"ini-error");
    const CAppIni ini(data.Path());
    WriteRaw(ini.GetPath(), L"channel", L"error");
    EXPECT_TRUE(ini.PrepareInstall());
    EXPECT_EQ(ReadRaw(ini.GetPath(), L"channel"), L"darozeved");
}

TEST(AppIni, OnlyOneMeansActive)
{
    CTestFolder data(L"ini-active");
    const CAppIni ini(data.Path());
    EXPECT_EQ(ini.ReadInstallValue(L"active"), L"error");
    EXPECT_FALSE(ini.IsSetupActive());
    const wchar_t* notActive[] = {L"0", L"2", L"11", L"yes", L""};
    for (const wchar_t* value : notActive) {
        WriteRaw(ini.GetPath(), L"active", value);
        EXPECT_FALSE(ini.IsSetupActive()) << value;
    }
    WriteRaw(ini.GetPath(), L"active", L"1");
    EXPECT_TRUE(ini.IsSetupActive());
}

TEST(AppIni, NoDataFolderFailsQuietly)
{
    const CAppIni ini(L"");
    EXPECT_FALSE(ini.PrepareInstall());
    EXPECT_FALSE(ini.IsSetupActive());
    EXPECT_FALSE(ini.WriteInstallValue(L"active", L"0"));
}

// The program runs as administrator, the data folder is the user's: a second name for another
// file would carry its writes there.
TEST(AppIni, AHardLinkToAnotherFileIsNeitherWrittenNorRead)
{
    CTestFolder data(L"ini-hardlink");
    CTestFolder elsewhere(L"ini-elsewhere");
    const std::wstring other = elsewhere.Sub(L"system.ini");
    WriteBytes(other, kOtherFile);
    const CAppIni ini(data.Path());
    ASSERT_TRUE(CreateHardLinkW(ini.GetPath().c_str(), other.c_str(), nullptr));
    EXPECT_FALSE(ini.PrepareInstall());
    EXPECT_FALSE(ini.WriteInstallValue(L"active", L"0"));
    EXPECT_FALSE(ini.IsSetupActive()) << "read through the link";
    EXPECT_EQ(ReadBytes(other), kOtherFile);
}

namespace {

bool IsAppIni(POBJECT_ATTRIBUTES attributes)
{
    const std::wstring name(attributes->ObjectName->Buffer, attributes->ObjectName->Length / sizeof(wchar_t));
    return _wcsicmp(name.c_str(), L"APP.ini") == 0;
}

// A link planted at APP.ini's name just after each look finds nothing there: the make that
// follows is all that stands between it and its target. (Wine reports a link that leads nowhere
// as no such file, which the hold refuses before any make.)
NTSTATUS NTAPI PlantedAfterEachLook(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                    PIO_STATUS_BLOCK status, PLARGE_INTEGER size, ULONG fileAttributes, ULONG share,
                                    ULONG disposition, ULONG options, PVOID ea, ULONG eaSize)
{
    constexpr ULONG kFileOpen = 1;
    if (disposition == kFileOpen && IsAppIni(attributes))
        return static_cast<NTSTATUS>(0xC0000034); // not found
    return SystemFolderOpen()(handle, access, attributes, status, size, fileAttributes, share, disposition, options,
                              ea, eaSize);
}

} // namespace

// Unix links made by the build stand in for junctions and symbolic links.
TEST(AppIni, ALinkedDataFolderOrAppIniIsNeitherWrittenNorRead)
{
    const struct {
        const char* name;
        std::wstring dataFolder; // as the program sees it
        std::wstring reached;    // the file a write through the link would change
        bool dangling = false;   // reached is missing: the link leads nowhere yet
    } cases[] = {
        {"data folder a link", LinkTestPath(ZV_TEST_LINKS, L"linked-data"), LinkTestPath(ZV_TEST_LINKS, L"real\\APP.ini")},
        {"APP.ini a link", LinkTestPath(ZV_TEST_LINKS, L"inidata"), LinkTestPath(ZV_TEST_LINKS, L"real\\target.ini")},
        {"data folder a link to one of the same name elsewhere", LinkTestPath(ZV_TEST_LINKS, L"samename\\Velmora"),
         LinkTestPath(ZV_TEST_LINKS, L"elsewhere\\Velmora\\APP.ini")},
        {"APP.ini a link to one of the same name elsewhere", LinkTestPath(ZV_TEST_LINKS, L"samename\\data"),
         LinkTestPath(ZV_TEST_LINKS, L"elsewhere\\Velmora\\APP.ini")},
        {"APP.ini a link to another file beside it", LinkTestPath(ZV_TEST_LINKS, L"samedir"),
         LinkTestPath(ZV_TEST_LINKS, L"samedir\\other.ini")},
        {"data folder a link to another folder beside it", LinkTestPath(ZV_TEST_LINKS, L"samedir\\Velmora"),
         LinkTestPath(ZV_TEST_LINKS, L"samedir\\Other\\APP.ini")},
        // Making the missing file by the name would make the link's target.
        {"APP.ini a link to nothing yet", LinkTestPath(ZV_TEST_LINKS, L"dangling"),
         LinkTestPath(ZV_TEST_LINKS, L"dangling-target.ini"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dangling) {
            DeleteFileW(c.reached.c_str());
            ASSERT_EQ(ReadBytes(c.reached), "<none>") << "left by an earlier run";
        } else {
            WriteBytes(c.reached, kOtherFile);
        }
        const CFolderOpenStandIn planted(c.dangling ? PlantedAfterEachLook : nullptr);
        const CAppIni ini(c.dataFolder);
        EXPECT_FALSE(ini.PrepareInstall());
        EXPECT_FALSE(ini.WriteInstallValue(L"channel", L"darozeved"));
        EXPECT_FALSE(ini.IsSetupActive()) << "read through the link";
        EXPECT_EQ(ReadBytes(c.reached), c.dangling ? "<none>" : kOtherFile);
    }
}

// --- the file as the profile functions read and write it ---

namespace {

const wchar_t* const kKeys[] = {L"channel", L"active", L"other"};

std::wstring ReadSection(const std::wstring& file, const wchar_t* key)
{
    wchar_t value[260] = {};
    GetPrivateProfileStringW(L"Install", key, L"error", value, 260, file.c_str());
    return value;
}

std::string Shown(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

// Each file through both sides: what ours reads the profile functions read, and a value written
// by either reads back alike through both; the rest of the file is kept.
TEST(AppIni, ReadsAndWritesAsTheProfileFunctionsDo)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"CRLF", "[Install]\r\nchannel=store42\r\nactive=1\r\n"},
        {"LF", "[Install]\nchannel=store42\nactive=1\n"},
        {"no line break at the end", "[Install]\r\nactive=1"},
        {"UTF-16 with a mark", std::string("\xFF\xFE[\0I\0n\0s\0t\0a\0l\0l\0]\0\r\0\n\0a\0c\0t\0i\0v\0e\0=\0\x31\0\r\0\n\0", 40)},
        {"duplicate sections", "[Install]\r\nchannel=first\r\n[Other]\r\nactive=2\r\n[Install]\r\nactive=1\r\nchannel=second\r\n"},
        {"duplicate keys", "[Install]\r\nactive=1\r\nactive=0\r\n"},
        {"key and section in other case", "[INSTALL]\r\nACTIVE=1\r\nChannel=store42\r\n"},
        {"blanks around", "  [ Install ]  \r\n\t active \t=\t 1 \t\r\nchannel = \"quoted\" \r\n"},
        {"entry without a value", "[Install]\r\nactive\r\nchannel=x\r\n"},
        {"another section only", "[Other]\r\nactive=1\r\n"},
        {"section then another", "[Install]\r\nchannel=x\r\n\r\n[Other]\r\nactive=1\r\n"},
        {"entries before any section", "active=1\r\n[Install]\r\nchannel=x\r\n"},
        {"code-page text", "[Install]\r\nchannel=caf\xE9\r\n"},
        // As the application writes it: UTF-8 without a mark, lines of odd and even length.
        {"UTF-8 lines, CRLF", "[Install]\r\nexepath=D:\\Velmora \xE8\xBD\xAF\xE4\xBB\xB6\xE5\x8C\x85\r\n"
                              "name=\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0\r\nactive=1\r\nchannel=\xE8\xBD\xAF\xE4\xBB\xB6\r\n"},
        {"UTF-8 last line of odd length, LF", "[Install]\nchannel=x\nexepath=D:\\Velmora \xE8\xBD\xAF\xE4\xBB\xB6\xE5\x8C\x85\n"},
        {"UTF-8 last line of odd length, no line break", "[Install]\r\nname=\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0"},
        {"UTF-8 in another section, LF", "[user]\nname=\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0\n"},
        {"mixed line ends", "[Install]\r\nchannel=x\nactive=1\rother=2\r\n"},
        {"a byte no encoding holds", "[Install]\r\nbad=\xFF\xC0\x80\r\nactive=1\r\n"},
    };
    CTestFolder data(L"ini-oracle");
    const CAppIni ini(data.Path());
    const std::wstring reference = data.Sub(L"reference.ini");
    for (const auto& c : cases) {
        for (const wchar_t* written : kKeys) {
            SCOPED_TRACE(std::string(c.what) + ", writing " + Shown(written));
            WriteBytes(ini.GetPath(), c.bytes);
            WriteBytes(reference, c.bytes);
            for (const wchar_t* key : kKeys)
                EXPECT_EQ(ini.ReadInstallValue(key), ReadSection(reference, key)) << "read " << Shown(key);
            ASSERT_TRUE(ini.WriteInstallValue(written, L"v\x00e9w"));
            ASSERT_TRUE(WritePrivateProfileStringW(L"Install", written, L"v\x00e9w", reference.c_str()));
            for (const wchar_t* key : kKeys) {
                EXPECT_EQ(ReadSection(ini.GetPath(), key), ReadSection(reference, key)) << "after ours, " << Shown(key);
                EXPECT_EQ(ini.ReadInstallValue(key), ReadSection(reference, key)) << "after theirs, " << Shown(key);
            }
        }
    }
    // Text the code page cannot hold: the file becomes UTF-16 with a mark, read alike.
    WriteBytes(ini.GetPath(), "[Install]\r\nchannel=x\r\n");
    ASSERT_TRUE(ini.WriteInstallValue(L"active", L"\x4E2D\x6587"));
    EXPECT_EQ(ReadSection(ini.GetPath(), L"active"), L"\x4E2D\x6587");
    EXPECT_EQ(ReadSection(ini.GetPath(), L"channel"), L"x");
}

// The rows above run under the code page the run asked for (936 for a Chinese system).
TEST(AppIni, RunsUnderTheCodePageAsked)
{
    wchar_t asked[16] = {};
    if (GetEnvironmentVariableW(L"ZV_EXPECT_CODE_PAGE", asked, 16) == 0)
        GTEST_SKIP() << "the system's code page, " << GetACP();
    EXPECT_EQ(std::to_wstring(GetACP()), asked);
}

// A file nobody's setup writes: read as missing, never rewritten, read no further than the bound.
TEST(AppIni, AFileOverOneMebibyteIsNeitherReadNorWritten)
{
    CTestFolder data(L"ini-huge");
    const CAppIni ini(data.Path());
    std::string huge = "[Install]\r\nactive=1\r\n";
    huge += "; " + std::string((1 << 20) - huge.size() - 2, 'x');
    WriteBytes(ini.GetPath(), huge);
    EXPECT_TRUE(ini.IsSetupActive()) << "at the bound";
    WriteBytes(ini.GetPath(), huge + "x");
    EXPECT_FALSE(ini.IsSetupActive());
    EXPECT_FALSE(ini.WriteInstallValue(L"active", L"0"));
    EXPECT_FALSE(ini.PrepareInstall());
    EXPECT_EQ(ReadBytes(ini.GetPath()).size(), huge.size() + 1);
    // At the bound a write may change a value in place, but not grow the file past what is read
    // back: the poll would never see the full setup's "1".
    WriteBytes(ini.GetPath(), huge);
    EXPECT_TRUE(ini.WriteInstallValue(L"active", L"0"));
    EXPECT_FALSE(ini.WriteInstallValue(L"active", L"00"));
    EXPECT_FALSE(ini.PrepareInstall()) << "adds a channel";
    std::string inPlace = huge;
    inPlace[inPlace.find("active=1") + 7] = '0';
    const std::string after = ReadBytes(ini.GetPath());
    EXPECT_TRUE(after == inPlace) << after.size() << " bytes, not the value changed in place";
}

// APP.ini is made and written only as the signed-in user: not at all without the user's token,
// and with a token good for identification only (an elevated process's linked token) only where
// the user's rights on the folder, or on the file itself, allow it.
TEST(AppIni, AMissingFileIsMadeOnlyAsTheSignedInUser)
{
    CTestFolder data(L"ini-asuser");
    const UserTokenSource none = NoToken;
    const UserTokenSource identification = IdentificationToken;
    const CAppIni refused(data.Path(), none);
    EXPECT_FALSE(refused.PrepareInstall());
    EXPECT_EQ(ReadBytes(refused.GetPath()), "<none>") << "made without the user's token";
    bool asked = false;
    const UserTokenSource processIsUser = [&asked](HANDLE* token) {
        asked = true;
        *token = nullptr;
        return true;
    };
    EXPECT_TRUE(CAppIni(data.Path(), processIsUser).PrepareInstall());
    EXPECT_TRUE(asked);
    const std::string prepared = ReadBytes(refused.GetPath());
    EXPECT_FALSE(refused.PrepareInstall()) << "an existing file written without the user's token";
    EXPECT_FALSE(refused.WriteInstallValue(L"active", L"1"));
    EXPECT_EQ(ReadBytes(refused.GetPath()), prepared);
    const CAppIni checked(data.Path(), identification);
    EXPECT_TRUE(checked.WriteInstallValue(L"active", L"1")) << "a file the user may write";
    EXPECT_TRUE(checked.IsSetupActive());

    // A folder and a file the user may only read, as in another account's folder.
    ASSERT_TRUE(CreateDirectoryW(data.Sub(L"other").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(data.Sub(L"other\\Velmora").c_str(), nullptr));
    const std::wstring file = data.Sub(L"other\\Velmora\\APP.ini");
    const std::string theirs = "[Install]\r\nchannel=theirs\r\nactive=1\r\n";
    WriteBytes(file, theirs);
    const CAppIni elsewhere(data.Sub(L"other\\Velmora"), identification);
    {
        const CSystemFolderRights readOnly(file);
        ASSERT_TRUE(readOnly.IsSet());
        ASSERT_TRUE(AdministratorCanWrite(file));
        EXPECT_FALSE(elsewhere.PrepareInstall());
        EXPECT_FALSE(elsewhere.WriteInstallValue(L"active", L"0"));
        EXPECT_TRUE(elsewhere.IsSetupActive()) << "still read";
    }
    EXPECT_EQ(ReadBytes(file), theirs);
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    {
        const CSystemFolderRights readOnly(data.Sub(L"other\\Velmora"));
        ASSERT_TRUE(readOnly.IsSet());
        ASSERT_TRUE(AdministratorCanWrite(data.Sub(L"other\\Velmora\\probe.ini")));
        ASSERT_TRUE(DeleteFileW(data.Sub(L"other\\Velmora\\probe.ini").c_str()));
        EXPECT_FALSE(elsewhere.PrepareInstall());
    }
    EXPECT_EQ(ReadBytes(file), "<none>") << "made where the user may not";
}

// The values come from the bytes read through the handle held, never from the name again: a
// folder above re-pointed once the file is held leads the name to another APP.ini.
TEST(AppIni, IsReadAndWrittenThroughTheHeldFileOnly)
{
    const std::string flip = std::string(ZV_TEST_LINKS) + "/flip";
    const std::wstring flipPath = LinkTestPath(ZV_TEST_LINKS, L"flip");
    ASSERT_EQ(RunUnixCommand("cd '" + flip + "' && ln -sfn plain above && readlink above"), "plain");
    const std::wstring victim = LinkTestPath(ZV_TEST_LINKS, L"victim.ini");
    const std::string victimText = "[Install]\r\nchannel=victim\r\nactive=1\r\n";
    WriteBytes(victim, victimText);
    WriteBytes(flipPath + L"\\plain\\Velmora\\APP.ini", "[Install]\r\nchannel=plain\r\nactive=0\r\n");
    int held = 0;
    const CAppIni ini(flipPath + L"\\above\\Velmora", GetSignedInUserToken, [&] {
        ++held;
        EXPECT_EQ(RunUnixCommand("cd '" + flip + "' && ln -sfn evil above.new && mv -T above.new above && readlink above"),
                  "evil");
    });
    const auto back = [&] { ASSERT_EQ(RunUnixCommand("cd '" + flip + "' && ln -sfn plain above.new && mv -T above.new above && readlink above"), "plain"); };
    EXPECT_EQ(ini.ReadInstallValue(L"channel"), L"plain");
    back();
    EXPECT_FALSE(ini.IsSetupActive());
    back();
    EXPECT_TRUE(ini.WriteInstallValue(L"active", L"5"));
    back();
    EXPECT_EQ(held, 3);
    EXPECT_EQ(ReadBytes(victim), victimText);
    EXPECT_EQ(ReadRaw(flipPath + L"\\plain\\Velmora\\APP.ini", L"active"), L"5");
}

namespace {

// Windows' answer for a name that is a symbolic link, which Wine cannot give: an open that does
// not ask for the link itself follows it to its target.
int g_followed = 0;
std::wstring g_linkTarget;

NTSTATUS NTAPI OpenWithALinkAtAppIni(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                     PIO_STATUS_BLOCK status, PLARGE_INTEGER size, ULONG fileAttributes, ULONG share,
                                     ULONG disposition, ULONG options, PVOID ea, ULONG eaSize)
{
    constexpr ULONG kOpenReparsePoint = 0x00200000;
    if (IsAppIni(attributes) && !(options & kOpenReparsePoint)) {
        ++g_followed;
        UNICODE_STRING target = {};
        target.Buffer = g_linkTarget.data();
        target.Length = static_cast<USHORT>(g_linkTarget.size() * sizeof(wchar_t));
        target.MaximumLength = target.Length;
        OBJECT_ATTRIBUTES followed = {};
        InitializeObjectAttributes(&followed, &target, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
        return SystemFolderOpen()(handle, access, &followed, status, size, fileAttributes, share, disposition, options,
                                  ea, eaSize);
    }
    return SystemFolderOpen()(handle, access, attributes, status, size, fileAttributes, share, disposition, options,
                              ea, eaSize);
}

} // namespace

// A link at APP.ini's name is never followed, not even to be looked at: the open of the name
// asks for the link itself (Windows would reach a share on another machine through it, as this
// administrator).
TEST(AppIni, ALinkAtTheNameIsNeverFollowed)
{
    CTestFolder data(L"ini-reparse");
    const std::wstring victim = data.Sub(L"victim.ini");
    WriteBytes(victim, kOtherFile);
    WriteBytes(data.Sub(L"APP.ini"), "[Install]\r\nchannel=x\r\n");
    g_linkTarget = L"\\??\\" + victim;
    g_followed = 0;
    std::wstring read;
    bool prepared = false;
    {
        const CFolderOpenStandIn linked(OpenWithALinkAtAppIni);
        const CAppIni ini(data.Path());
        read = ini.ReadInstallValue(L"active");
        prepared = ini.PrepareInstall();
    }
    EXPECT_EQ(g_followed, 0) << "read " << Shown(read) << ", prepared " << prepared;
    EXPECT_EQ(ReadBytes(victim), kOtherFile);
}

// Re-points the link flip/above between flip/plain and flip/evil until the file stop appears,
// then leaves it at plain and writes the number of rounds to done.
bool StartFlipper(const std::string& flip)
{
    return StartUnixCommand("cd '" + flip + "' && n=0; while [ ! -e stop ]; do ln -sfn evil above.new && "
                            "mv -T above.new above && ln -sfn plain above.new && mv -T above.new above; "
                            "n=$((n+1)); done; echo $n > done.tmp && mv done.tmp done");
}

// A folder above the data folder re-pointed, as the user re-points a junction, between a plain
// data folder and one whose APP.ini links to a victim: every write lands in the plain file or
// nowhere.
TEST(AppIni, AFolderAboveRepointedUnderTheWritesNeverLeadsThemElsewhere)
{
    const std::wstring flip = LinkTestPath(ZV_TEST_LINKS, L"flip");
    DeleteFileW((flip + L"\\stop").c_str());
    DeleteFileW((flip + L"\\done").c_str());
    const std::wstring victim = LinkTestPath(ZV_TEST_LINKS, L"victim.ini");
    const std::string victimText = "[Install]\r\nchannel=victim\r\nactive=7\r\n";
    WriteBytes(victim, victimText);
    WriteBytes(flip + L"\\plain\\Velmora\\APP.ini", "[Install]\r\nchannel=plain\r\n");
    ASSERT_EQ(ReadBytes(flip + L"\\evil\\Velmora\\APP.ini"), victimText) << "the link to the victim";
    ASSERT_TRUE(StartFlipper(std::string(ZV_TEST_LINKS) + "/flip"));

    const CAppIni ini(flip + L"\\above\\Velmora");
    int done = 0;
    for (int i = 0; i < 2000; ++i)
        done += ini.WriteInstallValue(L"active", std::to_wstring(i)) ? 1 : 0;
    WriteBytes(flip + L"\\stop", "");
    // A hang guard only: the flipper ends within one round once it sees the file.
    std::string flips = "<none>";
    for (int wait = 0; wait < 600 && flips == "<none>"; ++wait) {
        Sleep(100);
        flips = ReadBytes(flip + L"\\done");
    }
    std::cout << "[ flip ] " << done << " of 2000 writes done, flips " << flips << std::endl;
    EXPECT_NE(flips, "<none>") << "the flipper did not end";
    EXPECT_NE(flips, "0\n") << "never flipped";
    EXPECT_EQ(ReadBytes(victim), victimText) << done << " writes done";
    EXPECT_EQ(ReadRaw(flip + L"\\plain\\Velmora\\APP.ini", L"channel"), L"plain");
    DeleteFileW((flip + L"\\stop").c_str());
}
