#include "SignerCheck.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// After wintrust.h: completes the indirect data the provider's SIP record points to.
#include <mssip.h>

#include <algorithm>
#include <cstring>

namespace ZvTrust {

namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool ParseKey(const std::wstring& text, SignerKey* key)
{
    if (text.size() != key->size() * 2)
        return false;
    for (size_t i = 0; i < key->size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        (*key)[i] = static_cast<BYTE>(high * 16 + low);
    }
    return true;
}

std::wstring Trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// The key as openssl prints it with "x509 -pubkey | pkey -pubin -outform DER": the certificate's
// SubjectPublicKeyInfo encoded again.
bool HashPublicKey(PCCERT_CONTEXT cert, SignerKey* hash)
{
    if (!cert || !cert->pCertInfo)
        return false;
    DWORD size = 0;
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &cert->pCertInfo->SubjectPublicKeyInfo, nullptr,
                           &size) ||
        size == 0)
        return false;
    std::vector<BYTE> der(size);
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &cert->pCertInfo->SubjectPublicKeyInfo,
                           der.data(), &size) ||
        size == 0 || size > der.size())
        return false;
    DWORD hashSize = static_cast<DWORD>(hash->size());
    return CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, der.data(), size, hash->data(), &hashSize) &&
           hashSize == hash->size();
}

// MD5 and SHA-1 collide: a signature over one of them does not pin the bytes it was made for.
bool IsStrongDigest(const CRYPT_ALGORITHM_IDENTIFIER& algorithm)
{
    if (!algorithm.pszObjId)
        return false;
    for (const char* strong : {szOID_NIST_sha256, szOID_NIST_sha384, szOID_NIST_sha512}) {
        if (std::strcmp(algorithm.pszObjId, strong) == 0)
            return true;
    }
    return false;
}

// Both digests the signature rests on: the file's (in the signed indirect data) and the one the
// signer signed. Either one missing counts as weak.
bool IsSignedOverStrongDigests(const CRYPT_PROVIDER_DATA& provider, const CRYPT_PROVIDER_SGNR& signer)
{
    if (!signer.psSigner || !IsStrongDigest(signer.psSigner->HashAlgorithm))
        return false;
    return provider.pPDSip && provider.pPDSip->psIndirectData &&
           IsStrongDigest(provider.pPDSip->psIndirectData->DigestAlgorithm);
}

// Closes the verification's state however the check ends.
class CTrustState {
public:
    CTrustState(WINTRUST_DATA& data, GUID& action) : m_data(data), m_action(action) {}
    ~CTrustState()
    {
        if (m_data.hWVTStateData) {
            m_data.dwStateAction = WTD_STATEACTION_CLOSE;
            (void)WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
        }
    }
    CTrustState(const CTrustState&) = delete;
    CTrustState& operator=(const CTrustState&) = delete;

private:
    WINTRUST_DATA& m_data;
    GUID& m_action;
};

} // namespace

std::vector<SignerKey> ParseSignerKeys(const std::wstring& setting)
{
    std::vector<SignerKey> keys;
    size_t at = 0;
    while (at <= setting.size()) {
        const size_t end = std::min(setting.find_first_of(L";,", at), setting.size());
        SignerKey key = {};
        if (ParseKey(Trimmed(setting.substr(at, end - at)), &key))
            keys.push_back(key);
        at = end + 1;
    }
    return keys;
}

bool IsSignedByKey(const std::wstring& path, HANDLE file, const std::vector<SignerKey>& keys)
{
    return IsSignedByKey(path, file, keys, 0);
}

bool IsSignedByKey(const std::wstring& path, HANDLE file, const std::vector<SignerKey>& keys, LONG failure)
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
    // A revocation check could wait on the network for as long as it likes.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG verdict = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    const CTrustState state(data, action);
    const LONG trusted = failure != 0 ? failure : verdict;
    if (trusted != ERROR_SUCCESS || !data.hWVTStateData)
        return false;

    // Wine accepts a chain to a root no store trusts: only the signer's key tells whose it is.
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain)
        return false;
    // WinVerifyTrust took one over MD5 or SHA-1 under Wine: the digests are the program's to check.
    if (!IsSignedOverStrongDigests(*provider, *signer))
        return false;
    SignerKey hash = {};
    if (!HashPublicKey(signer->pasCertChain[0].pCert, &hash))
        return false;
    return std::find(keys.begin(), keys.end(), hash) != keys.end();
}

} // namespace ZvTrust
