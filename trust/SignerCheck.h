// Whose Authenticode signature a program carries: the check, and the keys a build setting names.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace ZvTrust {

// SHA-256 of a signer certificate's DER SubjectPublicKeyInfo.
using SignerKey = std::array<BYTE, 32>;

// A build's setting: hexadecimal keys separated by ';' or ',', blanks around each ignored. An entry
// that is not exactly 64 hexadecimal digits is dropped: a mistyped setting names no signer. Each
// program keeps its own setting; this only reads one.
[[nodiscard]] std::vector<SignerKey> ParseSignerKeys(const std::wstring& setting);

// True when the program carries a valid Authenticode signature (no UI, no revocation check) over
// SHA-256 or stronger, the file's digest and the signer's alike, and its signer's public key
// hashes to one of keys. file is an open handle of path that the check reads through. No keys: false.
[[nodiscard]] bool IsSignedByKey(const std::wstring& path, HANDLE file, const std::vector<SignerKey>& keys);

// The same, with failure taken in place of WinVerifyTrust's verdict when it is not 0: a program's
// test seam standing in for Windows' refusal of a chain to no trusted root, which Wine does not
// check. It can only refuse: a failing verdict stays failing.
[[nodiscard]] bool IsSignedByKey(const std::wstring& path, HANDLE file, const std::vector<SignerKey>& keys,
                                 LONG failure);

} // namespace ZvTrust
