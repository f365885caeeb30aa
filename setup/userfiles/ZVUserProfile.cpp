#include "userfiles/ZVUserProfile.h"

#include "userfiles/AppFolders.h"
#include "userfiles/HeldUserFile.h"
#include "userfiles/ProfileText.h"

#include <windows.h>

#include <cstring>
#include <utility>

namespace ZVCore {

namespace {

constexpr wchar_t kSection[] = L"zv_user_profile";
constexpr wchar_t kKey[] = L"zv_user_main_key";
constexpr wchar_t kFileName[] = L"user.ini";

// The value WritePrivateProfileStructW writes for a structure, which GetPrivateProfileStructW
// checks: each byte as two upper-case hexadecimal digits, then one more pair, the sum of the
// bytes modulo 256.
std::wstring StructValue(const void* data, size_t size)
{
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring value;
    value.reserve(2 * size + 2);
    unsigned sum = 0;
    const auto add = [&value, &kDigits](unsigned byte) {
        value += kDigits[(byte >> 4) & 0xF];
        value += kDigits[byte & 0xF];
    };
    for (size_t i = 0; i < size; ++i) {
        const unsigned byte = static_cast<const unsigned char*>(data)[i];
        add(byte);
        sum += byte;
    }
    add(sum & 0xFF);
    return value;
}

// Copies UTF-8 text into a zero-terminated field, cutting what does not fit before the
// character that would not fit whole, never inside it.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text)
{
    size_t length = text.size() < N - 1 ? text.size() : N - 1;
    if (length < text.size()) {
        // Continuation bytes are 10xxxxxx: back off to the lead byte of the cut character.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

void SetUnder(std::mutex& lock, std::string& field, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    field = text;
}

} // namespace

ZVUserProfile& ZVUserProfile::Instance()
{
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    static ZVUserProfile profile;
    return profile;
}

void ZVUserProfile::SetText1(const std::string& text)
{
    SetUnder(m_lockA, m_text1, text);
}

void ZVUserProfile::SetText2(const std::string& text)
{
    SetUnder(m_lockA, m_text2, text);
}

void ZVUserProfile::SetText3(const std::string& text)
{
    SetUnder(m_lockA, m_text3, text);
}

void ZVUserProfile::SetText4(const std::string& text)
{
    SetUnder(m_lockB, m_text4, text);
}

std::string ZVUserProfile::GetText3() const
{
    std::lock_guard<std::mutex> lock(m_lockA);
    return m_text3;
}

std::string ZVUserProfile::GetText5() const
{
    std::lock_guard<std::mutex> lock(m_lockB);
    return m_text5;
}

bool ZVUserProfile::IsText2Empty() const
{
    std::lock_guard<std::mutex> lock(m_lockA);
    return m_text2.empty();
}

void ZVUserProfile::SetLevel(int level)
{
    {
        std::lock_guard<std::mutex> lock(m_lockA);
        m_level.exchange(level);
    }
    Save();
}

int ZVUserProfile::GetLevelLocked() const
{
    std::lock_guard<std::mutex> lock(m_lockA);
    return m_level.load();
}

void ZVUserProfile::Reset()
{
    SetLevel(1);
    m_userId.store(0);
    {
        std::lock_guard<std::mutex> lock(m_lockA);
        m_text2.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_lockB);
        m_text4.clear();
    }
    Save();
}

ZVUserProfileData ZVUserProfile::Snapshot() const
{
    ZVUserProfileData data = {};
    data.userId = m_userId.load();
    const int level = m_level.load();
    data.level = level < 0 ? 0 : level;
    // Under the lock: another thread may be replacing the texts meanwhile.
    std::lock_guard<std::mutex> lock(m_lockB);
    CopyField(data.text4, m_text4);
    CopyField(data.text5, m_text5);
    return data;
}

bool ZVUserProfile::Save()
{
    std::lock_guard<std::mutex> saving(m_saveLock);
    const ZVUserProfileData data = Snapshot();
    const std::wstring folder = GetRoamingDataFolder();
    if (folder.empty())
        return false;
    // The writer may be elevated and every name on the way is the user's to set (the shell-folder
    // value, links above, a link or a second name at user.ini): each level is made through its
    // parent's handle and the file through its folder's, as the user, whose rights decide. The
    // bytes go through the handle held, never by the name again.
    (void)PrepareDataFolderAt(folder, m_user, m_around); // a level missing shows in the hold
    const CAsSignedInUser asUser(m_user);
    const CHeldUserFile file(folder, kFileName, &asUser);
    std::string bytes;
    if (!file.Read(&bytes))
        return false;
    CProfileText text = CProfileText::FromBytes(std::move(bytes));
    text.Set(kSection, kKey, StructValue(&data, sizeof(data)));
    return file.Write(text.ToBytes());
}

void ZVUserProfile::SetUser(UserTokenSource user, FolderMaker around)
{
    std::lock_guard<std::mutex> saving(m_saveLock);
    m_user = user ? std::move(user) : UserTokenSource(GetSignedInUserToken);
    m_around = std::move(around);
}

} // namespace ZVCore
