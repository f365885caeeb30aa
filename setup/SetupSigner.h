// Whose signature a downloaded program carries: the Authenticode check and the signer keys the build names.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

// SHA-256 of a signer certificate's DER SubjectPublicKeyInfo.
using SignerKeyHash = std::array<BYTE, 32>;

// The build's setting: hexadecimal hashes separated by ';' or ',', blanks around each ignored. An entry
// that is not exactly 64 hexadecimal digits is dropped: a mistyped setting pins nothing.
[[nodiscard]] std::vector<SignerKeyHash> ParseSignerKeys(const std::wstring& setting);

// True when the program carries a valid Authenticode signature (no UI, no revocation check) over
// SHA-256 or stronger, the file's digest and the signer's alike, and its signer's public key
// hashes to one of keys. file is an open handle of path the check reads through. No keys: false.
[[nodiscard]] bool IsSignedByPinnedKey(const std::wstring& path, HANDLE file, const std::vector<SignerKeyHash>& keys);
