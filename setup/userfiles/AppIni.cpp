#include "userfiles/AppIni.h"

#include "userfiles/HeldUserFile.h"
#include "userfiles/ProfileText.h"

#include <windows.h>

#include <clocale>

namespace {

constexpr wchar_t kSection[] = L"Install";
constexpr wchar_t kFileName[] = L"APP.ini";
constexpr wchar_t kMissing[] = L"error";
// What the profile functions' callers here read into: 259 characters and the zero.
constexpr size_t kValueSize = 260;

// The product reads its settings expecting this locale.
void UseProductLocale()
{
    _wsetlocale(LC_ALL, L"en_GB.UTF-8");
}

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

bool CAppIni::Change(const std::function<void(CProfileText&)>& change) const
{
    // A missing APP.ini is made, empty, as the signed-in user: the data folder is the user's.
    UseProductLocale();
    const CAsSignedInUser asUser(m_user);
    const CHeldUserFile hold(m_folder, kFileName, &asUser, m_onHeld);
    std::string bytes;
    if (!hold.Read(&bytes))
        return false;
    CProfileText text = CProfileText::FromBytes(bytes);
    change(text);
    return hold.Write(text.ToBytes());
}

bool CAppIni::PrepareInstall() const
{
    return Change([](CProfileText& text) {
        // "error" is what a failed read of the product gives: no channel either.
        if (ValueIn(text, L"channel") == kMissing)
            text.Set(kSection, L"channel", L"darozeved");
        text.Set(kSection, L"active", L"0");
    });
}

bool CAppIni::IsSetupActive() const
{
    return ReadInstallValue(L"active") == L"1";
}

std::wstring CAppIni::ReadInstallValue(const std::wstring& key) const
{
    UseProductLocale();
    const CHeldUserFile hold(m_folder, kFileName, nullptr, m_onHeld);
    std::string bytes;
    if (!hold.Read(&bytes))
        return kMissing;
    return ValueIn(CProfileText::FromBytes(bytes), key);
}

bool CAppIni::WriteInstallValue(const std::wstring& key, const std::wstring& value) const
{
    return Change([&](CProfileText& text) { text.Set(kSection, key, value); });
}
