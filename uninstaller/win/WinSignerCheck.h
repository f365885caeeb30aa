#pragma once
// Whether a program carries the vendor's Authenticode signature: the check and the keys the build names.

#include <windows.h>

#include <array>
#include <string>
#include <vector>

// SHA-256 of a signer certificate's DER SubjectPublicKeyInfo.
using SignerKey = std::array<BYTE, 32>;

// Hexadecimal keys separated by ';' or ',', blanks around each ignored. An entry that is not
// exactly 64 hexadecimal digits is dropped: a mistyped setting names no signer.
[[nodiscard]] std::vector<SignerKey> parseSignerKeys(const std::wstring &setting);

// The keys this build of the uninstaller starts programs of; none when the build names none.
[[nodiscard]] const std::vector<SignerKey> &vendorSignerKeys();

// True when the program carries a valid Authenticode signature (no UI, no revocation check) over
// SHA-256 or stronger, the file's digest and the signer's alike, whose signer's public key hashes
// to one of keys. file is an open handle of path that the check reads through. No keys: false.
[[nodiscard]] bool isSignedByKey(const std::wstring &path, HANDLE file, const std::vector<SignerKey> &keys);

// For tests: a failing verdict to take in place of WinVerifyTrust's own, as Windows gives for a
// chain to no trusted root, which Wine does not check; 0 takes the call's own again. It can
// only refuse: a failing call stays failing.
void setTrustFailureForTests(LONG failure);
