// The white message box from its own skin archive, driven by real clicks while it runs, and the
// finish page's shortcut writer.
#include "AppTestSupport.h"
#include "TestFolder.h"
#include "util/FontMonitor.h"
#include "util/InstallOptions.h"
#include "util/ZVReg.h"
#include "wizard/SkinPackage.h"
#include "wizard/ZVInstallPages.h"
#include "wizard/ZVWhiteMsgBox.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "control/ControlUI.h"
#include "manager/DpiHelper.h"

using namespace ZvUI;
using apptest::CTimerScript;

namespace {

// Both helpers pass the box's name to the shared test support, so every test finds and clicks
// inside the same box.
HWND FindWhiteBox()
{
    return apptest::FindBox(L"zvwhitemsgbox");
}

CTimerScript::Step ClickInWhiteBox(LPCWSTR control)
{
    return apptest::ClickInBox(L"zvwhitemsgbox", control);
}

// False both when the control is absent and when it is hidden.
bool IsShown(CPaintManagerUI& pm, LPCWSTR name)
{
    CControlUI* control = pm.FindControl(name);
    return control != nullptr && control->IsVisible();
}

// The white box's skin is its own archive (resource 112 of this binary, the alternative skin
// source); the program's skin comes back afterwards.
class WhiteMsgBox : public ::testing::Test {
protected:
    // Swaps in the box's own archive before each test; TearDown loads the program's skin package
    // again. Each starts by clearing the archive so the next memory archive can load.
    void SetUp() override
    {
        CPaintManagerUI::SetResourceArchive(L"", false); // lets another memory archive in
        ASSERT_TRUE(ZVCore::LoadSkinResource());
    }
    void TearDown() override
    {
        CPaintManagerUI::SetResourceArchive(L"", false);
        ASSERT_TRUE(LoadSkinPackage());
    }

    // Runs the modal box while a timer script carrying step acts on it, and returns the box's
    // result. The script lives until ShowZVWhiteMsgBox returns.
    static int Show(HWND parent, LPCWSTR ok, LPCWSTR cancel, bool closeButton, CTimerScript::Step step)
    {
        CTimerScript script(std::move(step));
        return ShowZVWhiteMsgBox(parent, kZvWindowCaption, L"提示", L"白色提示框的内容", ok, cancel, nullptr,
                                 kZvWindowStyle, kZvWindowExStyle, closeButton, 7);
    }
};

} // namespace

// OK ends the box with 1, Cancel with 2 and the close button with 0; after each run no box is left
// open.
TEST_F(WhiteMsgBox, EachButtonEndsTheBoxWithItsResult)
{
    struct Case {
        LPCWSTR control;
        int result;
    };
    for (const Case& c : {Case{L"okBtn", 1}, Case{L"cancelBtn", 2}, Case{L"closebtn", 0}})
        EXPECT_EQ(Show(nullptr, L"确定", L"取消", true, ClickInWhiteBox(c.control)), c.result) << c.control;
    EXPECT_EQ(FindWhiteBox(), nullptr);

    // The close button hidden: the two captions still give 1 and 2.
    EXPECT_EQ(Show(nullptr, L"好", L"不", false, ClickInWhiteBox(L"cancelBtn")), 2);
    EXPECT_EQ(Show(nullptr, L"好", L"不", false, ClickInWhiteBox(L"okBtn")), 1);
}

TEST_F(WhiteMsgBox, ContentSitsInsideItsShadowFrame)
{
    // The start values are the opposite of those expected, so a step that never ran fails the
    // checks.
    bool okShown = true, cancelShown = true, closeShown = false;
    RECT content = {}, client = {}, caption = {};
    const RECT kInside = {16, 16, 416, 216};
    SIZE initial = {};
    // The step returns false until the content root has a non-empty position; it then records the
    // layout and returns the result of posting a click on close.
    const int result = Show(nullptr, L"", L"", true, [&] {
        const HWND box = FindWhiteBox();
        CPaintManagerUI* pm = box ? apptest::ManagerOf(box) : nullptr;
        if (pm == nullptr || pm->GetContentRoot() == nullptr)
            return false;
        const RECT laidOut = pm->GetContentRoot()->GetPos();
        if (::IsRectEmpty(&laidOut))
            return false;
        okShown = IsShown(*pm, L"okBtn");
        cancelShown = IsShown(*pm, L"cancelBtn");
        closeShown = IsShown(*pm, L"closebtn");
        content = pm->FindControl(L"zv_center_ver")->GetPos();
        ::GetClientRect(box, &client);
        caption = pm->GetCaptionRect();
        initial = pm->GetInitialSize();
        return apptest::PostClick(*pm, L"closebtn");
    });
    // Empty captions hide both buttons, leaving only close.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(okShown);
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(closeShown);
    // The skin's 400 x 200 content, 16 pixels in on every side of a 432 x 232 window.
    EXPECT_EQ(initial.cx, 432);
    EXPECT_EQ(client.bottom, 232);
    EXPECT_TRUE(::EqualRect(&content, &kInside));
    // The 40-pixel caption is measured from the window's top, so the 16-pixel margin adds to it.
    EXPECT_EQ(caption.bottom, 40 + 16);
}

