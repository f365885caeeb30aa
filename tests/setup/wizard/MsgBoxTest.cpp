// The message box driven by real clicks and keys while it runs modally.
#include "AppTestSupport.h"
#include "wizard/ZVMsgBox.h"

#include <gtest/gtest.h>

#include "control/ControlUI.h"
#include "layout/ContainerUI.h"

#include "../../support/GuiObjectCount.h"

using namespace ZvUI;
using apptest::CTimerScript;

namespace {

// Runs the close question modally with two button captions while the script's step drives the box
// from inside its run. The CTimerScript is built before ShowZVMsgBox and outlives it. The tests
// expect 1 from okBtn, 2 from cancelBtn and 0 from the close button or a system close.
int ShowPlainBox(LPCWSTR first, LPCWSTR second, CTimerScript::Step step)
{
    CTimerScript script(std::move(step));
    return ShowZVMsgBox(nullptr, kZvWindowCaption, L"确定关闭？", L"关闭后将中断安装流程", first, second, nullptr,
                        kZvWindowStyle, kZvWindowExStyle, true);
}

// A control missing from the skin counts as not shown instead of being dereferenced.
bool IsShown(CPaintManagerUI& pm, LPCWSTR name)
{
    CControlUI* control = pm.FindControl(name);
    return control != nullptr && control->IsVisible();
}

// A host for the dimmed box: a plain window of the program with a container root.
class HostWindow : public CZVObjectWnd {
public:
    // The root's borderround of 8,8 is what the dimming layer is expected to copy (layerRound.cx
    // == 8 below).
    HostWindow()
    {
        m_skinFile = L"<Window size=\"400,300\"><VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\" "
                     L"borderround=\"8,8\"><Label name=\"body\"/></VerticalLayout></Window>";
        m_className = L"zvdimhost";
    }
    // The base's final-message handling runs first, while the object is still whole. The object
    // then goes to DeleteWhenUnwound, which frees a host closed during the box's modal run without
    // the test deleting it.
    void OnFinalMessage(HWND window) override
    {
        WindowImplBase::OnFinalMessage(window);
        DeleteWhenUnwound(this);
    }
};

} // namespace

TEST(MsgBox, EachButtonEndsTheBoxWithItsResult)
{
    struct Case {
        LPCWSTR control;
        int result;
    };
    // One modal box per case, each closed by clicking the named control; the streamed name
    // identifies the case in a failure.
    for (const Case& c : {Case{L"okBtn", 1}, Case{L"cancelBtn", 2}, Case{L"closebtn", 0}})
        EXPECT_EQ(ShowPlainBox(L"确定", L"取消", apptest::ClickInMsgBox(c.control)), c.result) << c.control;
    // After all three runs, no box window may remain.
    EXPECT_EQ(apptest::FindMsgBox(), nullptr);
}

