/*
 * Holds one file in a user's folder and does every read, write or append through the handle that
 * was checked. The constructor holds the folder first, then the file in it. When a user is given,
 * the file is opened for writing, and a missing file is created only where that user may make one.
 * The hold is dropped if that user may not write the file held. Read, Write and Append each refuse
 * when nothing is held.
 */
#include "userfiles/HeldUserFile.h"

CHeldUserFile::CHeldUserFile(const std::wstring& folder, const std::wstring& name, const CAsSignedInUser* user,
                             const HeldHook& onHeld)
{
    const bool write = user != nullptr;
    // A null user means the file is only read. A user given but not active, or a folder that
    // cannot be held, leaves nothing held.
    if (folder.empty() || (write && !user->IsActive()) ||
        m_folder.HoldFolder(folder) != CPlainPathHold::Result::kHeld)
        return;
    m_result = m_file.HoldFileIn(m_folder, name, false, write);
    // Only a missing file is created, and only after the user's right to add a file in the held
    // folder is checked.
    if (m_result == CPlainPathHold::Result::kMissing && write && user->MayMakeIn(m_folder.Handle(), true))
        m_result = m_file.HoldFileIn(m_folder, name, true, write);
    // Asked through the handle held: the file checked is the file written.
    if (IsHeld() && write && !user->MayWrite(m_file.Handle())) {
        m_file.Release();
        m_result = CPlainPathHold::Result::kRefused;
    }
    if (IsHeld() && onHeld)
        onHeld();
}

bool CHeldUserFile::Read(std::string* bytes) const
{
    LARGE_INTEGER size = {};
    LARGE_INTEGER start = {};
    if (!IsHeld() || !GetFileSizeEx(m_file.Handle(), &size) || size.QuadPart < 0 || size.QuadPart > kMaxSize ||
        !SetFilePointerEx(m_file.Handle(), start, nullptr, FILE_BEGIN))
        return false;
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips ReadFile and gives an empty string.
    if (!bytes->empty() && !ReadFile(m_file.Handle(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr))
        return false;
    // Another writer may have cut it meanwhile.
    bytes->resize(read);
    return true;
}

bool CHeldUserFile::Write(const std::string& bytes) const
{
    LARGE_INTEGER start = {};
    DWORD written = 0;
    // Writes from the start and then cuts the file at the new end, so a shorter text leaves no old
    // tail. An empty text empties the file.
    return IsHeld() && bytes.size() <= static_cast<size_t>(kMaxSize) &&
           SetFilePointerEx(m_file.Handle(), start, nullptr, FILE_BEGIN) &&
           (bytes.empty() ||
            (WriteFile(m_file.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size())) &&
           SetEndOfFile(m_file.Handle()) && FlushFileBuffers(m_file.Handle());
}

bool CHeldUserFile::Append(const std::string& bytes) const
{
    // WriteFile takes a DWORD count, so anything longer is refused.
    if (!IsHeld() || bytes.size() > MAXDWORD)
        return false;
    if (bytes.empty())
        return true;
    // Both offsets all ones: the system writes at the end of the file as it is at that moment,
    // as a handle opened for appending alone would.
    OVERLAPPED atEnd = {};
    atEnd.Offset = 0xFFFFFFFF;
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    return WriteFile(m_file.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, &atEnd) &&
           written == bytes.size();
}
