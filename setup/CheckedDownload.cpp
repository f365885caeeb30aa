#include "CheckedDownload.h"

#include "ProgramFileCheck.h"

bool CCheckedDownload::Check(const std::wstring& path, const std::vector<SignerKeyHash>& keys)
{
    Release();
    // Read sharing only: starting the program opens it for reading and execution, nothing more.
    m_file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (!IsHeld())
        return false;
    // Both checks open the file again by its path; the hold lets nothing change it in between.
    if (!IsWholeProgramFile(path) || !IsSignedByPinnedKey(path, m_file, keys)) {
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
