/*
 * Tests CAppIni, which keeps the Install section of APP.ini in a data folder. PrepareInstall sets
 * active to 0 and gives a default channel when the channel is missing or reads as error.
 * IsSetupActive is true only for the exact value 1, and ReadInstallValue and WriteInstallValue
 * must agree with the Windows profile functions on every form of the file. The helpers read and
 * write the file either through the profile functions or as raw bytes, apart from CAppIni, so each
 * check sees the file itself. Most tests use a fresh CTestFolder; the link tests use a tree of
 * Unix links that the build prepares under ZV_TEST_LINKS, and they must leave its target files
 * unchanged. Each refused case (a link, an empty folder, a file over 1 MiB, or a missing file
 * without the user's token) returns false and writes nothing.
 */
#include "AppIni.h"
#include "TestFolder.h"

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

// The whole file, or "<none>" when it cannot be read.
std::string ReadBytes(const std::wstring& file)
{
    // Shares both reading and writing, so the file opens even while another handle holds it for
    // writing; the string is sized by GetFileSize and trimmed to what ReadFile actually returned.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return "<none>";
    std::string bytes(GetFileSize(handle, nullptr), '\0');
    DWORD read = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(handle);
    bytes.resize(read);
    return bytes;
}

void WriteBytes(const std::wstring& file, const std::string& bytes)
{
    // CREATE_ALWAYS replaces any earlier content, so each case starts from exactly these bytes; a
    // failed ASSERT returns only from this helper, and the calling test goes on.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
}

// Any read of this file makes IsSetupActive true, so a false result shows a link was not followed
// for reading; comparing the bytes afterwards shows nothing was written through it.
constexpr char kOtherFile[] = "[Install]\r\nactive=1\r\nchannel=error\r\n";

} // namespace

TEST(AppIni, NamesAppIniInTheDataFolder)
{
    // An empty data folder gives an empty path rather than "\APP.ini", which would name a file at
    // the root of the current drive.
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
    // Written before PrepareInstall, so the file already exists with a channel of its own that
    // must survive.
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
    // "error" is what ReadInstallValue gives for a missing key, as the next test shows, so a
    // stored "error" is treated as missing and replaced by the default channel.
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
    // Only the exact text 1 counts: 0, 2, 11, yes and an empty value all read as not active.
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
    // APP.ini becomes a second name for system.ini in another folder; every call refuses, and the
    // other file keeps its bytes.
    ASSERT_TRUE(CreateHardLinkW(ini.GetPath().c_str(), other.c_str(), nullptr));
    EXPECT_FALSE(ini.PrepareInstall());
    EXPECT_FALSE(ini.WriteInstallValue(L"active", L"0"));
    EXPECT_FALSE(ini.IsSetupActive()) << "read through the link";
    EXPECT_EQ(ReadBytes(other), kOtherFile);
}

// Unix links made by the build stand in for junctions and symbolic links.
TEST(AppIni, ALinkedDataFolderOrAppIniIsNeitherWrittenNorRead)
{
    // Each case pairs the path the program is given with the real file that a followed link would
    // change.
    const struct {
        const char* name;
        std::wstring dataFolder; // as the program sees it
        std::wstring reached;    // the file a write through the link would change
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the reached file each round, so a read through the link would show active and any
        // write would change the bytes compared below.
        WriteBytes(c.reached, kOtherFile);
        const CAppIni ini(c.dataFolder);
        EXPECT_FALSE(ini.PrepareInstall());
        EXPECT_FALSE(ini.WriteInstallValue(L"channel", L"darozeved"));
        EXPECT_FALSE(ini.IsSetupActive()) << "read through the link";
        EXPECT_EQ(ReadBytes(c.reached), kOtherFile);
    }
}

// --- the file as the profile functions read and write it ---

