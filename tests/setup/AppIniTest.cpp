#include "AppIni.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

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
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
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

// Unix links made by the build stand in for junctions and symbolic links.
TEST(AppIni, ALinkedDataFolderOrAppIniIsNeitherWrittenNorRead)
{
    const struct {
        const char* name;
        std::wstring dataFolder; // as the program sees it
        std::wstring reached;    // the file a write through the link would change
    } cases[] = {
        {"data folder a link", LinkTestPath(ZV_TEST_LINKS, L"linked-data"), LinkTestPath(ZV_TEST_LINKS, L"real\\APP.ini")},
        {"APP.ini a link", LinkTestPath(ZV_TEST_LINKS, L"inidata"), LinkTestPath(ZV_TEST_LINKS, L"real\\target.ini")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.reached, kOtherFile);
        const CAppIni ini(c.dataFolder);
        EXPECT_FALSE(ini.PrepareInstall());
        EXPECT_FALSE(ini.WriteInstallValue(L"channel", L"darozeved"));
        EXPECT_FALSE(ini.IsSetupActive()) << "read through the link";
        EXPECT_EQ(ReadBytes(c.reached), kOtherFile);
    }
}
