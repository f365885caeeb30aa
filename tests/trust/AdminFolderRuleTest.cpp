// The rule for folders only the system and the administrators write, on descriptors built from
// SDDL or by hand as Windows keeps them (Wine keeps no DACL of its own, so the rule is shown on what
// it is handed): the protected folder a program makes for itself, and a program's folder.
#include "AdminFolderRule.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <cwchar>
#include <string>
#include <vector>

using ZvTrust::IsAdminOnlyDescriptor;
using ZvTrust::kProgramFolderRule;
using ZvTrust::kProtectedFolderRule;

namespace {

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

struct Descriptor {
    PSECURITY_DESCRIPTOR security = nullptr;
    ~Descriptor() { LocalFree(security); }
};

// A descriptor made from SDDL, or null when this system's SDDL cannot say it.
bool FromSddl(const std::wstring& sddl, Descriptor* made)
{
    return ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made->security,
                                                               nullptr) != FALSE;
}

// Owner the administrators, a protected DACL: the system's full control and one entry of the
// given type, flags, rights and trustee, a condition or object type after it where the type has one.
class CHandMadeDescriptor {
public:
    CHandMadeDescriptor(BYTE type, BYTE flags, ACCESS_MASK mask, const wchar_t* trustee)
    {
        ConvertStringSidToSidW(L"BA", &m_owner);
        ConvertStringSidToSidW(trustee, &m_trustee);
        ConvertStringSidToSidW(L"SY", &m_system);
        std::vector<BYTE> ace(sizeof(ACE_HEADER) + sizeof(ACCESS_MASK));
        const bool object = type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
        if (object) {
            const DWORD objectFlags = ACE_OBJECT_TYPE_PRESENT;
            const BYTE* bytes = reinterpret_cast<const BYTE*>(&objectFlags);
            ace.insert(ace.end(), bytes, bytes + sizeof(objectFlags));
            ace.insert(ace.end(), sizeof(GUID), 0x5A);
        }
        const BYTE* sid = static_cast<const BYTE*>(m_trustee);
        ace.insert(ace.end(), sid, sid + GetLengthSid(m_trustee));
        if (type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE)
            ace.insert(ace.end(), {'a', 'r', 't', 'x'}); // a conditional expression's mark
        auto* header = reinterpret_cast<ACE_HEADER*>(ace.data());
        header->AceType = type;
        header->AceFlags = flags;
        header->AceSize = static_cast<WORD>(ace.size());
        *reinterpret_cast<ACCESS_MASK*>(ace.data() + sizeof(ACE_HEADER)) = mask;
        m_acl.resize(sizeof(ACL) + 64 + ace.size());
        auto* acl = reinterpret_cast<ACL*>(m_acl.data());
        m_ok = InitializeAcl(acl, static_cast<DWORD>(m_acl.size()), ACL_REVISION_DS) &&
               AddAccessAllowedAce(acl, ACL_REVISION_DS, FILE_ALL_ACCESS, m_system) &&
               AddAce(acl, ACL_REVISION_DS, MAXDWORD, ace.data(), static_cast<DWORD>(ace.size())) &&
               InitializeSecurityDescriptor(&m_security, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorOwner(&m_security, m_owner, FALSE) &&
               SetSecurityDescriptorDacl(&m_security, TRUE, acl, FALSE) &&
               SetSecurityDescriptorControl(&m_security, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    ~CHandMadeDescriptor()
    {
        LocalFree(m_owner);
        LocalFree(m_trustee);
        LocalFree(m_system);
    }
    CHandMadeDescriptor(const CHandMadeDescriptor&) = delete;
    CHandMadeDescriptor& operator=(const CHandMadeDescriptor&) = delete;

    [[nodiscard]] bool IsMade() const { return m_ok; }
    [[nodiscard]] PSECURITY_DESCRIPTOR Get() { return &m_security; }

private:
    PSID m_owner = nullptr;
    PSID m_trustee = nullptr;
    PSID m_system = nullptr;
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_security = {};
    bool m_ok = false;
};

// Owned by the administrators, with a null DACL; protected or not.
class CNullDacl {
public:
    explicit CNullDacl(bool isProtected)
    {
        m_ok = ConvertStringSidToSidW(L"BA", &m_owner) &&
               InitializeSecurityDescriptor(&m_security, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorOwner(&m_security, m_owner, FALSE) &&
               SetSecurityDescriptorDacl(&m_security, TRUE, nullptr, FALSE) &&
               (!isProtected || SetSecurityDescriptorControl(&m_security, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    }
    ~CNullDacl() { LocalFree(m_owner); }
    CNullDacl(const CNullDacl&) = delete;
    CNullDacl& operator=(const CNullDacl&) = delete;

    [[nodiscard]] bool IsMade() const { return m_ok; }
    [[nodiscard]] PSECURITY_DESCRIPTOR Get() { return &m_security; }

private:
    PSID m_owner = nullptr;
    SECURITY_DESCRIPTOR m_security = {};
    bool m_ok = false;
};

constexpr wchar_t kOurs[] = L"(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

constexpr wchar_t kTi[] = L"S-1-5-80-956008885-3418522649-1831038044-1850803524-2089737520";

// The descriptor the SDDL names, judged by the rule for a program's folder; fails the test when it
// cannot be made.
bool IsProgramFolderAdminOnly(const std::wstring& sddl)
{
    Descriptor made;
    if (!FromSddl(sddl, &made)) {
        ADD_FAILURE() << "not made: " << Narrow(sddl);
        return false;
    }
    return IsAdminOnlyDescriptor(made.security, kProgramFolderRule);
}

} // namespace

TEST(AdminOnlyRule, OwnerProtectionAndTheDacl)
{
    const struct {
        const wchar_t* sddl;
        bool adminOnly;
    } cases[] = {
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
        {L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
        {L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
        {L"O:BAD:P", true}, // nobody at all; the owner may still change that
        {L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {L"O:S-1-5-21-1004336348-1177238915-682003330-1001D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},         // no owner
        {L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},       // inherits from the parent
        {L"O:BAD:AI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {L"O:BA", false},                                          // no DACL: everyone anything
        {L"O:BAD:P(D;OICI;FA;;;WD)(A;OICI;FA;;;BA)", true},       // a denial takes nothing
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FR;;;WD)(A;OICI;GRGX;;;BU)(A;;0x1200a9;;;AU)", true},
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;FA;;;CO)(A;OICI;FA;;;OW)", true}, // the owner: SY or BA
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;FA;;;CG)", false},   // the maker's group may be any
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;FA;;;WD)", false},   // reaches every file made inside
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;CIIO;0x2;;;BU)", false},    // every folder made inside
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;IO;FA;;;WD)", true},        // reaches nothing
    };
    for (const auto& c : cases) {
        Descriptor made;
        ASSERT_TRUE(FromSddl(c.sddl, &made)) << Narrow(c.sddl);
        EXPECT_EQ(IsAdminOnlyDescriptor(made.security, kProtectedFolderRule), c.adminOnly) << Narrow(c.sddl);
    }

    // A null DACL lets everyone do everything.
    CNullDacl nullDacl(true);
    ASSERT_TRUE(nullDacl.IsMade());
    EXPECT_FALSE(IsAdminOnlyDescriptor(nullDacl.Get(), kProtectedFolderRule));
    EXPECT_FALSE(IsAdminOnlyDescriptor(nullptr, kProtectedFolderRule));
}

// Every right that changes what the folder holds or who may, for anyone but the system and the
// administrators, through every kind of entry that grants.
TEST(AdminOnlyRule, AnyWriteForAnyoneElseIsRefused)
{
    const wchar_t* const others[] = {L"WD", L"BU", L"AU", L"IU", L"S-1-5-21-1004336348-1177238915-682003330-1001"};
    const struct {
        const wchar_t* sddl;
        ACCESS_MASK mask;
    } writes[] = {
        {L"0x2", FILE_WRITE_DATA}, {L"0x4", FILE_APPEND_DATA}, {L"0x10", FILE_WRITE_EA},
        {L"0x40", FILE_DELETE_CHILD}, {L"0x100", FILE_WRITE_ATTRIBUTES}, {L"SD", DELETE},
        {L"WD", WRITE_DAC}, {L"WO", WRITE_OWNER}, {L"GW", GENERIC_WRITE}, {L"GA", GENERIC_ALL}, {L"FA", FILE_ALL_ACCESS},
    };
    for (const wchar_t* other : others) {
        for (const auto& write : writes) {
            const std::wstring sddl =
                std::wstring(L"O:BAD:P") + kOurs + L"(A;OICI;" + write.sddl + L";;;" + other + L")";
            Descriptor made;
            ASSERT_TRUE(FromSddl(sddl, &made)) << Narrow(sddl);
            EXPECT_FALSE(IsAdminOnlyDescriptor(made.security, kProtectedFolderRule)) << Narrow(sddl);
        }
    }
    // Object and callback entries, made by hand (Wine's SDDL knows no callback entries).
    const BYTE granting[] = {ACCESS_ALLOWED_ACE_TYPE, ACCESS_ALLOWED_OBJECT_ACE_TYPE, ACCESS_ALLOWED_CALLBACK_ACE_TYPE,
                             ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE};
    for (const BYTE type : granting) {
        for (const auto& write : writes) {
            CHandMadeDescriptor everyone(type, OBJECT_INHERIT_ACE, write.mask, L"WD");
            ASSERT_TRUE(everyone.IsMade()) << static_cast<int>(type);
            EXPECT_FALSE(IsAdminOnlyDescriptor(everyone.Get(), kProtectedFolderRule))
                << "type " << static_cast<int>(type) << " mask " << std::hex << write.mask;
        }
        CHandMadeDescriptor reading(type, OBJECT_INHERIT_ACE, FILE_GENERIC_READ, L"WD");
        EXPECT_TRUE(IsAdminOnlyDescriptor(reading.Get(), kProtectedFolderRule))
            << "reading, type " << static_cast<int>(type);
        CHandMadeDescriptor admins(type, OBJECT_INHERIT_ACE, FILE_ALL_ACCESS, L"BA");
        EXPECT_TRUE(IsAdminOnlyDescriptor(admins.Get(), kProtectedFolderRule))
            << "the administrators, type " << static_cast<int>(type);
    }
    // Denials of every kind take nothing.
    for (const BYTE type : {BYTE(ACCESS_DENIED_ACE_TYPE), BYTE(ACCESS_DENIED_CALLBACK_ACE_TYPE)}) {
        CHandMadeDescriptor denied(type, 0, FILE_ALL_ACCESS, L"WD");
        EXPECT_TRUE(IsAdminOnlyDescriptor(denied.Get(), kProtectedFolderRule))
            << "denial type " << static_cast<int>(type);
    }
    // An entry of a kind not known here may grant anything.
    CHandMadeDescriptor compound(ACCESS_ALLOWED_COMPOUND_ACE_TYPE, 0, FILE_GENERIC_READ, L"WD");
    EXPECT_FALSE(IsAdminOnlyDescriptor(compound.Get(), kProtectedFolderRule));
}

TEST(AdminOnlyRule, AProgramFolderByItsOwnerAndEveryEntryThatReachesItOrItsFiles)
{
    const std::wstring ti = kTi;
    // As Windows sets up "Program Files" and a folder made in it by an installer.
    const std::wstring programFiles = L"O:" + ti + L"D:P(A;;FA;;;" + ti + L")(A;CIIO;GA;;;" + ti
                                      + L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
                                        L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)"
                                        L"(A;;0x1200a9;;;S-1-15-2-1)(A;OICIIO;GXGR;;;S-1-15-2-1)";
    const std::wstring installed = L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)"
                                   L"(A;OICIIOID;GA;;;CO)";
    const std::wstring user = L"S-1-5-21-1004336348-1177238915-682003330-1001";
    const struct {
        std::wstring sddl;
        bool adminOnly;
    } cases[] = {
        {programFiles, true},
        {installed, true}, // inherited, not protected: what reaches it is judged all the same
        {L"O:SYD:(A;OICI;FA;;;SY)", true},
        {L"O:" + ti + L"D:(A;OICI;FA;;;" + ti + L")(A;OICI;0x1200a9;;;WD)", true},
        {L"O:BAD:", true}, // nobody at all
        {L"O:BUD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {L"O:" + user + L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {L"O:WDD:(A;OICI;FA;;;BA)", false},
        {L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false}, // no owner
        {L"O:BA", false},                                // no DACL: everyone anything
        // What a user's own folder grants its maker: the user's write.
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + L")", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;AU)", false},
        // One right each, granted to the folder alone.
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;0x2;;;WD)", false},  // add a file
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;BU)", false},  // add a folder
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;0x40;;;AU)", false}, // delete a child
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;SD;;;BU)", false},   // move the folder away
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;WD;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;WO;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;GW;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;GA;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;;0x100;;;BU)", false},
        // Inherit-only: passed on to files (a program replaced), to folders, or to nothing.
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OIIO;FA;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;CIIO;0x2;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;IO;FA;;;WD)", true},
        // The creator owner becomes whoever makes a file, who must already be able to; the
        // creator's group may be anyone's.
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OICIIO;FA;;;CO)(A;OICI;FA;;;OW)", true},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OICIIO;FA;;;CG)", false},
        // A denial takes nothing away from a grant, and grants nothing.
        {L"O:BAD:(D;OICI;FA;;;WD)(A;OICI;FA;;;BA)", true},
        {L"O:BAD:(D;OICI;0x2;;;BU)(A;OICI;0x1301bf;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FRFX;;;WD)", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramFolderAdminOnly(c.sddl), c.adminOnly) << Narrow(c.sddl);

    // A null DACL lets everyone do everything.
    CNullDacl nullDacl(false);
    ASSERT_TRUE(nullDacl.IsMade());
    EXPECT_FALSE(IsAdminOnlyDescriptor(nullDacl.Get(), kProgramFolderRule));
    EXPECT_FALSE(IsAdminOnlyDescriptor(nullptr, kProgramFolderRule));
}

// The two rules differ where their folders do, and nowhere else: a folder made among every user's
// must be protected and is never TrustedInstaller's; a program's folder may inherit and may be.
TEST(AdminOnlyRule, TheRulesDifferOnlyInProtectionAndTrustedInstaller)
{
    const std::wstring ti = kTi;
    const struct {
        std::wstring sddl;
        bool protectedFolder;
        bool programFolder;
    } cases[] = {
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true, true},
        {L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false, true}, // inherits
        {L"O:" + ti + L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false, true},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + ti + L")", false, true},
        {L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false, false},
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;0x2;;;BU)", false, false},
    };
    for (const auto& c : cases) {
        Descriptor made;
        ASSERT_TRUE(FromSddl(c.sddl, &made)) << Narrow(c.sddl);
        EXPECT_EQ(IsAdminOnlyDescriptor(made.security, kProtectedFolderRule), c.protectedFolder) << Narrow(c.sddl);
        EXPECT_EQ(IsAdminOnlyDescriptor(made.security, kProgramFolderRule), c.programFolder) << Narrow(c.sddl);
    }
}
