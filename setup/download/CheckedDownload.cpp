#include "download/CheckedDownload.h"

#include "download/ProgramFileCheck.h"
#include "userfiles/PlainPath.h"

bool CCheckedDownload::Check(const std::wstring& path, const std::vector<ZvTrust::SignerKey>& keys)
{
    Release();
    // Read sharing only: starting the program opens it for reading and execution, nothing more.
    m_file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (!IsHeld())
        return false;
    // Both checks open the file again by its path; the hold lets nothing change it in between.
    if (!IsWholeProgramFile(path) || !ZvTrust::IsSignedByKey(path, m_file, keys)) {
        Release();
        return false;
    }
    return true;
}

void CCheckedDownload::Release()
{
    if (IsHeld())
        CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

bool CCheckedDownload::IsHeldAt(const std::wstring& path) const
{
    if (!IsHeld())
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // Attributes only: this open meets no sharing, the held one's included.
    const HANDLE named = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION held = {};
    BY_HANDLE_FILE_INFORMATION found = {};
    const bool same = GetFileInformationByHandle(m_file, &held) && GetFileInformationByHandle(named, &found) &&
                      held.dwVolumeSerialNumber == found.dwVolumeSerialNumber &&
                      held.nFileIndexHigh == found.nFileIndexHigh && held.nFileIndexLow == found.nFileIndexLow &&
                      !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReachedBy(named, path);
    CloseHandle(named);
    return same;
}
