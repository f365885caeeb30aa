// The user profile store: the saved structure, its limits, and two threads using it at once.
#include "TestFolder.h"
#include "UserFilesTestSupport.h"
#include "userfiles/AppFolders.h"
#include "userfiles/DataFolder.h"
#include "userfiles/ZVUserProfile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>

using namespace ZVCore;

namespace {

bool ReadSaved(ZVUserProfileData& data)
{
    return GetPrivateProfileStructW(L"zv_user_profile", L"zv_user_main_key", &data, sizeof(data),
                                    GetUserIniPath().c_str()) != FALSE;
}

class UserProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZVUserProfile& profile = ZVUserProfile::Instance();
        profile.SetText4("");
        profile.SetUserId(0);
    }
    // Everything saved lives below the roaming folder's "Roaming\data".
    void TearDown() override
    {
        DeleteFileW(GetUserIniPath().c_str());
        const std::wstring roaming = GetRoamingDataFolder();
        DeleteFolderTree(roaming.substr(0, roaming.size() - std::wstring(L"\\data\\zv\\data").size()));
    }
};

} // namespace

TEST_F(UserProfileTest, SavedStructureKeepsItsLimitsAndResetClearsIt)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    profile.SetUserId(0x123456789ALL);
    profile.SetText4(std::string(3000, 'k')); // longer than its field
    profile.SetLevel(-5);
    ZVUserProfileData data = {};
    ASSERT_TRUE(ReadSaved(data));
    EXPECT_EQ(data.userId, 0x123456789ALL);
    EXPECT_EQ(data.level, 0); // negative levels are saved as 0
    EXPECT_EQ(std::strlen(data.text4), 2047u);

    profile.SetText2("name");
    profile.Reset();
    EXPECT_TRUE(profile.IsText2Empty());
    ASSERT_TRUE(ReadSaved(data));
    EXPECT_EQ(data.userId, 0);
    EXPECT_EQ(data.level, 1);
    EXPECT_STREQ(data.text4, "");
}

TEST_F(UserProfileTest, ALongTextIsCutBeforeACharacterThatDoesNotFitWhole)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    // "中" is three bytes: 2046 bytes of ASCII leave room for one byte of it only.
    const std::string cjk = "\xE4\xB8\xAD";
    struct Case {
        size_t ascii;
        size_t kept;
    };
    for (const Case& c : {Case{2046, 2046}, Case{2045, 2045}, Case{2044, 2047}, Case{2047, 2047}}) {
        profile.SetText4(std::string(c.ascii, 'a') + cjk + cjk);
        const ZVUserProfileData data = profile.Snapshot();
        const std::string saved = data.text4;
        EXPECT_EQ(saved.size(), c.kept) << c.ascii;
        EXPECT_EQ(saved.substr(0, std::min(c.ascii, c.kept)), std::string(std::min(c.ascii, c.kept), 'a'));
        if (c.kept > c.ascii)
            EXPECT_EQ(saved.substr(c.ascii), cjk) << c.ascii;
    }
    // A text that fits is kept whole, whatever it ends with.
    profile.SetText4("x" + cjk);
    EXPECT_EQ(std::string(profile.Snapshot().text4), "x" + cjk);
}

TEST_F(UserProfileTest, TwoThreadsSavingAtOnceLeaveAConsistentFile)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    auto worker = [&profile](char fill, int64_t id) {
        for (int i = 0; i < 60; ++i) {
            profile.SetText4(std::string(100 + i, fill));
            profile.SetUserId(id);
            profile.SetLevel(i % 5);
            profile.SetText1(std::string(i, fill));
        }
    };
    std::thread a(worker, 'a', 1);
    std::thread b(worker, 'b', 2);
    a.join();
    b.join();
    ASSERT_TRUE(profile.Save());

    ZVUserProfileData data = {};
    ASSERT_TRUE(ReadSaved(data));
    const std::string text4 = data.text4;
    ASSERT_GE(text4.size(), 100u);
    // One writer's text, never a mix of both.
    EXPECT_EQ(text4, std::string(text4.size(), text4[0]));
    EXPECT_TRUE(data.userId == 1 || data.userId == 2);
    EXPECT_EQ(data.level, profile.GetLevel());
}

