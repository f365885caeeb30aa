// The fixed web addresses of the setup program and whose setup it starts, taken from the build settings.
#pragma once

#include "SignerCheck.h"

#include <windows.h>

#include <string>
#include <vector>

// ZV_DOWNLOAD_BASE + "/openapi/download?ch=10009&app=50001".
[[nodiscard]] std::wstring GetDownloadUrl();
// ZV_AGREEMENT_BASE + "/agreement.html".
[[nodiscard]] std::wstring GetAgreementUrl();
// The keys of ZV_SETUP_SIGNER; none when the build names none, and then nothing downloaded starts.
[[nodiscard]] std::vector<ZvTrust::SignerKey> GetSetupSigners();
// How long a download may bring no new bytes: ZV_DOWNLOAD_STALL_MS where a test build sets it.
[[nodiscard]] DWORD GetDownloadStallLimitMs();