namespace {

// Writing one of these keys in turn checks that the other two stay as the profile functions would
// leave them.
const wchar_t* const kKeys[] = {L"channel", L"active", L"other"};

std::wstring ReadSection(const std::wstring& file, const wchar_t* key)
{
    wchar_t value[260] = {};
    // Defaults to "error", the value ReadInstallValue gives for a missing key, so a missing key
    // compares equal on both sides.
    GetPrivateProfileStringW(L"Install", key, L"error", value, 260, file.c_str());
    return value;
}

// Narrows each character to one byte for messages, which holds only for the ASCII key names it is
// given.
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
    };
    CTestFolder data(L"ini-oracle");
    const CAppIni ini(data.Path());
    const std::wstring reference = data.Sub(L"reference.ini");
    // 14 file forms times 3 written keys make 42 rounds; both files are reset to the same bytes at
    // the start of each round, so one round's write never reaches the next.
    for (const auto& c : cases) {
        for (const wchar_t* written : kKeys) {
            SCOPED_TRACE(std::string(c.what) + ", writing " + Shown(written));
            WriteBytes(ini.GetPath(), c.bytes);
            WriteBytes(reference, c.bytes);
            for (const wchar_t* key : kKeys)
                EXPECT_EQ(ini.ReadInstallValue(key), ReadSection(reference, key)) << "read " << Shown(key);
            // The same value goes in through CAppIni on one file and through
            // WritePrivateProfileStringW on the other; then the profile functions must read both
            // files alike, and CAppIni must read its own file as they read theirs.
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

// A file nobody's setup writes: read as missing, never rewritten, read no further than the bound.
TEST(AppIni, AFileOverOneMebibyteIsNeitherReadNorWritten)
{
    CTestFolder data(L"ini-huge");
    const CAppIni ini(data.Path());
    std::string huge = "[Install]\r\nactive=1\r\n";
    // Pads to exactly 1 << 20 bytes: the two lines take 21 bytes, then "; " and 1048576 - 21 - 2 =
    // 1048553 x's form one comment line.
    huge += "; " + std::string((1 << 20) - huge.size() - 2, 'x');
    WriteBytes(ini.GetPath(), huge);
    EXPECT_TRUE(ini.IsSetupActive()) << "at the bound";
    // One byte over the bound: nothing is read, both writes refuse, and the file stays at 1048577
    // bytes.
    WriteBytes(ini.GetPath(), huge + "x");
    EXPECT_FALSE(ini.IsSetupActive());
    EXPECT_FALSE(ini.WriteInstallValue(L"active", L"0"));
    EXPECT_FALSE(ini.PrepareInstall());
    EXPECT_EQ(ReadBytes(ini.GetPath()).size(), huge.size() + 1);
}

// A missing APP.ini is made only as the signed-in user; one that exists is written without.
TEST(AppIni, AMissingFileIsMadeOnlyAsTheSignedInUser)
{
    CTestFolder data(L"ini-asuser");
    // A token source that fails: the missing file cannot be made, and no file appears.
    const UserTokenSource none = [](HANDLE*) { return false; };
    const CAppIni refused(data.Path(), none);
    EXPECT_FALSE(refused.PrepareInstall());
    EXPECT_EQ(ReadBytes(refused.GetPath()), "<none>") << "made without the user's token";
    bool asked = false;
    // Succeeds with a null token; asked records that the source was consulted before the file was
    // made.
    const UserTokenSource processIsUser = [&asked](HANDLE* token) {
        asked = true;
        *token = nullptr;
        return true;
    };
    EXPECT_TRUE(CAppIni(data.Path(), processIsUser).PrepareInstall());
    EXPECT_TRUE(asked);
    // The file now exists, and the same refusing object succeeds, so writing an existing file does
    // not depend on getting a token.
    EXPECT_TRUE(refused.PrepareInstall()) << "an existing file";
    EXPECT_EQ(ReadRaw(refused.GetPath(), L"active"), L"0");
}

// Re-points the link flip/above between flip/plain and flip/evil until the file stop appears,
// then leaves it at plain and writes the number of rounds to done.
bool StartFlipper(const std::string& flip)
{
    // ln -sfn makes the new link under a temporary name and mv -T renames it over above in one
    // step, so above always exists. done is also written under another name and then renamed, so
    // the test never reads a half-written count.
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
    // Removes stop and done left by an earlier run; otherwise the flipper would end at once, or
    // the wait below would end early.
    DeleteFileW((flip + L"\\stop").c_str());
    DeleteFileW((flip + L"\\done").c_str());
    const std::wstring victim = LinkTestPath(ZV_TEST_LINKS, L"victim.ini");
    const std::string victimText = "[Install]\r\nchannel=victim\r\nactive=7\r\n";
    WriteBytes(victim, victimText);
    WriteBytes(flip + L"\\plain\\Velmora\\APP.ini", "[Install]\r\nchannel=plain\r\n");
    // evil's APP.ini is a link to victim, so reading it gives victim's bytes; this confirms the
    // linked side is in place.
    ASSERT_EQ(ReadBytes(flip + L"\\evil\\Velmora\\APP.ini"), victimText) << "the link to the victim";
    ASSERT_TRUE(StartFlipper(std::string(ZV_TEST_LINKS) + "/flip"));

    // The path runs through above, which the flipper keeps re-pointing between plain and evil
    // while the writes run.
    const CAppIni ini(flip + L"\\above\\Velmora");
    int done = 0;
    // Successful writes are counted only for the report; a write may fail when it meets the evil
    // side, but none may reach victim.
    for (int i = 0; i < 2000; ++i)
        done += ini.WriteInstallValue(L"active", std::to_wstring(i)) ? 1 : 0;
    WriteBytes(flip + L"\\stop", "");
    // A hang guard only: the flipper ends within one round once it sees the file.
    std::string flips = "<none>";
    // At most 600 waits of 100 ms, which is 60 seconds.
    for (int wait = 0; wait < 600 && flips == "<none>"; ++wait) {
        Sleep(100);
        flips = ReadBytes(flip + L"\\done");
    }
    std::cout << "[ flip ] " << done << " of 2000 writes done, flips " << flips << std::endl;
    EXPECT_NE(flips, "<none>") << "the flipper did not end";
    // echo ends the count with a newline, so "0\n" means the flipper saw stop before it finished a
    // single round.
    EXPECT_NE(flips, "0\n") << "never flipped";
    EXPECT_EQ(ReadBytes(victim), victimText) << done << " writes done";
    // The plain file kept its channel, so the writes that landed there changed only active.
    EXPECT_EQ(ReadRaw(flip + L"\\plain\\Velmora\\APP.ini", L"channel"), L"plain");
    DeleteFileW((flip + L"\\stop").c_str());
}