TEST(MsgBox, TextsAndCaptionsFillTheSkin)
{
    CUIString title, message, first, second;
    // The step returns false while the box has no paint manager yet and is asked again; the texts
    // are read only once the manager exists.
    const int result = ShowPlainBox(L"重试", L"放弃", [&] {
        CPaintManagerUI* pm = apptest::ManagerOf(apptest::FindMsgBox());
        if (pm == nullptr)
            return false;
        title = pm->FindControl(L"zv_txt_title")->GetText();
        message = pm->FindControl(L"zv_txt_msg")->GetText();
        first = pm->FindControl(L"okBtn")->GetText();
        second = pm->FindControl(L"cancelBtn")->GetText();
        return apptest::PostClick(*pm, L"okBtn");
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(title, L"确定关闭？");
    EXPECT_STREQ(message, L"关闭后将中断安装流程");
    EXPECT_STREQ(first, L"重试");
    EXPECT_STREQ(second, L"放弃");
}

TEST(MsgBox, WithoutCaptionsOnlyTheCloseButtonRemains)
{
    // Each flag starts at the opposite of its expected value, so a step that never ran fails every
    // check.
    bool okShown = true, cancelShown = true, closeShown = false;
    const int result = ShowPlainBox(L"", L"", [&] {
        CPaintManagerUI* pm = apptest::ManagerOf(apptest::FindMsgBox());
        if (pm == nullptr)
            return false;
        okShown = IsShown(*pm, L"okBtn");
        cancelShown = IsShown(*pm, L"cancelBtn");
        closeShown = IsShown(*pm, L"closebtn");
        return apptest::PostClick(*pm, L"closebtn");
    });
    EXPECT_FALSE(okShown);
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(closeShown);
    EXPECT_EQ(result, 0);
}

// The first tab stop, the close button, has the focus once the box is laid out, however often
// it was painted; Escape and Return themselves close nothing, and Return presses the focused
// button.
TEST(MsgBox, EscapeAndReturnCloseNothing)
{
    // Runs once with focus cleared before the keys arrive and once with the initial focus left on
    // the close button.
    for (const bool focusOnClose : {false, true}) {
        int tick = 0;
        bool openAfterKeys = false;
        CUIString firstFocus;
        const int result = ShowPlainBox(L"确定", L"取消", [&] {
            const HWND box = apptest::FindMsgBox();
            CPaintManagerUI* pm = apptest::ManagerOf(box);
            // Waits until layout is done and okBtn has a real position, so the recorded focus is
            // the settled one.
            if (pm == nullptr || pm->IsUpdateNeeded() || pm->FindControl(L"okBtn")->GetPos().right == 0)
                return false;
            ++tick;
            if (tick == 1) {
                // Laid out, and nothing painted it since.
                firstFocus = pm->GetFocus() != nullptr ? pm->GetFocus()->GetName() : CUIString(L"-");
                if (!focusOnClose)
                    pm->SetFocus(nullptr);
                for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
                    ::PostMessageW(box, WM_KEYDOWN, key, 0);
                    ::PostMessageW(box, WM_KEYUP, key, 0xC0000001);
                }
                return false;
            }
            // Ticks two and three only wait, so the posted keys are handled before the box is
            // checked.
            if (tick < 4)
                return false;
            // openAfterKeys starts false, which is also the expected value when Return has already
            // pressed the focused close button.
            openAfterKeys = ::IsWindowVisible(box) != FALSE;
            return apptest::PostClick(*pm, L"cancelBtn");
        });
        EXPECT_STREQ(firstFocus, L"closebtn");
        EXPECT_EQ(openAfterKeys, !focusOnClose) << "focus on the close button " << focusOnClose;
        // Return on the close button gives 0; with no focus the keys do nothing, and the later
        // cancel click gives 2.
        EXPECT_EQ(result, focusOnClose ? 0 : 2);
    }
}

TEST(MsgBox, ClosedByTheSystemTheResultIsZero)
{
    // SC_CLOSE sent through WM_SYSCOMMAND must end the box with the same 0 as the close button.
    const int result = ShowPlainBox(L"确定", L"取消", [] {
        const HWND box = apptest::FindMsgBox();
        if (box == nullptr)
            return false;
        ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    });
    EXPECT_EQ(result, 0);
}

// The close question can be asked any number of times: each box gives back its icons and every
// other GDI object it made.
TEST(MsgBox, BoxesShownAgainAndAgainLeaveNoGdiObjectBehind)
{
    bool iconShown = false;
    // Each call shows one box, notes whether it had a big icon and cancels it; click is made once
    // per box and reached by reference from the step.
    const auto showOne = [&] {
        const CTimerScript::Step click = apptest::ClickInMsgBox(L"cancelBtn");
        EXPECT_EQ(ShowPlainBox(L"确定", L"取消", [&] {
                      const HWND box = apptest::FindMsgBox();
                      iconShown = box != nullptr && ::SendMessageW(box, WM_GETICON, ICON_BIG, 0) != 0;
                      return click();
                  }),
                  2);
    };
    // What the first box makes for the process (the skin's fonts and images) stays.
    showOne();
    // The baseline is taken only now; twenty more boxes must leave exactly this count, so even one
    // leaked object per box fails.
    const DWORD before = guicount::GdiObjects();
    for (int i = 0; i < 20; ++i)
        showOne();
    // iconShown holds the value seen in the last box.
    EXPECT_TRUE(iconShown);
    EXPECT_EQ(guicount::GdiObjects(), before);
}

TEST(MsgBox, DimmedBoxCoversTheHostWhileItRuns)
{
    // A non-modal host stays up while ShowDimmedMsgBox runs on its paint manager.
    HostWindow* host = ShowZVWindow<HostWindow>(nullptr, nullptr, false, L"host", nullptr, nullptr,
                                                WS_POPUP | WS_VISIBLE, 0, 1, 0);
    ASSERT_NE(host, nullptr);
    const HWND hostWindow = host->GetHandle();
    CPaintManagerUI& pm = host->GetPaintManager();
    auto* root = static_cast<IContainerUI*>(pm.GetContentRoot()->GetInterface(L"IContainer"));
    ASSERT_NE(root, nullptr);
    // The child count before the box; the dimming layer must be added as the last child and
    // removed again afterwards.
    const int before = root->GetCount();

    int during = 0;
    DWORD layerColor = 0;
    bool layerFloats = false;
    SIZE layerRound = {};
    bool ownerDisabled = false;
    HWND boxOwner = nullptr;
    CTimerScript script([&] {
        const HWND box = apptest::FindMsgBox();
        if (box == nullptr)
            return false;
        // While the box is up, the layer is read as the root's last child, and the host's enabled
        // state and the box's owner are captured.
        during = root->GetCount();
        CControlUI* layer = root->GetItemAt(during - 1);
        layerColor = layer->GetBkColor();
        layerFloats = layer->IsFloat();
        layerRound = layer->GetBorderRound();
        ownerDisabled = !::IsWindowEnabled(hostWindow);
        boxOwner = ::GetWindow(box, GW_OWNER);
        return apptest::PostClick(*apptest::ManagerOf(box), L"cancelBtn");
    });
    // Runs modally; the script above inspects the host during the run and then cancels the box.
    const int result = ShowDimmedMsgBox(pm, L"下载失败！", L"请检查网络", L"确定", L"取消");

    EXPECT_EQ(result, 2);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(layerColor, 0x33000000u);
    EXPECT_TRUE(layerFloats);
    EXPECT_EQ(layerRound.cx, 8);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(boxOwner, hostWindow);
    // After the run the layer is gone and the host is enabled again.
    EXPECT_EQ(root->GetCount(), before);
    EXPECT_TRUE(::IsWindowEnabled(hostWindow));
    ::DestroyWindow(hostWindow);
}

TEST(MsgBox, AHostDestroyedWhileTheBoxRunsIsLeftAlone)
{
    HostWindow* host = ShowZVWindow<HostWindow>(nullptr, nullptr, false, L"host", nullptr, nullptr,
                                                WS_POPUP | WS_VISIBLE, 0, 1, 0);
    ASSERT_NE(host, nullptr);
    const HWND hostWindow = host->GetHandle();
    // Closes the host as soon as the box appears; the box must then end on its own with 0.
    CTimerScript script([&] {
        if (apptest::FindMsgBox() == nullptr)
            return false;
        ::PostMessageW(hostWindow, WM_CLOSE, 0, 0); // as the finish timer does
        return true;
    });
    // The host, its controls and the dimming layer are freed inside the box's modal run.
    EXPECT_EQ(ShowDimmedMsgBox(host->GetPaintManager(), L"确定关闭？", L"关闭后将中断安装流程", L"确定", L"取消"), 0);
    // Both the host window and the box window are gone.
    EXPECT_FALSE(::IsWindow(hostWindow));
    EXPECT_EQ(apptest::FindMsgBox(), nullptr);
}
