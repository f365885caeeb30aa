// The rule for folders only administrators write, on descriptors built from SDDL (Wine keeps no
// DACL of its own, so the rule is shown on what it is handed), and on folders held under it.

#include "StandIns.h"
#include "WinAdminFolder.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kTi[] = L"S-1-5-80-956008885-3418522649-1831038044-1850803524-2089737520";

std::string narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

// The descriptor the SDDL names, judged; fails the test when it cannot be made.
bool adminOnly(const std::wstring &sddl)
{
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made, nullptr)) {
        ADD_FAILURE() << "not made: " << narrow(sddl);
        return false;
    }
    const bool result = isAdminOnlyDescriptor(made);
    LocalFree(made);
    return result;
}

} // namespace

TEST(WinAdminFolder, OwnerAndEveryEntryThatReachesTheFolderOrItsFiles)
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
    for (const auto &c : cases)
        EXPECT_EQ(adminOnly(c.sddl), c.adminOnly) << narrow(c.sddl);

    // A null DACL lets everyone do everything.
    PSID owner = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(L"BA", &owner));
    SECURITY_DESCRIPTOR nullDacl = {};
    ASSERT_TRUE(InitializeSecurityDescriptor(&nullDacl, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&nullDacl, owner, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&nullDacl, TRUE, nullptr, FALSE));
    EXPECT_FALSE(isAdminOnlyDescriptor(&nullDacl));
    LocalFree(owner);
    EXPECT_FALSE(isAdminOnlyDescriptor(nullptr));
}

// Under Wine a folder's owner is the process's user, which stands in for the administrators:
// what tells the folders apart is whether the mode lets everyone write.
TEST(WinAdminFolder, HeldOnlyWhereOnlyAdministratorsWriteAndByItsOwnPath)
{
    const StandInFolder everyones(Writers::Everyone);
    const StandInFolder admins(Writers::OwnerAlone, Under::ProgramFiles);
    WinAdminFolder folder;
    EXPECT_FALSE(folder.hold(everyones.path()));
    EXPECT_FALSE(folder.isHeld());
    EXPECT_FALSE(folder.holdReached(everyones.path()));
    EXPECT_TRUE(folder.hold(admins.path()));
    EXPECT_TRUE(folder.isHeld());
    EXPECT_EQ(folder.path(), admins.path());

    // Reached through a link: the hold wants the folder's own path; held as reached, the
    // folder is named by its own.
    const std::wstring links = unixPath(ZV_TEST_LINKS);
    EXPECT_FALSE(folder.hold(links + L"\\alias"));
    EXPECT_TRUE(folder.hold(links + L"\\real"));
    EXPECT_TRUE(folder.holdReached(links + L"\\alias"));
    EXPECT_EQ(folder.path(), links + L"\\real");
    EXPECT_FALSE(folder.hold(admins.sub(L"gone")));
    EXPECT_FALSE(folder.isHeld());
    EXPECT_TRUE(folder.path().empty());
}

// Windows' rule, run here through the seam: a folder the process's own user owns is not the
// administrators', however its DACL reads. Only Wine's rule lets that user stand in for them.
TEST(WinAdminFolder, UnderWindowsRuleTheProcessUserOwnsNoAdministratorsFolder)
{
    const StandInFolder admins(Writers::OwnerAlone, Under::ProgramFiles);
    WinAdminFolder folder;
    ASSERT_TRUE(folder.hold(admins.path()));
    setFolderRuleForTests(FolderRule::Windows);
    const bool heldUnderWindowsRule = folder.hold(admins.path());
    const bool reachedUnderWindowsRule = folder.holdReached(admins.path());
    setFolderRuleForTests(FolderRule::Platform);
    EXPECT_FALSE(heldUnderWindowsRule);
    EXPECT_FALSE(reachedUnderWindowsRule);
    EXPECT_FALSE(folder.isHeld());
    EXPECT_TRUE(folder.hold(admins.path()));
}

// Every opening of a folder to be held shares no delete: Windows then refuses another process's
// rename or removal of it while held (Wine does not, for folders).
TEST(WinAdminFolder, HeldWithoutDeleteSharing)
{
    const StandInFolder admins(Writers::OwnerAlone, Under::ProgramFiles);
    struct Opening {
        std::wstring path;
        DWORD share;
    };
    std::vector<Opening> openings;
    setFolderOpenWatchForTests([&](const std::wstring &path, DWORD, DWORD share) { openings.push_back({path, share}); });
    WinAdminFolder folder;
    const bool held = folder.hold(admins.path());
    const bool reached = folder.holdReached(unixPath(ZV_TEST_LINKS) + L"\\alias");
    setFolderOpenWatchForTests(nullptr);
    EXPECT_TRUE(held);
    EXPECT_TRUE(reached);
    ASSERT_GE(openings.size(), 3u);
    for (const Opening &opening : openings) {
        SCOPED_TRACE(narrow(opening.path));
        EXPECT_EQ(opening.share & FILE_SHARE_DELETE, 0u);
    }
}
