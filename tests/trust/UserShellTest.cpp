// Which shell runs a verb: the installer's own only when it is not elevated.
#include "UserShell.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace ZvTrust;

namespace {

// One shell's record of what it was asked to run.
struct ShellLog {
    bool takes = true;
    std::vector<std::wstring> runs;
    ShellRunner Runner()
    {
        return [this](const std::wstring& file, const wchar_t* verb, int show) {
            runs.push_back(std::wstring(verb) + L" " + file + L" " + std::to_wstring(show));
            return takes;
        };
    }
};

} // namespace

TEST(UserShell, AnElevatedProcessLeavesTheVerbToTheDesktopShellOnly)
{
    const std::wstring url = L"http://127.0.0.1/agreement.html";
    const std::wstring asked = L"open " + url + L" 5";
    const struct {
        const char* what;
        bool elevated;
        bool desktopReached;
        bool result;
        size_t here;    // runs in this process
        size_t desktop; // runs in the desktop shell
    } cases[] = {
        {"elevated, the shell reached", true, true, true, 0, 1},
        {"elevated, no shell to reach: nothing opens", true, false, false, 0, 1},
        {"not elevated", false, true, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShellLog here, desktop;
        desktop.takes = c.desktopReached;
        EXPECT_EQ(RunShellVerbAsUser(url, L"open", SW_SHOW, c.elevated, {here.Runner(), desktop.Runner()}), c.result);
        ASSERT_EQ(here.runs.size(), c.here);
        ASSERT_EQ(desktop.runs.size(), c.desktop);
        for (const auto& run : here.runs)
            EXPECT_EQ(run, asked);
        for (const auto& run : desktop.runs)
            EXPECT_EQ(run, asked);
    }
    // Elevated with no way to the desktop shell at all: still never here.
    ShellLog here;
    EXPECT_FALSE(RunShellVerbAsUser(url, L"open", SW_SHOW, true, {here.Runner(), nullptr}));
    EXPECT_TRUE(here.runs.empty());
}
