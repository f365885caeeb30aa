/*
 * Checks that ParseSignerKeys splits a build setting at semicolons or commas, trims blanks, drops
 * empty or malformed entries while keeping the good ones, and reads hex digits of either case into
 * the same bytes.
 */
#include "SetupSigner.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kKeyA[] = L"00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
const wchar_t kKeyB[] = L"ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

SignerKeyHash KeyA()
{
    SignerKeyHash key = {};
    // Byte i is (i % 16) * 0x11, so i=5 gives 0x55 and i=17 gives 0x11: the pairs kKeyA spells,
    // its second half in capitals.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<BYTE>((i % 16) * 0x11);
    return key;
}

} // namespace

TEST(SignerKeys, TheBuildSettingNamesWholeKeysOnly)
{
    const std::wstring a = kKeyA;
    const std::wstring b = kKeyB;
    const struct {
        std::wstring setting;
        size_t keys;
    } cases[] = {
        {L"", 0},
        {a, 1},
        {a + L";" + b, 2},
        {a + L"," + b, 2},                 // as CMake hands a list over
        {L" " + a + L" ;\t" + b + L" ", 2}, // blanks around each
        {a + L";;", 1},
        {a.substr(1), 0},                 // one digit short
        {a + L"0", 0},                    // one digit long
        {L"g" + a.substr(1), 0},          // not hexadecimal
        {a.substr(0, 32) + L" " + a.substr(33), 0},
        {L"sha256:" + a, 0},
        {a + L";" + b.substr(2), 1},      // the good one stays, the bad one is dropped
    };
    for (const auto& c : cases) {
        // The wide-to-narrow copy char by char only labels a failure; every setting here is ASCII.
        SCOPED_TRACE(std::string(c.setting.begin(), c.setting.end()));
        EXPECT_EQ(ParseSignerKeys(c.setting).size(), c.keys);
    }
    const std::vector<SignerKeyHash> parsed = ParseSignerKeys(a);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], KeyA()) << "upper and lower case digits alike";
}
