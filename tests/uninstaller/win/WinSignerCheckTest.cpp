// The signer keys a build names, and a check that names none.

#include "StandIns.h"
#include "WinSignerCheck.h"

#include <gtest/gtest.h>

#include <wintrust.h>

namespace {

bool signedBy(const std::wstring &path, const std::vector<SignerKey> &keys)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool result = isSignedByKey(path, file, keys);
    CloseHandle(file);
    return result;
}

} // namespace

TEST(WinSignerCheck, TheSettingNamesWholeKeysOnly)
{
    const std::wstring a(64, L'a');
    const std::wstring b = L"00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
    const struct {
        std::wstring setting;
        size_t keys;
    } cases[] = {
        {L"", 0},
        {a + L";" + b, 2},
        {a + L"," + b, 2}, // as CMake hands a list over
        {L" " + a + L" ;\t" + b + L" ", 2},
        {a.substr(1), 0},
        {a + L"0", 0},
        {L"g" + a.substr(1), 0},
        {a + L";" + b.substr(2), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.setting.begin(), c.setting.end()));
        EXPECT_EQ(parseSignerKeys(c.setting).size(), c.keys);
    }
    ASSERT_EQ(parseSignerKeys(b).size(), 1u);
    EXPECT_EQ(parseSignerKeys(b)[0][5], 0x55);
    EXPECT_EQ(parseSignerKeys(b)[0][10], 0xAA);
}

// Which signatures pass is shown through the start (WinCheckedProgramTest); here what the build names.
TEST(WinSignerCheck, TheTestBuildNamesTheVendorKeyAndNoKeyTrustsNothing)
{
    ASSERT_EQ(vendorSignerKeys().size(), 1u);
    const std::wstring vendor = standIn(L"vendor");
    EXPECT_TRUE(signedBy(vendor, vendorSignerKeys()));
    EXPECT_FALSE(signedBy(vendor, {}));
}

// Windows refuses a chain to a root no store trusts; Wine does not check chains. A verdict that
// fails refuses a program whose key and digests are otherwise right.
TEST(WinSignerCheck, AFailingTrustVerdictRefuses)
{
    const std::wstring vendor = standIn(L"vendor");
    for (const LONG verdict : {LONG(CERT_E_UNTRUSTEDROOT), LONG(TRUST_E_NOSIGNATURE), LONG(CERT_E_REVOKED)}) {
        setTrustFailureForTests(verdict);
        EXPECT_FALSE(signedBy(vendor, vendorSignerKeys())) << std::hex << verdict;
    }
    setTrustFailureForTests(0);
    EXPECT_TRUE(signedBy(vendor, vendorSignerKeys()));
}
