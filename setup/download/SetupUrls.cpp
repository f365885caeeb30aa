/*
 * Builds the setup's addresses, signer keys and stall limit from build macros; both bases must be
 * defined, while the signer and stall limit have defaults.
 */
#include "download/SetupUrls.h"

#include "download/WinDownloader.h"

#ifndef ZV_DOWNLOAD_BASE
#error "ZV_DOWNLOAD_BASE must be defined by the build"
#endif
#ifndef ZV_AGREEMENT_BASE
#error "ZV_AGREEMENT_BASE must be defined by the build"
#endif
#ifndef ZV_SETUP_SIGNER
#define ZV_SETUP_SIGNER ""
#endif
#ifndef ZV_DOWNLOAD_STALL_MS
#define ZV_DOWNLOAD_STALL_MS kStallLimitMs
#endif

std::wstring GetDownloadUrl()
{
    // The leading L"" makes the adjacent macro literal wide when they concatenate.
    return L"" ZV_DOWNLOAD_BASE L"/openapi/download?ch=10009&app=50001";
}

std::wstring GetAgreementUrl()
{
    return L"" ZV_AGREEMENT_BASE L"/agreement.html";
}

std::vector<ZvTrust::SignerKey> GetSetupSigners()
{
    return ZvTrust::ParseSignerKeys(L"" ZV_SETUP_SIGNER);
}

DWORD GetDownloadStallLimitMs()
{
    return ZV_DOWNLOAD_STALL_MS;
}
