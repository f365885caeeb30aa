#include "AppIni.h"

#include "PlainPath.h"

#include <windows.h>

#include <clocale>

namespace {

constexpr wchar_t kSection[] = L"Install";
constexpr wchar_t kMissing[] = L"error";
constexpr DWORD kValueSize = 260;

// The product reads its settings expecting this locale.
void UseSettingsLocale()
{
    _wsetlocale(LC_ALL, L"en_GB.UTF-8");
}

// The data folder and APP.ini held by their own names for one profile call: what the call opens
// by name is the file checked, and neither can be renamed or replaced under it.
class CIniHold {
public:
    CIniHold(const std::wstring& folder, const std::wstring& file, bool create)
    {
        if (m_folder.HoldFolder(folder) != CPlainPathHold::Result::kHeld)
            return;
        m_result = m_file.HoldFile(file, create);
    }
    [[nodiscard]] bool IsHeld() const { return m_result == CPlainPathHold::Result::kHeld; }
    [[nodiscard]] bool IsMissing() const { return m_result == CPlainPathHold::Result::kMissing; }

private:
    CPlainPathHold m_folder;
    CPlainPathHold m_file;
    CPlainPathHold::Result m_result = CPlainPathHold::Result::kRefused;
};

} // namespace

CAppIni::CAppIni(const std::wstring& dataFolder)
    : m_folder(dataFolder), m_path(dataFolder.empty() ? std::wstring() : dataFolder + L"\\APP.ini")
{
}

bool CAppIni::PrepareInstall() const
{
    // Made here, empty, when missing: the profile functions would follow a link planted under
    // the name between a check and their own open.
    const CIniHold hold(m_folder, m_path, true);
    if (!hold.IsHeld())
        return false;
    bool ok = true;
    if (ReadInstallValue(L"channel") == kMissing)
        ok = WriteInstallValue(L"channel", L"darozeved");
    return WriteInstallValue(L"active", L"0") && ok;
}

bool CAppIni::IsSetupActive() const
{
    return ReadInstallValue(L"active") == L"1";
}

std::wstring CAppIni::ReadInstallValue(const std::wstring& key) const
{
    if (m_path.empty())
        return kMissing;
    const CIniHold hold(m_folder, m_path, false);
    if (!hold.IsHeld())
        return kMissing;
    UseSettingsLocale();
    wchar_t value[kValueSize] = {};
    const DWORD length = GetPrivateProfileStringW(kSection, key.c_str(), kMissing, value, kValueSize, m_path.c_str());
    return std::wstring(value, length);
}

bool CAppIni::WriteInstallValue(const std::wstring& key, const std::wstring& value) const
{
    if (m_path.empty())
        return false;
    const CIniHold hold(m_folder, m_path, true);
    if (!hold.IsHeld())
        return false;
    UseSettingsLocale();
    return WritePrivateProfileStringW(kSection, key.c_str(), value.c_str(), m_path.c_str()) != FALSE;
}
