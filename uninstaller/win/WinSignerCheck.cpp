/*
 * Passes ZvTrust's signature check the build's key list, parsed once on first use, and a test
 * override on every check.
 */
#include "WinSignerCheck.h"

#ifndef ZV_UNINSTALL_SIGNER
#define ZV_UNINSTALL_SIGNER ""
#endif

namespace {

LONG &forcedTrustFailure()
{
    // Zero means no override; setTrustFailureForTests writes it.
    static LONG failure = 0;
    return failure;
}

} // namespace

void setTrustFailureForTests(LONG failure)
{
    forcedTrustFailure() = failure;
}

const std::vector<SignerKey> &vendorSignerKeys()
{
    static const std::vector<SignerKey> keys = ZvTrust::ParseSignerKeys(L"" ZV_UNINSTALL_SIGNER);
    return keys;
}

bool isSignedByKey(const std::wstring &path, HANDLE file, const std::vector<SignerKey> &keys)
{
    return ZvTrust::IsSignedByKey(path, file, keys, forcedTrustFailure());
}
