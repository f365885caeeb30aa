/*
 * Tests the one CInstallOptions object the process shares: its defaults on first use, that
 * concurrent calls from several threads all get that same object, and that setters are read back
 * through later Instance calls. Because the rows share that object, the first row must be the
 * first to ask for it, and the last row restores the folder and both flags it changed so later
 * callers see the defaults again.
 */
#include "TestFolder.h"
#include "util/InstallOptions.h"
#include "util/ShellFunctions.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <thread>
#include <vector>

// The first row to ask for the options: an empty default folder an earlier program left is
// taken away first, so that the options are seen making it, and the one they make goes after.
TEST(InstallOptions, StartsWithTheDefaultFolderCreatedAndBothFlagsOn)
{
    const std::wstring programs = GetSpecialFolder(CSIDL_PROGRAM_FILESX86);
    const std::wstring expected = programs + L"\\Velmora";
    RemoveDirectoryW(expected.c_str());
    ASSERT_FALSE(FolderExists(expected)) << "an earlier program's folder, not empty";
    const CAddedEntries made(programs, L"Velmora");
    CInstallOptions& options = CInstallOptions::Instance();
    EXPECT_EQ(options.GetInstallFolder(), expected);
    EXPECT_TRUE(FolderExists(expected));
    EXPECT_TRUE(options.IsDesktopShortcut());
    EXPECT_TRUE(options.IsTaskbar());
    // ProductFolder appends the product name to the install folder, giving a doubled
    // "\Velmora\Velmora" here.
    EXPECT_EQ(options.ProductFolder(), expected + L"\\Velmora");
}

TEST(InstallOptions, EveryThreadGetsTheSameObject)
{
    std::vector<CInstallOptions*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &CInstallOptions::Instance(); });
    for (std::thread& t : threads)
        t.join();
    for (CInstallOptions* options : seen)
        EXPECT_EQ(options, &CInstallOptions::Instance());
}

TEST(InstallOptions, ChangesAreSeenByLaterCallers)
{
    CInstallOptions& options = CInstallOptions::Instance();
    const std::wstring saved = options.GetInstallFolder();
    options.SetInstallFolder(L"D:\\Tools");
    options.SetDesktopShortcut(false);
    options.SetTaskbar(false);
    EXPECT_EQ(CInstallOptions::Instance().GetInstallFolder(), L"D:\\Tools");
    EXPECT_EQ(CInstallOptions::Instance().ProductFolder(), L"D:\\Tools\\Velmora");
    EXPECT_FALSE(CInstallOptions::Instance().IsDesktopShortcut());
    EXPECT_FALSE(CInstallOptions::Instance().IsTaskbar());
    options.SetInstallFolder(saved);
    options.SetDesktopShortcut(true);
    options.SetTaskbar(true);
}
