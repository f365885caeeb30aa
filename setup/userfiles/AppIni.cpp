#include "userfiles/AppIni.h"

#include "userfiles/PlainPath.h"
#include "userfiles/ProfileText.h"

#include <windows.h>

#include <clocale>

namespace {

constexpr wchar_t kSection[] = L"Install";
constexpr wchar_t kFileName[] = L"APP.ini";
constexpr wchar_t kMissing[] = L"error";
// What the profile functions' callers here read into: 259 characters and the zero.
constexpr size_t kValueSize = 260;
// A larger file is not ours: read as missing, never rewritten (it is read on the UI thread).
constexpr LONGLONG kMaxFileSize = 1 << 20;

// The data folder held by its own name and APP.ini opened through that folder's handle: the
// bytes read and written are the checked file's, whatever happens to the folders above.
class CIniHold {
public:
    // write: held for writing as user, who must be active: with no token for the user nothing
    // is written. A missing file is made only where the user may make it, and an existing one
    // written only where the user may write it.
    CIniHold(const std::wstring& folder, const CAsSignedInUser* user, const HeldHook& onHeld)
    {
        // The product reads its settings expecting this locale.
        _wsetlocale(LC_ALL, L"en_GB.UTF-8");
        const bool write = user != nullptr;
        if (folder.empty() || (write && !user->IsActive()) ||
            m_folder.HoldFolder(folder) != CPlainPathHold::Result::kHeld)
            return;
        m_result = m_file.HoldFileIn(m_folder, kFileName, false, write);
        if (m_result == CPlainPathHold::Result::kMissing && write && user->MayMakeIn(m_folder.Handle(), true))
            m_result = m_file.HoldFileIn(m_folder, kFileName, true, write);
        // Asked through the handle held: the file checked is the file written.
        if (IsHeld() && write && !user->MayWrite(m_file.Handle())) {
            m_file.Release();
            m_result = CPlainPathHold::Result::kRefused;
        }
        if (IsHeld() && onHeld)
            onHeld();
    }
    [[nodiscard]] bool IsHeld() const { return m_result == CPlainPathHold::Result::kHeld; }

    // The file's bytes; false when it cannot be read whole or is over the bound.
    [[nodiscard]] bool Read(std::string* bytes) const
    {
        LARGE_INTEGER size = {};
        LARGE_INTEGER start = {};
        if (!IsHeld() || !GetFileSizeEx(m_file.Handle(), &size) || size.QuadPart < 0 || size.QuadPart > kMaxFileSize ||
            !SetFilePointerEx(m_file.Handle(), start, nullptr, FILE_BEGIN))
            return false;
        bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        if (!bytes->empty() && !ReadFile(m_file.Handle(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr))
            return false;
        // Another writer may have cut it meanwhile.
        bytes->resize(read);
        return true;
    }

    // Replaces the whole content; never past what Read reads back, or the poll would never
    // see the full setup's answer.
    [[nodiscard]] bool Write(const std::string& bytes) const
    {
        LARGE_INTEGER start = {};
        DWORD written = 0;
        return IsHeld() && bytes.size() <= static_cast<size_t>(kMaxFileSize) &&
               SetFilePointerEx(m_file.Handle(), start, nullptr, FILE_BEGIN) &&
               (bytes.empty() ||
                (WriteFile(m_file.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size())) &&
               SetEndOfFile(m_file.Handle()) && FlushFileBuffers(m_file.Handle());
    }

private:
    CPlainPathHold m_folder;
    CPlainPathHold m_file;
    CPlainPathHold::Result m_result = CPlainPathHold::Result::kRefused;
};

std::wstring ValueIn(const CProfileText& text, const std::wstring& key)
{
    std::wstring value;
    if (!text.Find(kSection, key, &value))
        return kMissing;
    if (value.size() >= kValueSize)
        value.resize(kValueSize - 1);
    return value;
}

} // namespace

CAppIni::CAppIni(const std::wstring& dataFolder, UserTokenSource user, HeldHook onHeld)
    : m_folder(dataFolder), m_path(dataFolder.empty() ? std::wstring() : dataFolder + L"\\" + kFileName),
      m_user(std::move(user)), m_onHeld(std::move(onHeld))
{
}

bool CAppIni::PrepareInstall() const
{
    // A missing APP.ini is made, empty, as the signed-in user: the data folder is the user's.
    const CAsSignedInUser asUser(m_user);
    const CIniHold hold(m_folder, &asUser, m_onHeld);
    std::string bytes;
    if (!hold.Read(&bytes))
        return false;
    CProfileText text = CProfileText::FromBytes(bytes);
    // "error" is what a failed read of the product gives: no channel either.
    if (ValueIn(text, L"channel") == kMissing)
        text.Set(kSection, L"channel", L"darozeved");
    text.Set(kSection, L"active", L"0");
    return hold.Write(text.ToBytes());
}

bool CAppIni::IsSetupActive() const
{
    return ReadInstallValue(L"active") == L"1";
}

std::wstring CAppIni::ReadInstallValue(const std::wstring& key) const
{
    const CIniHold hold(m_folder, nullptr, m_onHeld);
    std::string bytes;
    if (!hold.Read(&bytes))
        return kMissing;
    return ValueIn(CProfileText::FromBytes(bytes), key);
}

bool CAppIni::WriteInstallValue(const std::wstring& key, const std::wstring& value) const
{
    const CAsSignedInUser asUser(m_user);
    const CIniHold hold(m_folder, &asUser, m_onHeld);
    std::string bytes;
    if (!hold.Read(&bytes))
        return false;
    CProfileText text = CProfileText::FromBytes(bytes);
    text.Set(kSection, key, value);
    return hold.Write(text.ToBytes());
}
