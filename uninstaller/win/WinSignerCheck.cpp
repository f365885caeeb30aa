#include "WinSignerCheck.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// After wintrust.h: the indirect data the provider's subject record points to.
#include <mssip.h>

#include <algorithm>
#include <cstring>

#ifndef ZV_UNINSTALL_SIGNER
#define ZV_UNINSTALL_SIGNER ""
#endif

namespace {

int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool readKey(const std::wstring &text, SignerKey *key)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return false;
    const std::wstring digits = text.substr(first, text.find_last_not_of(L" \t") - first + 1);
    if (digits.size() != key->size() * 2)
        return false;
    for (size_t i = 0; i < key->size(); ++i) {
        const int high = hexValue(digits[2 * i]);
        const int low = hexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        (*key)[i] = static_cast<BYTE>(high * 16 + low);
    }
    return true;
}

// The key as "openssl x509 -pubkey | openssl pkey -pubin -outform DER" prints it.
bool keyOf(PCCERT_CONTEXT cert, SignerKey *key)
{
    if (!cert || !cert->pCertInfo)
        return false;
    CERT_PUBLIC_KEY_INFO *info = &cert->pCertInfo->SubjectPublicKeyInfo;
    DWORD size = 0;
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, nullptr, &size) || size == 0)
        return false;
    std::vector<BYTE> der(size);
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, der.data(), &size) || size == 0
        || size > der.size())
        return false;
    DWORD hashSize = static_cast<DWORD>(key->size());
    return CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, der.data(), size, key->data(), &hashSize)
           && hashSize == key->size();
}

// MD5 and SHA-1 collide: a signature over either does not pin the bytes it was made for.
bool isStrong(const CRYPT_ALGORITHM_IDENTIFIER &algorithm)
{
    if (!algorithm.pszObjId)
        return false;
    for (const char *strong : {szOID_NIST_sha256, szOID_NIST_sha384, szOID_NIST_sha512}) {
        if (std::strcmp(algorithm.pszObjId, strong) == 0)
            return true;
    }
    return false;
}

// Ends the verification's state however the check ends.
class TrustState
{
public:
    TrustState(WINTRUST_DATA &data, GUID &action) : m_data(data), m_action(action) {}
    ~TrustState()
    {
        if (!m_data.hWVTStateData)
            return;
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        static_cast<void>(WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data));
    }
    TrustState(const TrustState &) = delete;
    TrustState &operator=(const TrustState &) = delete;

private:
    WINTRUST_DATA &m_data;
    GUID &m_action;
};

LONG &forcedTrustFailure()
{
    static LONG failure = 0;
    return failure;
}

} // namespace

void setTrustFailureForTests(LONG failure)
{
    forcedTrustFailure() = failure;
}

std::vector<SignerKey> parseSignerKeys(const std::wstring &setting)
{
    std::vector<SignerKey> keys;
    size_t at = 0;
    while (at <= setting.size()) {
        const size_t end = std::min(setting.find_first_of(L";,", at), setting.size());
        SignerKey key = {};
        if (readKey(setting.substr(at, end - at), &key))
            keys.push_back(key);
        at = end + 1;
    }
    return keys;
}

const std::vector<SignerKey> &vendorSignerKeys()
{
    static const std::vector<SignerKey> keys = parseSignerKeys(L"" ZV_UNINSTALL_SIGNER);
    return keys;
}

bool isSignedByKey(const std::wstring &path, HANDLE file, const std::vector<SignerKey> &keys)
{
    if (keys.empty() || file == INVALID_HANDLE_VALUE || file == nullptr)
        return false;
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    fileInfo.hFile = file;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // A revocation check may wait on the network as long as it likes.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG trusted = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    const TrustState state(data, action);
    if (forcedTrustFailure() != 0)
        trusted = forcedTrustFailure();
    if (trusted != ERROR_SUCCESS || !data.hWVTStateData)
        return false;

    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || !signer->psSigner || signer->csCertChain == 0 || !signer->pasCertChain)
        return false;
    // Wine verifies signatures over MD5 and SHA-1 alike: both digests are ours to judge.
    if (!isStrong(signer->psSigner->HashAlgorithm) || !provider->pPDSip || !provider->pPDSip->psIndirectData
        || !isStrong(provider->pPDSip->psIndirectData->DigestAlgorithm))
        return false;
    // Wine accepts a chain to a root no store trusts: only the signer's key says whose it is.
    SignerKey key = {};
    if (!keyOf(signer->pasCertChain[0].pCert, &key))
        return false;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
