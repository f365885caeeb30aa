// The signer keys this build names, a check that names none, and the test seam for a refused chain.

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
