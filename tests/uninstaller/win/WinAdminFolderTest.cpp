// Folders held under the rule for folders only administrators write (the rule itself on
// descriptors: tests/trust), by their own path and without delete sharing.

#include "StandIns.h"
#include "WinAdminFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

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
