// The signer keys a build setting names.
#include "SignerCheck.h"

#include <gtest/gtest.h>

using ZvTrust::ParseSignerKeys;
using ZvTrust::SignerKey;

namespace {

const wchar_t kKeyA[] = L"00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
const wchar_t kKeyB[] = L"ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

SignerKey KeyA()
{
    SignerKey key = {};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<BYTE>((i % 16) * 0x11);
    return key;
}

} // namespace

TEST(SignerKeys, TheBuildSettingNamesWholeKeysOnly)
{
    const std::wstring a = kKeyA;
    const std::wstring b = kKeyB;
    // A second pair, one key of a single digit repeated, the other with its case the other way round.
    const std::wstring e(64, L'a');
    const std::wstring f = L"00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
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
        {e + L";" + f, 2},
        {e + L"," + f, 2},
        {L" " + e + L" ;\t" + f + L" ", 2},
        {e.substr(1), 0},
        {e + L"0", 0},
        {L"g" + e.substr(1), 0},
        {e + L";" + f.substr(2), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting.begin(), c.setting.end()));
        EXPECT_EQ(ParseSignerKeys(c.setting).size(), c.keys);
    }
    const std::vector<SignerKey> parsed = ParseSignerKeys(a);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], KeyA()) << "upper and lower case digits alike";
    ASSERT_EQ(ParseSignerKeys(f).size(), 1u);
    EXPECT_EQ(ParseSignerKeys(f)[0][5], 0x55);
    EXPECT_EQ(ParseSignerKeys(f)[0][10], 0xAA);
}