// The profile's name is fixed in the user's roaming folder: a second name of another file planted
// there took the saved structure into that file.
TEST_F(UserProfileTest, AFilePlantedAtTheProfilesNameIsNotWritten)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    profile.SetUserId(7);
    ASSERT_TRUE(profile.Save());
    const std::wstring path = GetUserIniPath();
    const std::wstring victim = GetRoamingDataFolder() + L"\\victim.txt";
    {
        const HANDLE made = CreateFileW(victim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(made, "victim", 6, &written, nullptr);
        CloseHandle(made);
    }
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    ASSERT_TRUE(CreateHardLinkW(path.c_str(), victim.c_str(), nullptr));
    profile.SetUserId(8);
    EXPECT_FALSE(profile.Save());
    char text[16] = {};
    DWORD read = 0;
    const HANDLE in = CreateFileW(victim.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    ReadFile(in, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(in);
    EXPECT_STREQ(text, "victim");
    DeleteFileW(path.c_str());
    DeleteFileW(victim.c_str());
}

// --- made and written as the signed-in user ---

namespace {

// Takes the profile's user for the life of this object.
class CProfileUserForTest {
public:
    explicit CProfileUserForTest(UserTokenSource user, FolderMaker around = nullptr)
    {
        ZVUserProfile::Instance().SetUser(std::move(user), std::move(around));
    }
    ~CProfileUserForTest() { ZVUserProfile::Instance().SetUser(nullptr); }
    CProfileUserForTest(const CProfileUserForTest&) = delete;
    CProfileUserForTest& operator=(const CProfileUserForTest&) = delete;
};

// "...\Roaming\data\zv\data" gives "...\Roaming": the first level the profile makes there.
std::wstring ProfileTop()
{
    const std::wstring folder = GetRoamingDataFolder();
    return folder.substr(0, folder.size() - std::wstring(L"\\data\\zv\\data").size());
}

} // namespace

// The roaming folder's value and every name below it are the user's, the writer may be elevated:
// each missing level is made as the signed-in user through the maker (under Wine through the token
// seam, as there is no second user), never by its path as the administrator, and neither a level
// nor user.ini is made or written without the user's token.
TEST_F(UserProfileTest, FoldersAndFileAreMadeOnlyAsTheSignedInUser)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    profile.SetUserId(31);
    const struct {
        const char* what;
        UserTokenSource user;
        int made;           // levels made: Roaming, data, zv, data
        bool impersonating; // every one while the thread impersonates
    } cases[] = {
        {"impersonating the user", ImpersonationToken, 4, true},
        {"the user's own token checked", IdentificationToken, 4, false},
        {"no token for the user", NoToken, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFolderTree(ProfileTop());
        ASSERT_FALSE(FolderExists(ProfileTop())) << "an earlier row's stays";
        int made = 0;
        int impersonated = 0;
        bool saved = false;
        {
            const CProfileUserForTest user(c.user, [&](const std::wstring&, const std::function<bool()>& make) {
                ++made;
                impersonated += ThreadImpersonates() ? 1 : 0;
                return make();
            });
            saved = profile.Save();
        }
        EXPECT_EQ(saved, c.made > 0);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(impersonated, c.impersonating ? made : 0) << "made as the administrator";
        EXPECT_EQ(FolderExists(GetRoamingDataFolder()), c.made > 0);
        ZVUserProfileData data = {};
        EXPECT_EQ(ReadSaved(data) && data.userId == 31, c.made > 0);
        EXPECT_FALSE(ThreadImpersonates()) << "still the user after";
    }
}

// user.ini there is written only where the user could write it, and a missing one made only where
// the user could make it: with the user's token good for identification only (an elevated
// process's linked token), the user's rights are asked through the handles held.
TEST_F(UserProfileTest, IsWrittenOnlyWhereTheUserCouldWriteIt)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    ASSERT_TRUE(CreateDirectoryChain(GetRoamingDataFolder()));
    const std::wstring path = GetUserIniPath();
    const std::string theirs = "[zv_user_profile]\r\nzv_user_main_key=theirs\r\n";
    WriteBytes(path, theirs);
    profile.SetUserId(32);
    {
        const CProfileUserForTest none(NoToken);
        EXPECT_FALSE(profile.Save());
    }
    EXPECT_EQ(ReadBytes(path), theirs) << "an existing file written without the user's token";
    const CProfileUserForTest user(IdentificationToken);
    {
        const CSystemFolderRights readOnly(path);
        ASSERT_TRUE(readOnly.IsSet());
        ASSERT_TRUE(AdministratorCanWrite(path));
        EXPECT_FALSE(profile.Save());
    }
    EXPECT_EQ(ReadBytes(path), theirs);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    {
        const CSystemFolderRights readOnly(GetRoamingDataFolder());
        ASSERT_TRUE(readOnly.IsSet());
        const std::wstring probe = GetRoamingDataFolder() + L"\\probe.ini";
        ASSERT_TRUE(AdministratorCanWrite(probe));
        ASSERT_TRUE(DeleteFileW(probe.c_str()));
        EXPECT_FALSE(profile.Save());
    }
    EXPECT_EQ(ReadBytes(path), "<none>") << "made where the user may not";
    EXPECT_TRUE(profile.Save()) << "a file the user may make";
    ZVUserProfileData data = {};
    EXPECT_TRUE(ReadSaved(data) && data.userId == 32);
}

// Each level is made through the handle of the parent checked, never by its path again: the
// parent renamed and replaced between its check and the make keeps the new level, the folder now
// at the parent's name stays empty, and user.ini is written in neither.
TEST_F(UserProfileTest, ALevelIsMadeInTheParentCheckedWhereverItsNameLeadsMeanwhile)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    const std::wstring folder = GetRoamingDataFolder();
    const std::wstring parent = folder.substr(0, folder.rfind(L'\\')); // "...\data\zv"
    const std::wstring checked = parent + L"-checked";
    const struct {
        const char* what;
        UserTokenSource user;
    } cases[] = {{"impersonating the user", ImpersonationToken}, {"the user's token checked", IdentificationToken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFolderTree(ProfileTop());
        ASSERT_TRUE(CreateDirectoryChain(parent));
        int makes = 0;
        bool moved = false;
        bool saved = true;
        {
            const CProfileUserForTest user(c.user, [&](const std::wstring&, const std::function<bool()>& make) {
                ++makes;
                moved = MoveFileW(parent.c_str(), checked.c_str()) && CreateDirectoryW(parent.c_str(), nullptr);
                return make();
            });
            saved = profile.Save();
        }
        ASSERT_EQ(makes, 1);
        ASSERT_TRUE(moved);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(FolderExists(checked + L"\\data")) << "not made in the parent checked";
        EXPECT_FALSE(FolderExists(folder)) << "made where the parent's name leads now";
        EXPECT_EQ(ReadBytes(checked + L"\\data\\user.ini"), "<none>");
    }
}

// --- the value as the profile functions write a structure ---

namespace {

// ASCII text as UTF-16LE after a byte-order mark.
std::string Utf16(const std::string& text)
{
    std::string wide = "\xFF\xFE";
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// Bytes outside printable ASCII as "\\xNN".
std::string Shown(const std::string& bytes)
{
    std::string shown;
    for (char c : bytes) {
        const unsigned byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[8] = {};
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

// Every "%" in text replaced by value.
std::string WithValue(std::string text, const std::string& value)
{
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + value.size()))
        text.replace(at, 1, value);
    return text;
}

} // namespace

// The value is the one WritePrivateProfileStructW writes (each byte as two upper-case hexadecimal
// digits, then the bytes' sum modulo 256 as one more pair), so GetPrivateProfileStructW reads the
// structure back; and every byte of the file but the value's stays as it was.
TEST_F(UserProfileTest, IsWrittenAsTheProfileFunctionsWriteAStructure)
{
    ZVUserProfile& profile = ZVUserProfile::Instance();
    // Bytes of every value, a sum far past 256 and a checksum past 0x7F (0x9B).
    profile.SetUserId(static_cast<int64_t>(0xF0E1D2C3B4A59687ULL));
    std::string text4;
    for (int i = 1; i < 256; ++i)
        text4 += static_cast<char>(i);
    profile.SetText4(text4 + text4);
    profile.SetLevel(0x7F40FF01);
    const ZVUserProfileData expected = profile.Snapshot();

    // What the profile functions write for it, in a fresh file of their own.
    CTestFolder reference(L"profile-struct");
    const std::wstring theirs = reference.Sub(L"user.ini");
    ASSERT_TRUE(WritePrivateProfileStructW(L"zv_user_profile", L"zv_user_main_key", const_cast<ZVUserProfileData*>(&expected),
                                           sizeof(expected), theirs.c_str()));
    const std::string fresh = ReadBytes(theirs);
    const size_t equals = fresh.find('=');
    ASSERT_NE(equals, std::string::npos) << fresh;
    const std::string value = fresh.substr(equals + 1, fresh.find('\r', equals) - equals - 1);
    ASSERT_EQ(value.size(), 2 * sizeof(expected) + 2);
    ASSERT_EQ(value.substr(value.size() - 2), "9B") << "the checksum the data was chosen for";

    const struct {
        const char* what;
        std::string before; // "<none>": no file
        std::string after;  // "%" stands for the value
    } cases[] = {
        {"no file", "<none>", fresh.substr(0, equals + 1) + "%\r\n"},
        {"empty", "", "[zv_user_profile]\r\nzv_user_main_key=%\r\n"},
        {"an older value", "[zv_user_profile]\r\nzv_user_main_key=00\r\n", "[zv_user_profile]\r\nzv_user_main_key=%\r\n"},
        {"other sections and keys, LF",
         "; theirs\n[a]\n x = 1 \n[ZV_USER_PROFILE]\nother=2\nZv_User_Main_Key = 0102\n[b]\ny=3",
         "; theirs\n[a]\n x = 1 \n[ZV_USER_PROFILE]\nother=2\nZv_User_Main_Key =%\n[b]\ny=3"},
        {"no section yet, no line break at the end", "[a]\r\nx=1", "[a]\r\nx=1\r\n[zv_user_profile]\r\nzv_user_main_key=%\r\n"},
        {"the section without the key", "[zv_user_profile]\r\nother=2\r\n[b]\r\n",
         "[zv_user_profile]\r\nother=2\r\nzv_user_main_key=%\r\n[b]\r\n"},
        {"UTF-8 text of odd length", "[u]\r\nname=\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0\r\n",
         "[u]\r\nname=\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0\r\n[zv_user_profile]\r\nzv_user_main_key=%\r\n"},
        {"UTF-16 with a mark", Utf16("[zv_user_profile]\r\nzv_user_main_key=00\r\nother=2\r\n"),
         Utf16(WithValue("[zv_user_profile]\r\nzv_user_main_key=%\r\nother=2\r\n", value))},
    };
    ASSERT_TRUE(CreateDirectoryChain(GetRoamingDataFolder()));
    const std::wstring path = GetUserIniPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(path.c_str());
        if (c.before != "<none>")
            WriteBytes(path, c.before);
        ASSERT_TRUE(profile.Save());
        const std::string after = ReadBytes(path);
        EXPECT_TRUE(after == WithValue(c.after, value)) << Shown(after.substr(0, 120));
        ZVUserProfileData data = {};
        ASSERT_TRUE(ReadSaved(data));
        EXPECT_EQ(std::memcmp(&data, &expected, sizeof(data)), 0) << "read back otherwise";
    }
}