TEST_F(WhiteMsgBox, FitTimerSpreadsTheBoxOverItsOwnerAndCentresTheContent)
{
    const HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 50, 60, 800, 500, nullptr,
                                         nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    RECT boxRect = {};
    RECT padding = {};
    bool sent = false;
    const int result = Show(owner, L"确定", L"取消", true, [&] {
        const HWND box = FindWhiteBox();
        CPaintManagerUI* pm = box ? apptest::ManagerOf(box) : nullptr;
        if (pm == nullptr)
            return false;
        // The first pass sends the fit timer synchronously and returns false. The rect is read on
        // a later pass, after the box has moved and laid out again.
        if (!sent) {
            ::SendMessageW(box, WM_TIMER, CZVWhiteMsgBox::kFitOwnerTimer, 0);
            sent = true;
            return false;
        }
        ::GetWindowRect(box, &boxRect);
        padding = pm->FindControl(L"zv_center_ver")->GetPadding();
        return apptest::PostClick(*pm, L"okBtn");
    });
    EXPECT_EQ(result, 1);
    // The box now covers its 800 x 500 owner at (50, 60): 50 + 800 = 850, 60 + 500 = 560.
    EXPECT_EQ(boxRect.left, 50);
    EXPECT_EQ(boxRect.top, 60);
    EXPECT_EQ(boxRect.right, 850);
    EXPECT_EQ(boxRect.bottom, 560);
    // The 400 x 200 content is centred by padding: (800 - 400) / 2 = 200 and (500 - 200) / 2 =
    // 150.
    EXPECT_EQ(padding.left, (800 - 400) / 2);
    EXPECT_EQ(padding.top, (500 - 200) / 2);
    // The owner is enabled again once the box has ended.
    EXPECT_TRUE(::IsWindowEnabled(owner));
    ::DestroyWindow(owner);
}

// --- the finish page's shortcut writer ---

// Links an earlier run left would pass for the ones written: they go first. What the row adds
// (the menu folder, the default install folder the options make, the Uninstall key) goes after.
TEST(FinishPage, WriteShortcutsMakesTheUninstallEntryAndStartMenuLinks)
{
    wchar_t programs[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE));
    const std::wstring menu = std::wstring(programs) + L"\\Tessaly";
    // A menu folder surviving an earlier run stops the test, since the links checked below would
    // already exist.
    ASSERT_TRUE(RemoveLeftoverFolder(menu)) << "an earlier run's menu folder stays";
    const CAddedEntries menuLeft(programs, L"Tessaly");
    wchar_t programFiles[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILESX86, FALSE));
    const CAddedEntries installLeft(programFiles, L"Velmora");
    struct UninstallKeyLeft {
        // Notes whether the Uninstall key existed; if it did not, the key is deleted from the
        // 32-bit view when the test ends.
        std::wstring key = ZVCore::GetUninstallKeyPath();
        bool had = KeyHolds(key);
        ~UninstallKeyLeft()
        {
            if (!had)
                ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_32KEY, 0);
        }
        static bool KeyHolds(const std::wstring& path)
        {
            HKEY key = nullptr;
            if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
                return false;
            ::RegCloseKey(key);
            return true;
        }
    } uninstallLeft;

    CInstallOptions& options = CInstallOptions::Instance();
    const std::wstring before = options.GetInstallFolder();
    CTestFolder folder(L"shortcuts");
    // The install folder points at a test folder only for WriteShortcuts and is restored right
    // after.
    options.SetInstallFolder(folder.Path());
    const std::wstring product = folder.Path() + L"\\Velmora";

    CPaintManagerUI pm;
    CZVInstallPage3 page(pm);
    EXPECT_TRUE(page.WriteShortcuts());
    options.SetInstallFolder(before);

    EXPECT_NE(::GetFileAttributesW((menu + L"\\Tessaly.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW((menu + L"\\卸载Tessaly.lnk").c_str()), INVALID_FILE_ATTRIBUTES);

    wchar_t location[MAX_PATH] = {};
    // size is given in bytes, as RegGetValueW expects.
    DWORD size = sizeof(location);
    const std::wstring entry = ZVCore::GetUninstallEntryPath();
    // RRF_SUBKEY_WOW6432KEY reads the 32-bit registry view, the same view the cleanup deletes
    // from.
    EXPECT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, entry.c_str(), L"InstallLocation",
                             RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr, location, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(location), product);

    ::DeleteFileW((menu + L"\\Tessaly.lnk").c_str());
    ::DeleteFileW((menu + L"\\卸载Tessaly.lnk").c_str());
    ::RemoveDirectoryW(menu.c_str());
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), KEY_WOW64_32KEY, 0);
}
