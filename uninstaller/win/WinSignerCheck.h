#pragma once
// Whether a program carries the vendor's Authenticode signature: ZvTrust's check with the keys this build names.

#include "SignerCheck.h"

#include <windows.h>

#include <string>
#include <vector>

using SignerKey = ZvTrust::SignerKey;

// The keys this build of the uninstaller starts programs of (ZV_UNINSTALL_SIGNER); none when the
// build names none.
[[nodiscard]] const std::vector<SignerKey> &vendorSignerKeys();

// ZvTrust::IsSignedByKey: a valid Authenticode signature over SHA-256 or stronger, the file's
// digest and the signer's alike, by one of keys, read through file, an open handle of path. No
// keys: false.
[[nodiscard]] bool isSignedByKey(const std::wstring &path, HANDLE file, const std::vector<SignerKey> &keys);

// For tests: a failing verdict to take in place of WinVerifyTrust's own, as Windows gives for a
// chain to no trusted root, which Wine does not check; 0 takes the call's own again. It can
// only refuse: a failing call stays failing.
void setTrustFailureForTests(LONG failure);
