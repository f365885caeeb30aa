// Message handling and input: real windows, sent and posted messages, the control
// events they become and their order.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManagerTestSupport.h"
#include "../../support/RealInput.h"
#include "control/ButtonUI.h"
#include "control/ScrollBarUI.h"
#include "layout/HorizontalLayoutUI.h"
#include "layout/VerticalLayoutUI.h"
#include "manager/DpiHelper.h"
#include "richedit/RichEditUI.h"
#include "utils/UIWorkCounts.h"

using namespace ZvUI;
using zvtest::InstallRoot;
using zvtest::Log;
using zvtest::MoveMouse;
using zvtest::NotifyRecorder;
using zvtest::Pump;
using zvtest::PumpUntil;
using zvtest::TestContainer;
using zvtest::TestControl;
using zvtest::TestWindow;

namespace {

using Lines = std::vector<std::wstring>;

// Client rectangles of the three test controls: a and b share a row and c sits below a, so the
// points (20,20), (160,20) and (20,120) used below land in a, b and c.
constexpr RECT kRectA = {10, 10, 110, 60};
constexpr RECT kRectB = {150, 10, 250, 60};
constexpr RECT kRectC = {10, 100, 110, 150};

// Each test gets a fresh TestWindow and NotifyRecorder. The fixture's SetUp resets the shared log
// and the modifier keys, then attaches the recorder so that notifications such as setfocus and
// click reach the log the tests read.
class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::Get().Clear();
        // A Shift left down by an earlier test would turn every Tab below into a backward step, as
        // the Shift+Tab tests show with SetModifiers(true).
        zvtest::SetModifiers(false);
        // Keep the system's own hover messages out of the way; tests post WM_MOUSEHOVER.
        window.manager().SetHoverTime(60000);
        // The recorder is attached before any control is installed; what install itself produces
        // is cleared again in InstallABC.
        window.manager().AddNotifyListener(&recorder);
        // Park the real cursor outside the window.
        ::SetCursorPos(2, 2);
    }
    // Runs even when a test fails part-way, so a held modifier never leaks into the next test.
    void TearDown() override { zvtest::SetModifiers(false); }

    // a, b and c at their rectangles; none is a tab stop unless flags say so.
    void InstallABC(UINT flagsA = 0, UINT flagsB = 0, UINT flagsC = 0)
    {
        // The flags go to the control as given; ControlFlagTabStop and ControlFlagSetCursor are
        // the ones the tests below pass.
        a = new TestControl(L"a", L"TestUI", flagsA);
        b = new TestControl(L"b", L"TestUI", flagsB);
        c = new TestControl(L"c", L"TestUI", flagsC);
        root = InstallRoot(window, {{a, kRectA}, {b, kRectB}, {c, kRectC}});
        // Pumping lets the first layout place a, b and c at their rectangles before any input is
        // posted. Clearing the log afterwards keeps install-time events out of every expectation.
        Pump(30);
        Log::Get().Clear();
    }

    // Posting puts the message through the real queue, so PreTranslate, TranslateMessage and the
    // window procedure all see it, unlike the direct HandleWindowMessage calls some tests make.
    // The pump then delivers it and anything it gives rise to, such as the WM_CHAR of a key down.
    void Post(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        ::PostMessageW(window.hwnd(), msg, wParam, lParam);
        Pump(30);
    }

    TestWindow window;
    NotifyRecorder recorder;
    // Raw pointers into the tree InstallRoot built; they stay null until InstallABC or a test
    // assigns them.
    TestContainer* root = nullptr;
    TestControl* a = nullptr;
    TestControl* b = nullptr;
    TestControl* c = nullptr;
};

// Packs client coordinates the way mouse messages carry them. The WORD casts keep negative values
// in two's complement, so (-5,-5) becomes 0xFFFB in each half.
LPARAM At(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

} // namespace

// --- buttons, focus and capture ---

TEST_F(Input, LeftClickFocusesCapturesAndClicksInOrder)
{
    InstallABC();
    // The down captures the mouse in both Windows and the manager, gives a the focus and makes it
    // the click control. The two events for a are logged in this order, the one with code 24
    // first.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    EXPECT_EQ(::GetCapture(), window.hwnd());
    EXPECT_TRUE(window.manager().IsCaptured());
    EXPECT_EQ(window.manager().GetFocus(), a);
    EXPECT_EQ(window.manager().GetClickControl(), a);
    EXPECT_EQ(::GetFocus(), window.hwnd());
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 24 a", L"E a 13 a"}));
    EXPECT_EQ(Log::Get().Lines(L"N "), (Lines{L"N setfocus a"}));
    // The down event carries the message's client point and its wParam as keyState.
    const auto down = Log::Get().Find(L"E a 13");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].event.mousePoint.x, 20);
    EXPECT_EQ(down[0].event.mousePoint.y, 20);
    EXPECT_EQ(down[0].event.keyState, MK_LBUTTON);

    Log::Get().Clear();
    // (25,22) is still inside a (10..110 by 10..60), so a gets the up event and then the click
    // notification. Capture and the click control are both released, and the stored mouse point
    // follows the up message.
    Post(WM_LBUTTONUP, 0, At(25, 22));
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"E a 14 a", L"N click a"}));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(window.manager().IsCaptured());
    EXPECT_EQ(window.manager().GetClickControl(), nullptr);
    EXPECT_EQ(window.manager().GetMousePos().x, 25);
}

TEST_F(Input, ButtonUpWithoutClickControlSendsNothingAndKeepsCapture)
{
    InstallABC();
    // Capture is taken directly, without a button down, so there is no click control. The up then
    // sends no event and leaves the capture in place.
    window.manager().SetCapture();
    Post(WM_LBUTTONUP, 0, At(20, 20));
    EXPECT_TRUE(Log::Get().Lines(L"E ").empty());
    EXPECT_TRUE(window.manager().IsCaptured());
    EXPECT_EQ(::GetCapture(), window.hwnd());
    // Released by hand so the capture does not outlast the test.
    window.manager().ReleaseCapture();
}

TEST_F(Input, NoActivateLeavesKeyboardFocusButTheControlStillGetsItsEvents)
{
    InstallABC();
    // A second window at screen (600,100) holds the keyboard focus for the first half of the test.
    TestWindow other(600, 100, 100, 100);
    a->focusable = false;
    window.manager().SetNoActivate(true);
    ::SetFocus(other.hwnd());
    // With no-activate on and a not focusable, the down leaves Windows' focus on the other window.
    // a still logs its F line and its down event.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    EXPECT_EQ(::GetFocus(), other.hwnd());
    EXPECT_EQ(Log::Get().Lines(L"F "), (Lines{L"F a"}));
    EXPECT_EQ(Log::Get().Lines(L"E a 13"), (Lines{L"E a 13 a"}));
    // The up ends the capture before the second half.
    Post(WM_LBUTTONUP, 0, At(20, 20));

    window.manager().SetNoActivate(false);
    // With no-activate off, the same down takes the keyboard focus back to the manager's window.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    EXPECT_EQ(::GetFocus(), window.hwnd());
    Post(WM_LBUTTONUP, 0, At(20, 20));
}

TEST_F(Input, RightButtonUpRetargetsTheClickControl)
{
    InstallABC();
    Post(WM_RBUTTONDOWN, MK_RBUTTON, At(20, 20));
    EXPECT_EQ(window.manager().GetClickControl(), a);
    EXPECT_TRUE(window.manager().IsCaptured());
    LRESULT result = 0;
    // A direct call skips DefWindowProc, so no WM_CONTEXTMENU follows. The up at (160,20) lies in
    // b: the click control is re-targeted to b, b gets the up event and the capture ends.
    window.manager().HandleWindowMessage(WM_RBUTTONUP, 0, At(160, 20), result);
    EXPECT_EQ(window.manager().GetClickControl(), b);
    EXPECT_FALSE(window.manager().IsCaptured());
    // a's two lines come from the down, b's line from the up.
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 24 a", L"E a 15 a", L"E b 16 b"}));
    // Through the window, the default processing of the button up raises WM_CONTEXTMENU,
    // which goes to the re-targeted click control and ends the click.
    Post(WM_RBUTTONDOWN, MK_RBUTTON, At(20, 20));
    // Cleared after the second down, so only the up and the context-menu event it raises are
    // compared.
    Log::Get().Clear();
    Post(WM_RBUTTONUP, 0, At(160, 20));
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E b 16 b", L"E b 20 b"}));
    EXPECT_EQ(window.manager().GetClickControl(), nullptr);
}

TEST_F(Input, MiddleButtonAndDoubleClick)
{
    InstallABC();
    // A middle click over b gives b three lines, starting with the code-24 line that also opens
    // the left click.
    Post(WM_MBUTTONDOWN, MK_MBUTTON, At(160, 20));
    Post(WM_MBUTTONUP, 0, At(160, 20));
    // A double click with no down before it still makes c the click control, and the up then
    // reaches c.
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, At(20, 120));
    EXPECT_EQ(window.manager().GetClickControl(), c);
    Post(WM_LBUTTONUP, 0, At(20, 120));
    EXPECT_EQ(Log::Get().Lines(L"E "),
              (Lines{L"E b 24 b", L"E b 17 b", L"E b 18 b", L"E c 19 c", L"E c 14 c"}));
}

TEST_F(Input, ContextMenuGoesToTheClickControlWithItsPointer)
{
    InstallABC();
    Post(WM_RBUTTONDOWN, MK_RBUTTON, At(20, 20));
    Log::Get().Clear();
    // WM_CONTEXTMENU carries screen coordinates. ScreenLParam converts client (30,30), and the
    // event reports the point back as client (30,30).
    Post(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.hwnd()), window.ScreenLParam(30, 30));
    const auto menu = Log::Get().Find(L"E a 20");
    ASSERT_EQ(menu.size(), 1u);
    // The event's lParam holds the click control's own pointer.
    EXPECT_EQ(menu[0].event.lParam, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(menu[0].event.mousePoint.x, 30);
    EXPECT_EQ(menu[0].event.mousePoint.y, 30);
    // The context menu ends the click: the click control is cleared and the capture released.
    EXPECT_EQ(window.manager().GetClickControl(), nullptr);
    EXPECT_FALSE(window.manager().IsCaptured());
}

// --- mouse moves, hover and tooltip ---

TEST_F(Input, MovesSendLeaveThenEnterThenMove)
{
    InstallABC();
    TestControl* watcher = c;
    // c watches for leaves; adding the same watcher a second time returns false.
    window.manager().AddMouseLeaveWatcher(watcher);
    EXPECT_FALSE(window.manager().AddMouseLeaveWatcher(watcher));
    MoveMouse(window, 20, 20);
    // The first move into a gives a two lines, the code-11 one first.
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 11 a", L"E a 9 a"}));
    EXPECT_EQ(window.manager().GetHoverControl(), a);
    Log::Get().Clear();
    MoveMouse(window, 160, 20);
    // Moving on to b: the watcher c is told first, with a in its last field, then a itself, then b
    // gets the same two lines a got on entry.
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E c 10 a", L"E a 10 a", L"E b 11 b", L"E b 9 b"}));
    EXPECT_EQ(window.manager().GetHoverControl(), b);
}

TEST_F(Input, CapturedMovesGoToTheClickControlOnly)
{
    InstallABC();
    MoveMouse(window, 20, 20);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    Log::Get().Clear();
    // With a holding the capture, the move over b goes only to a, and the hover does not change.
    MoveMouse(window, 160, 20, MK_LBUTTON);
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 9 a"}));
    EXPECT_EQ(window.manager().GetHoverControl(), a);
    // (160,20) lies in b, outside a.
    Post(WM_LBUTTONUP, 0, At(160, 20));
    // Released outside a: the button up arrives, the click does not.
    EXPECT_EQ(Log::Get().Lines(L"N click"), Lines{});
}

TEST_F(Input, ControlOfAnotherManagerStopsTheMove)
{
    InstallABC();
    CPaintManagerUI other;
    MoveMouse(window, 20, 20);
    // b now belongs to an unattached manager. Moving onto it produces no event at all, and the
    // hover stays on a.
    b->SetManager(&other, root, false);
    Log::Get().Clear();
    MoveMouse(window, 160, 20);
    EXPECT_TRUE(Log::Get().Lines(L"E ").empty());
    EXPECT_EQ(window.manager().GetHoverControl(), a);
    // Put back under this window's manager before the fixture tears the tree down.
    b->SetManager(&window.manager(), root, false);
}

TEST_F(Input, WheelInScreenCoordinatesCarriesDirectionAndDelta)
{
    InstallABC();
    // The real cursor is placed at the wheel's point, so the move that follows the wheel finds the
    // same control.
    zvtest::WarpCursor(window, 20, 20);
    // A negative delta: the low word of wParam is zero, the high word is -WHEEL_DELTA, and lParam
    // is in screen coordinates.
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), window.ScreenLParam(20, 20));
    auto wheel = Log::Get().Find(L"E a 21");
    ASSERT_EQ(wheel.size(), 1u);
    // The event's wParam carries direction 1 for a negative delta, and 0 for a positive one as
    // checked below. Its high word keeps the signed delta, and the point comes back in client
    // coordinates.
    EXPECT_EQ(LOWORD(wheel[0].event.wParam), 1);
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[0].event.wParam)), -WHEEL_DELTA);
    EXPECT_EQ(wheel[0].event.mousePoint.x, 20);
    // The follow-up move lets hover follow the content.
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 21 a", L"E a 11 a", L"E a 9 a"}));

    Log::Get().Clear();
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), window.ScreenLParam(20, 20));
    wheel = Log::Get().Find(L"E a 21");
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(LOWORD(wheel[0].event.wParam), 0);
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[0].event.wParam)), WHEEL_DELTA);
}

TEST_F(Input, HoverShowsARealTooltipWindow)
{
    InstallABC();
    a->SetToolTip(L"Hello tip");
    // A plain move does not create a tooltip window; only the hover does.
    MoveMouse(window, 20, 20);
    EXPECT_EQ(window.manager().GetTooltipWindow(), nullptr);
    Log::Get().Clear();
    // A posted hover over a gives a one event and shows its tip.
    Post(WM_MOUSEHOVER, 0, At(20, 20));
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 12 a"}));

    HWND tip = window.manager().GetTooltipWindow();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(::IsWindow(tip));
    wchar_t cls[64] = {};
    ::GetClassNameW(tip, cls, 64);
    EXPECT_STREQ(cls, L"tooltips_class32");
    // The tooltip is owned by the manager's window and keeps exactly one tool, whose maximum width
    // comes from the control's tooltip width.
    EXPECT_EQ(::GetWindow(tip, GW_OWNER), window.hwnd());
    const LONG style = ::GetWindowLongW(tip, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP), WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), a->GetToolTipWidth());

    // The record is this build's TOOLINFOW, whole.
    EXPECT_EQ(window.manager().GetToolTipInfo().cbSize, sizeof(TOOLINFOW));
    wchar_t text[80] = {};
    // The tool is keyed by the window handle in both hwnd and uId with TTF_IDISHWND, so the query
    // must name it the same way.
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = window.hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(window.hwnd());
    info.lpszText = text;
    ASSERT_TRUE(::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_STREQ(text, L"Hello tip");
    // The tool's rectangle is a's rectangle, checked here by its left and bottom edges.
    EXPECT_EQ(info.rect.left, kRectA.left);
    EXPECT_EQ(info.rect.bottom, kRectA.bottom);
    EXPECT_EQ(info.uFlags & TTF_IDISHWND, static_cast<UINT>(TTF_IDISHWND));

    // Another control's tip replaces the text of the one tool.
    b->SetToolTip(L"Second");
    // Hovering over b reuses the one tool; only its text changes.
    MoveMouse(window, 160, 20);
    Post(WM_MOUSEHOVER, 0, At(160, 20));
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    text[0] = 0;
    ::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"Second");

    // Closing the window destroys the tooltip.
    window.after = [](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return msg == WM_CLOSE;
    };
    ::SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    // The close destroys the tooltip window and clears the manager's handle to it.
    EXPECT_EQ(window.manager().GetTooltipWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(tip));
}

TEST_F(Input, HoverEventCarriesTheMessagesKeysAndPoint)
{
    InstallABC();
    MoveMouse(window, 20, 20);
    Log::Get().Clear();
    // The hover's point (22,24) differs from the last move at (20,20). The event must take its
    // point from this message, and keep wParam and lParam unchanged.
    Post(WM_MOUSEHOVER, MK_CONTROL | MK_SHIFT, At(22, 24));
    const auto hover = Log::Get().Find(L"E a 12");
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].event.wParam, static_cast<WPARAM>(MK_CONTROL | MK_SHIFT));
    EXPECT_EQ(hover[0].event.lParam, At(22, 24));
    EXPECT_EQ(hover[0].event.mousePoint.x, 22);
    EXPECT_EQ(hover[0].event.mousePoint.y, 24);
}

TEST_F(Input, HoverWithoutTooltipTextMakesNoTooltip)
{
    InstallABC();
    MoveMouse(window, 20, 20);
    LRESULT result = 0;
    // Handled because a is under the point, but without tip text no tooltip window is made.
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_MOUSEHOVER, 0, At(20, 20), result));
    EXPECT_EQ(window.manager().GetTooltipWindow(), nullptr);
    // Nothing under the point: not handled.
    EXPECT_FALSE(window.manager().HandleWindowMessage(WM_MOUSEHOVER, 0, At(-5, -5), result));
}

TEST_F(Input, MouseLeaveWithTheCursorOutsideClearsHover)
{
    InstallABC();
    MoveMouse(window, 20, 20);
    ::SetCursorPos(2, 2);
    Log::Get().Clear();
    Post(WM_MOUSELEAVE, 0, 0);
    // a gets a single event, the hover is cleared and the stored mouse point is reset to -1.
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 10 a"}));
    EXPECT_EQ(window.manager().GetHoverControl(), nullptr);
    EXPECT_EQ(window.manager().GetMousePos().x, -1);
}

TEST_F(Input, MouseLeaveWithTheCursorStillInsideResendsTheMove)
{
    InstallABC();
    ::SetActiveWindow(window.hwnd());
    ASSERT_EQ(::GetActiveWindow(), window.hwnd());
    MoveMouse(window, 20, 20);
    // The cursor moved on to b without a move message (over a tooltip, say).
    zvtest::WarpCursor(window, 160, 20);
    Log::Get().Clear();
    LRESULT result = 0;
    // A direct call, so no late move pumped from the warp can change the hover first. The leave
    // goes to a, then the resent move gives b its two entry events.
    window.manager().HandleWindowMessage(WM_MOUSELEAVE, 0, 0, result);
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 10 a", L"E b 11 b", L"E b 9 b"}));
    EXPECT_EQ(window.manager().GetHoverControl(), b);
}

// The hover message ends the manager's own tracking; the leave that follows still decides by
// where the cursor is: outside it clears the hover, inside (over another control, a child
// window, the tooltip) the hover follows the cursor and stays.
TEST_F(Input, MouseLeaveAfterHoverDecidesByTheCursor)
{
    // Each row says whether a hover was posted before the leave, where the real cursor is when the
    // leave comes, the events expected and the expected hover control (null meaning none).
    enum class Cursor { Outside, OverB, OverAChildWindow };
    struct Row {
        const char* name;
        bool hovered;
        Cursor cursor;
        Lines events;
        const wchar_t* hover;
    };
    const Row rows[] = {
        {"rested on, left outside", true, Cursor::Outside, {L"E a 10 a"}, nullptr},
        {"rested on, moved on to b unseen", true, Cursor::OverB, {L"E a 10 a", L"E b 11 b", L"E b 9 b"}, L"b"},
        {"rested on, over a child window", true, Cursor::OverAChildWindow, {L"E a 9 a"}, L"a"},
        {"not rested on, over a child window", false, Cursor::OverAChildWindow, {L"E a 9 a"}, L"a"},
    };
    InstallABC();
    // A native field's window over a, as an edit opens one.
    HWND child = ::CreateWindowExW(0, L"EDIT", nullptr, WS_CHILD | WS_VISIBLE, kRectA.left, kRectA.top,
                                   kRectA.right - kRectA.left, kRectA.bottom - kRectA.top, window.hwnd(), nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    for (const Row& row : rows) {
        ::SetActiveWindow(window.hwnd());
        ASSERT_EQ(::GetActiveWindow(), window.hwnd()) << row.name;
        MoveMouse(window, 20, 20);
        ASSERT_EQ(window.manager().GetHoverControl(), a) << row.name;
        // Only rows marked hovered get the posted hover before the leave.
        if (row.hovered)
            Post(WM_MOUSEHOVER, 0, At(20, 20));
        if (row.cursor == Cursor::Outside)
            ::SetCursorPos(2, 2);
        else
            zvtest::WarpCursor(window, row.cursor == Cursor::OverB ? 160 : 20, 20);
        // Handled at once: a late move of the warp, pumped first, would change the hover.
        Log::Get().Clear();
        LRESULT result = 0;
        window.manager().HandleWindowMessage(WM_MOUSELEAVE, 0, 0, result);
        EXPECT_EQ(Log::Get().Lines(L"E "), row.events) << row.name;
        EXPECT_EQ(zvtest::NameOf(window.manager().GetHoverControl()), row.hover != nullptr ? row.hover : L"-")
            << row.name;
        // The resent move tracks nothing: over a child or outside, a request would post
        // another leave at once, and that one another.
        EXPECT_TRUE(real_input::PumpUntil([] { return ::GetQueueStatus(QS_ALLINPUT) == 0; })) << row.name;
        // Back to a known start for the next row.
        ::SetCursorPos(2, 2);
        Post(WM_MOUSELEAVE, 0, 0);
    }
    ::DestroyWindow(child);
}

// A pointer that rested on a control and left gets one leave, however long it stays outside:
// the move the leave resends must not ask the system to track again, for Windows answers a
// request for a window the pointer is not over with a leave at once, and that leave's move asks
// again, for as long as the pointer is out. Wine ignores such a request: the test answers each
// one as Windows does.
TEST_F(Input, ALeaveOutsideAfterARestComesOnce)
{
    // Static because the hook is a lambda without captures, which is what lets it convert to the
    // plain function pointer SetWindowsHookExW needs.
    static int hovers;
    static int leaves;
    hovers = leaves = 0;
    // Only messages actually removed from the queue are counted, so a peek does not count a
    // message twice.
    const auto count = [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (code == HC_ACTION && wParam == PM_REMOVE) {
            hovers += msg->message == WM_MOUSEHOVER;
            leaves += msg->message == WM_MOUSELEAVE;
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    };
    InstallABC();
    // A short hover time: the system's own hover and leave come soon.
    window.manager().SetHoverTime(20);
    // A thread hook on retrieved messages counts every hover and leave, whether the system or this
    // test posted it.
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, count, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // The baseline lets the check below see the request made by the move into a.
    const unsigned long long untracked = work_count::Read(work_count::kTrackRequests);
    MoveMouse(window, 20, 20);
    EXPECT_TRUE(PumpUntil([] { return hovers > 0; }, 10000)) << "the system's own hover";
    // The move in asked the system to track the pointer: the requests below are counted as made,
    // or the stand-in for Windows' answer would never answer one.
    EXPECT_GE(work_count::Read(work_count::kTrackRequests) - untracked, 1u) << "the move in asked to track";
    // Requests from here on are made with the pointer outside.
    unsigned long long answered = work_count::Read(work_count::kTrackRequests);
    ::SetCursorPos(2, 2);
    EXPECT_TRUE(PumpUntil([] { return leaves > 0; }, 10000)) << "the system's own leave";
    EXPECT_EQ(window.manager().GetHoverControl(), nullptr);
    // Fifty rounds of the queue, each leave answered by the next round.
    for (int round = 0; round < 50; ++round) {
        Pump(20);
        for (; answered < work_count::Read(work_count::kTrackRequests); ++answered)
            ::PostMessageW(window.hwnd(), WM_MOUSELEAVE, 0, 0);
    }
    ::UnhookWindowsHookEx(hook);
    // Posted leaves pass the hook too, so a count of 1 means that no track request followed the
    // system's own leave.
    EXPECT_EQ(leaves, 1) << "leaves while the pointer stayed outside";
}

// After a leave the next move asks the system to track again, and a second rest and leave
// clears the hover as the first did.
TEST_F(Input, MoveAfterALeaveTracksAgain)
{
    // True only when this window is tracked for both leave and hover.
    const auto tracked = [this] {
        TRACKMOUSEEVENT query = {};
        query.cbSize = sizeof(query);
        query.dwFlags = TME_QUERY;
        return ::_TrackMouseEvent(&query) && query.hwndTrack == window.hwnd() &&
               (query.dwFlags & (TME_LEAVE | TME_HOVER)) == (TME_LEAVE | TME_HOVER);
    };
    InstallABC();
    for (int cycle = 1; cycle <= 2; ++cycle) {
        MoveMouse(window, 20, 20);
        // The move into a asks for tracking of both leave and hover.
        EXPECT_TRUE(tracked()) << "cycle " << cycle;
        Post(WM_MOUSEHOVER, 0, At(20, 20));
        ::SetCursorPos(2, 2);
        // The system's request ends with its own leave; the one posted stands for it.
        TRACKMOUSEEVENT cancel = {};
        cancel.cbSize = sizeof(cancel);
        cancel.dwFlags = TME_CANCEL | TME_LEAVE | TME_HOVER;
        cancel.hwndTrack = window.hwnd();
        ::_TrackMouseEvent(&cancel);
        Log::Get().Clear();
        Post(WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 10 a"})) << "cycle " << cycle;
        EXPECT_EQ(window.manager().GetHoverControl(), nullptr) << "cycle " << cycle;
        // The move resent by the leave asked for no tracking. The second cycle shows that a fresh
        // move asks again.
        EXPECT_FALSE(tracked()) << "cycle " << cycle;
    }
}

TEST_F(Input, SetCursorOnlyForControlsThatAskForIt)
{
    // Only b carries ControlFlagSetCursor.
    InstallABC(0, ControlFlagSetCursor);
    LRESULT result = 0;
    // A client-area hit during a move, as Windows fills WM_SETCURSOR's lParam.
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    POINT pt = {20, 20};
    ::ClientToScreen(window.hwnd(), &pt);
    ::SetCursorPos(pt.x, pt.y);
    // Over a, which did not ask, the message is left to the default and a gets no event.
    EXPECT_FALSE(window.manager().HandleWindowMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.hwnd()), hit, result));
    EXPECT_TRUE(Log::Get().Lines(L"E ").empty());

    pt = {160, 20};
    ::ClientToScreen(window.hwnd(), &pt);
    ::SetCursorPos(pt.x, pt.y);
    // Over b it is handled and b gets one event.
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.hwnd()), hit, result));
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E b 26 b"}));
    // Outside the client area the default applies.
    EXPECT_FALSE(window.manager().HandleWindowMessage(WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE), result));

    Log::Get().Clear();
    // While captured the message is still handled, but no control gets an event.
    window.manager().SetCapture();
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.hwnd()), hit, result));
    EXPECT_TRUE(Log::Get().Lines(L"E ").empty());
    window.manager().ReleaseCapture();
}

// --- keyboard ---

TEST_F(Input, KeysGoToTheFocusAndKeyUpToTheKeyControl)
{
    InstallABC();
    window.manager().SetFocus(a);
    Log::Get().Clear();
    // The lParam holds repeat count 1 and scan code 0x25.
    Post(WM_KEYDOWN, 'K', 0x00250001);
    EXPECT_EQ(window.manager().GetKeyControl(), a);
    Post(WM_CHAR, L'k', 0x00250001);
    // Focus moves to b between the down and the up.
    window.manager().SetFocus(b);
    Log::Get().Clear();
    // Bits 30 and 31 are set, as in a key up. The up still goes to a as the key control, which is
    // then cleared, and the event carries the key and the lParam.
    Post(WM_KEYUP, 'K', 0xC0250001);
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 4 a"}));
    EXPECT_EQ(window.manager().GetKeyControl(), nullptr);
    const auto up = Log::Get().Find(L"E a 4");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].event.keyChar, L'K');
    EXPECT_EQ(up[0].event.lParam, static_cast<LPARAM>(0xC0250001));
}

TEST_F(Input, KeyDownAndCharCarryTheCharacter)
{
    InstallABC();
    window.manager().SetFocus(a);
    Log::Get().Clear();
    Post(WM_KEYDOWN, 'K', 0x00250001);
    // The key down's event reports the virtual key 'K'.
    auto down = Log::Get().Find(L"E a 3");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].event.keyChar, L'K');
    // TranslateMessage made the WM_CHAR of the posted key down.
    const auto chars = Log::Get().Find(L"E a 5");
    ASSERT_EQ(chars.size(), 1u);
    // With no Shift held, the translated character is lower case.
    EXPECT_EQ(chars[0].event.keyChar, L'k');
}

TEST_F(Input, TabAndShiftTabWalkTheTabStopsAndWrap)
{
    // e is hidden and f disabled, so neither is a stop, and b has no tab-stop flag. That leaves
    // only a and d, and the walk goes a, d, a with a wrap.
    auto* d = new TestControl(L"d", L"TestUI", ControlFlagTabStop);
    auto* e = new TestControl(L"e", L"TestUI", ControlFlagTabStop);
    auto* f = new TestControl(L"f", L"TestUI", ControlFlagTabStop);
    e->SetVisible(false);
    f->SetEnabled(false);
    a = new TestControl(L"a", L"TestUI", ControlFlagTabStop);
    b = new TestControl(L"b");
    root = InstallRoot(window, {{a, kRectA}, {b, kRectB}, {d, kRectC}, {e, {0, 0, 5, 5}}, {f, {5, 5, 9, 9}}});
    Pump(30);
    // The first layout gave the first tab stop the focus.
    ASSERT_EQ(window.manager().GetFocus(), a);
    Log::Get().Clear();
    Post(WM_KEYDOWN, VK_TAB, 0x000F0001);
    EXPECT_EQ(window.manager().GetFocus(), d);
    Post(WM_KEYDOWN, VK_TAB, 0x000F0001);
    EXPECT_EQ(window.manager().GetFocus(), a);
    // Each step kills the old focus before setting the new one.
    EXPECT_EQ(Log::Get().Lines(L"N "),
              (Lines{L"N killfocus a", L"N setfocus d", L"N killfocus d", L"N setfocus a"}));
    // PreTranslate consumed the Tab: no key event and no character reached a control.
    EXPECT_TRUE(Log::Get().Lines(L"E a 3").empty());
    EXPECT_TRUE(Log::Get().Lines(L"E d 5").empty());

    // With Shift held the walk goes backwards; with two stops it alternates in the same way.
    zvtest::SetModifiers(true);
    Post(WM_KEYDOWN, VK_TAB, 0x000F0001);
    EXPECT_EQ(window.manager().GetFocus(), d);
    Post(WM_KEYDOWN, VK_TAB, 0x000F0001);
    EXPECT_EQ(window.manager().GetFocus(), a);
}

// Tab and Shift+Tab bring every stop they land on into the view of each layout around it that
// scrolls, the inner first: a column of buttons that scrolls down holds a row that scrolls across.
TEST_F(Input, TabShowsEachStopInEveryLayoutThatScrolls)
{
    // The same walk runs at 96 and 288 DPI.
    for (const int dpi : {96, 288}) {
        auto* column = new ZvUI::CVerticalLayoutUI;
        column->SetAttribute(L"vscrollbar", L"true");
        auto* row = new ZvUI::CHorizontalLayoutUI;
        row->SetAttribute(L"hscrollbar", L"true");
        row->SetFixedHeight(60);
        std::vector<ZvUI::CControlUI*> stops;
        // The stops are 24 buttons 30 high, with a row of 8 buttons 120 wide added after button
        // 12. stops lists them in tab order: buttons 0..12, the 8 wide ones, then buttons 13..23,
        // 32 in all.
        for (int i = 0; i < 24; ++i) {
            auto* button = new ZvUI::CButtonUI;
            button->SetFixedHeight(30);
            column->Add(button);
            stops.push_back(button);
            if (i == 12) {
                column->Add(row);
                for (int j = 0; j < 8; ++j) {
                    auto* wide = new ZvUI::CButtonUI;
                    wide->SetFixedWidth(120);
                    row->Add(wide);
                    stops.push_back(wide);
                }
            }
        }
        window.manager().SetRootControl(column);
        window.manager().ApplyDpi(dpi);
        Pump(30);
        // Wholly inside the view of each scrolling layout around it.
        const auto shown = [](ZvUI::CControlUI* control) {
            const RECT rc = control->GetPos();
            for (ZvUI::CControlUI* up = control->GetParent(); up != nullptr; up = up->GetParent()) {
                auto* box = static_cast<ZvUI::CContainerUI*>(up->GetInterface(L"Container"));
                RECT view = box->GetPos();
                if (ZvUI::CScrollBarUI* bar = box->GetVerticalScrollBar(); bar != nullptr && bar->IsVisible())
                    view.right -= bar->GetFixedWidth();
                if (ZvUI::CScrollBarUI* bar = box->GetHorizontalScrollBar(); bar != nullptr && bar->IsVisible())
                    view.bottom -= bar->GetFixedHeight();
                if (rc.left < view.left || rc.top < view.top || rc.right > view.right || rc.bottom > view.bottom)
                    return false;
            }
            return true;
        };
        // The first layout gave the first stop the focus.
        ASSERT_EQ(window.manager().GetFocus(), stops[0]);
        for (size_t i = 1; i < stops.size(); ++i) {
            Post(WM_KEYDOWN, VK_TAB, 0x000F0001);
            ASSERT_EQ(window.manager().GetFocus(), stops[i]) << i;
            EXPECT_TRUE(shown(stops[i])) << "stop " << i << " at " << dpi;
        }
        // Both the column and the inner row had to scroll to reach the later stops.
        EXPECT_GT(column->GetScrollPos().cy, 0);
        EXPECT_GT(row->GetScrollPos().cx, 0);
        zvtest::SetModifiers(true);
        // i starts at size - 1 and the test decrements it before the body, so with 32 stops the
        // first pass expects stops[30] and the last expects stops[0].
        for (size_t i = stops.size() - 1; i-- > 0;) {
            Post(WM_KEYDOWN, VK_TAB, 0x000F0001);
            ASSERT_EQ(window.manager().GetFocus(), stops[i]) << i;
            EXPECT_TRUE(shown(stops[i])) << "back to stop " << i << " at " << dpi;
        }
        zvtest::SetModifiers(false);
        // Back at the first stop the column has scrolled home.
        EXPECT_EQ(column->GetScrollPos().cy, 0);
        // The root and DPI are reset so the second pass, and later tests, start at 96.
        window.manager().SetRootControl(nullptr);
        window.manager().ApplyDpi(96);
        Pump(30);
    }
}

TEST_F(Input, TabStaysWithARichEditThatWantsIt)
{
    for (const bool wantTab : {true, false}) {
        Log::Get().Clear();
        auto* rich = new ZvUI::CRichEditUI;
        rich->SetWantTab(wantTab);
        a = new TestControl(L"a", L"TestUI", ControlFlagTabStop);
        root = InstallRoot(window, {{rich, kRectA}, {a, kRectB}});
        Pump(30);
        window.manager().SetFocus(rich);
        Log::Get().Clear();
        // Aggregate order: hwnd, message, wParam, lParam.
        MSG msg = {window.hwnd(), WM_KEYDOWN, VK_TAB, 0x000F0001};
        // PreTranslate consumes the Tab only when the rich edit does not want it, and then moves
        // the focus on to a.
        EXPECT_EQ(CPaintManagerUI::PreTranslate(&msg), !wantTab);
        if (wantTab) {
            EXPECT_EQ(window.manager().GetFocus(), rich);
        } else {
            EXPECT_EQ(window.manager().GetFocus(), a);
        }
        // Drains whatever the focus changes queued before the next pass replaces the root.
        Pump(30);
    }
}

TEST_F(Input, AltShortcutOfALabelFocusesAndActivatesTheNextControl)
{
    auto* edit = new TestControl(L"edit", L"EditUI");
    auto* label = new TestControl(L"label", L"LabelUI");
    auto* button = new TestControl(L"button", L"ButtonUI");
    label->SetShortcut(L'N');
    button->SetShortcut(L'x');
    // The search looks at the last child first (top first): the label, then the edit.
    root = InstallRoot(window, {{button, kRectC}, {edit, kRectA}, {label, kRectB}});
    Pump(30);
    Log::Get().Clear();
    // Bit 29 of the lParam marks Alt. 'n' matches the label's 'N', and the focus goes to the edit
    // after the label, which is also activated.
    Post(WM_SYSCHAR, L'n', 0x20310001);
    EXPECT_EQ(window.manager().GetFocus(), edit);
    EXPECT_EQ(Log::Get().Lines(L"A "), (Lines{L"A edit"}));
    // Upper case 'X' matches the button's 'x' the same way.
    Post(WM_SYSCHAR, L'X', 0x202D0001);
    EXPECT_EQ(window.manager().GetFocus(), button);
    EXPECT_EQ(Log::Get().Lines(L"A "), (Lines{L"A edit", L"A button"}));
    // No control has 'q', so nothing is consumed.
    MSG none = {window.hwnd(), WM_SYSCHAR, L'q', 0x20100001};
    EXPECT_FALSE(CPaintManagerUI::PreTranslate(&none));
}

TEST_F(Input, SysKeyDownGoesToTheFocusWithoutSender)
{
    InstallABC();
    window.manager().SetFocus(b);
    Log::Get().Clear();
    MSG msg = {window.hwnd(), WM_SYSKEYDOWN, 'F', 0x20210001};
    // Not consumed, yet the focused b still gets an event with no sender and the key 'F'.
    EXPECT_FALSE(CPaintManagerUI::PreTranslate(&msg));
    const auto key = Log::Get().Find(L"E b 6");
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(key[0].event.sender, nullptr);
    EXPECT_EQ(key[0].event.keyChar, L'F');
}

// --- filters, translators and the pre-translation walk ---

namespace {

// Logs "M name" when the message is m_watch, and marks it handled only when it is m_handles. It
// always returns m_answer.
class RecordingFilter : public IMessageFilterUI {
public:
    RecordingFilter(std::wstring name, UINT handles, LRESULT answer = 0)
        : m_name(std::move(name)), m_handles(handles), m_answer(answer)
    {
    }
    LRESULT MessageHandler(UINT msg, WPARAM, LPARAM, bool& handled) override
    {
        if (msg == m_watch) {
            zvtest::Record record;
            record.line = L"M " + m_name;
            Log::Get().Add(record);
        }
        if (msg == m_handles)
            handled = true;
        return m_answer;
    }
    // Public so that a test can point a filter at another message.
    UINT m_watch = WM_KEYDOWN;

private:
    std::wstring m_name;
    UINT m_handles;
    LRESULT m_answer;
};

// Logs key downs and always returns its fixed answer; an answer of 0 consumes the message, as the
// test below shows.
class RecordingTranslator : public ITranslateAccelerator {
public:
    RecordingTranslator(std::wstring name, LRESULT answer) : m_name(std::move(name)), m_answer(answer) {}
    LRESULT TranslateAccelerator(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN) {
            zvtest::Record record;
            record.line = L"M " + m_name;
            Log::Get().Add(record);
        }
        return m_answer;
    }

private:
    std::wstring m_name;
    LRESULT m_answer;
};

} // namespace

TEST_F(Input, MessageFiltersRunInOrderAndTheFirstThatHandlesEndsTheMessage)
{
    InstallABC();
    RecordingFilter first(L"first", 0);
    RecordingFilter second(L"second", WM_MOUSEMOVE, 42);
    RecordingFilter third(L"third", 0);
    // All three watch mouse moves, and only the second handles them, answering 42.
    first.m_watch = second.m_watch = third.m_watch = WM_MOUSEMOVE;
    window.manager().AddMessageFilter(&first);
    window.manager().AddMessageFilter(&second);
    window.manager().AddMessageFilter(&third);
    // The second filter handles the move, so its answer becomes the window's result and the third
    // never runs.
    EXPECT_EQ(::SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, At(30, 40)), 42);
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"M first", L"M second"}));
    // The handled move still updates the mouse point.
    EXPECT_EQ(window.manager().GetMousePos().x, 30);
    EXPECT_EQ(window.manager().GetMousePos().y, 40);

    EXPECT_TRUE(window.manager().RemoveMessageFilter(&second));
    // Removing a filter that is no longer listed returns false.
    EXPECT_FALSE(window.manager().RemoveMessageFilter(&second));
    Log::Get().Clear();
    ::SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, At(20, 20));
    // With no filter handling the move, it goes on to a as an ordinary entry.
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"M first", L"M third", L"E a 11 a", L"E a 9 a"}));
    window.manager().RemoveMessageFilter(&first);
    window.manager().RemoveMessageFilter(&third);
}

TEST_F(Input, TranslatorsRunBeforeTheEarlyFiltersAndCanConsume)
{
    InstallABC();
    RecordingTranslator t1(L"t1", 1);
    RecordingTranslator t2(L"t2", 1);
    RecordingFilter e1(L"e1", 0);
    RecordingFilter e2(L"e2", 0);
    window.manager().AddAcceleratorTranslator(&t1);
    window.manager().AddAcceleratorTranslator(&t2);
    window.manager().AddEarlyMessageFilter(&e1);
    window.manager().AddEarlyMessageFilter(&e2);
    window.manager().SetFocus(a);
    Log::Get().Clear();
    Post(WM_KEYDOWN, 'Z', 0x002C0001);
    // Both translators pass the key on, then the early filters run in the order they were added,
    // and a still gets its key down.
    EXPECT_EQ(Log::Get().Lines(L"M "), (Lines{L"M t1", L"M t2", L"M e1", L"M e2"}));
    EXPECT_EQ(Log::Get().Lines(L"E a 3"), (Lines{L"E a 3 a"}));

    // A translator answering 0 consumes the message: the window never sees it.
    RecordingTranslator eater(L"eater", 0);
    window.manager().RemoveAcceleratorTranslator(&t2);
    window.manager().AddAcceleratorTranslator(&eater);
    Log::Get().Clear();
    // seen is cleared, so the loop below checks only what the window got during this post.
    window.seen.clear();
    Post(WM_KEYDOWN, 'Z', 0x002C0001);
    // t2 is gone and eater was added after t1, so eater runs second; its answer of 0 stops
    // everything after it.
    EXPECT_EQ(Log::Get().Lines(L"M "), (Lines{L"M t1", L"M eater"}));
    EXPECT_TRUE(Log::Get().Lines(L"E ").empty());
    for (UINT msg : window.seen)
        EXPECT_NE(msg, static_cast<UINT>(WM_KEYDOWN));

    // An early filter that handles the message consumes it too.
    window.manager().RemoveAcceleratorTranslator(&eater);
    RecordingFilter eaterFilter(L"early-eater", WM_KEYDOWN);
    // With e1 removed, the list is e2 followed by the filter that handles key downs.
    window.manager().RemoveEarlyMessageFilter(&e1);
    window.manager().AddEarlyMessageFilter(&eaterFilter);
    Log::Get().Clear();
    MSG msg = {window.hwnd(), WM_KEYDOWN, 'Z', 0x002C0001};
    // A handled early filter makes PreTranslate report the message as consumed.
    EXPECT_TRUE(CPaintManagerUI::PreTranslate(&msg));
    EXPECT_EQ(Log::Get().Lines(L"M "), (Lines{L"M t1", L"M e2", L"M early-eater"}));
    window.manager().RemoveAcceleratorTranslator(&t1);
    window.manager().RemoveEarlyMessageFilter(&e2);
    window.manager().RemoveEarlyMessageFilter(&eaterFilter);
}

TEST(InputPreTranslate, NativeChildAndNestedChildManagersPreviewInListOrder)
{
    // No fixture here, so the shared log is cleared by hand.
    Log::Get().Clear();
    // A popup with a child, which has a child of its own, each with its own manager and
    // translator.
    TestWindow top(100, 100, 400, 300, WS_POPUP);
    TestWindow middle(0, 0, 300, 200, WS_CHILD, top.hwnd());
    TestWindow inner(0, 0, 200, 100, WS_CHILD, middle.hwnd());
    RecordingTranslator tTop(L"top", 1);
    RecordingTranslator tMiddle(L"middle", 1);
    RecordingTranslator tInner(L"inner", 1);
    top.manager().AddAcceleratorTranslator(&tTop);
    middle.manager().AddAcceleratorTranslator(&tMiddle);
    inner.manager().AddAcceleratorTranslator(&tInner);

    // A native child of the inner window: every manager up the parent chain, in list order.
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, inner.hwnd(), nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    MSG msg = {edit, WM_KEYDOWN, 'Z', 0x002C0001};
    // For a native child of the innermost window, every manager up the chain previews the key,
    // outermost first, and none consumes it.
    EXPECT_FALSE(CPaintManagerUI::PreTranslate(&msg));
    EXPECT_EQ(Log::Get().Lines(L"M "), (Lines{L"M top", L"M middle", L"M inner"}));

    // The inner manager's own (child) window: its translators run once per ancestor.
    Log::Get().Clear();
    msg.hwnd = inner.hwnd();
    EXPECT_FALSE(CPaintManagerUI::PreTranslate(&msg));
    // For a manager's own child window, the inner translator runs a second time.
    EXPECT_EQ(Log::Get().Lines(L"M "), (Lines{L"M top", L"M middle", L"M inner", L"M inner"}));

    // A top-level window: only its own manager.
    Log::Get().Clear();
    msg.hwnd = top.hwnd();
    EXPECT_FALSE(CPaintManagerUI::PreTranslate(&msg));
    EXPECT_EQ(Log::Get().Lines(L"M "), (Lines{L"M top"}));
    ::DestroyWindow(edit);
}

// --- child window notifications ---

namespace {

// Messages in the 0x2000..0x2FFF range that reach the subclassed button.
std::vector<UINT> g_reflected;

// Records those messages and answers them with 5. For the one 0x2000 above WM_COMMAND it checks
// the button's id, BN_CLICKED and the button's own handle.
LRESULT CALLBACK ReflectProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (msg >= 0x2000 && msg < 0x3000) {
        g_reflected.push_back(msg);
        if (msg == 0x2000 + WM_COMMAND) {
            EXPECT_EQ(LOWORD(wParam), 77);
            EXPECT_EQ(HIWORD(wParam), BN_CLICKED);
            EXPECT_EQ(reinterpret_cast<HWND>(lParam), hwnd);
        }
        return 5;
    }
    return ::DefSubclassProc(hwnd, msg, wParam, lParam);
}

} // namespace

TEST_F(Input, NativeChildGetsItsCommandAndNotifyBack)
{
    InstallABC();
    // A native button with control id 77, away from a, b and c.
    HWND button = ::CreateWindowExW(0, L"BUTTON", L"native", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 300, 200, 80,
                                    30, window.hwnd(), reinterpret_cast<HMENU>(77), ::GetModuleHandleW(nullptr),
                                    nullptr);
    ASSERT_NE(button, nullptr);
    ::SetWindowSubclass(button, ReflectProc, 1, 0);
    g_reflected.clear();
    // A real click of the native button: BN_CLICKED reaches the window as WM_COMMAND.
    ::SendMessageW(button, BM_CLICK, 0, 0);
    Pump(30);
    // Exactly one message came back to the button, offset from WM_COMMAND.
    EXPECT_EQ(g_reflected, (std::vector<UINT>{0x2000 + WM_COMMAND}));

    NMHDR header = {button, 77, NM_CLICK};
    // A notify from the button comes back to it as well, and its answer of 5 becomes the window's
    // result.
    EXPECT_EQ(::SendMessageW(window.hwnd(), WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header)), 5);
    LRESULT result = 0;
    // Called directly, the command is handled and the button's answer lands in result.
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_COMMAND, MAKEWPARAM(77, BN_CLICKED),
                                                     reinterpret_cast<LPARAM>(button), result));
    EXPECT_EQ(result, 5);
    // A menu command (no child window) is left to the default processing.
    EXPECT_FALSE(window.manager().HandleWindowMessage(WM_COMMAND, 5, 0, result));
    // A notify whose lParam is null is not handled either.
    EXPECT_FALSE(window.manager().HandleWindowMessage(WM_NOTIFY, 5, 0, result));
    ::RemoveWindowSubclass(button, ReflectProc, 1);
    ::DestroyWindow(button);
}

// --- window-level messages ---

TEST_F(Input, CloseSendsLeaveAndButtonUpAndClearsFocus)
{
    InstallABC();
    MoveMouse(window, 20, 20);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    ASSERT_EQ(window.manager().GetFocus(), a);
    Log::Get().Clear();
    window.after = [](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return msg == WM_CLOSE;
    };
    ::SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    // Closing with a hovered, focused and clicked a sends it three events and clears the focus.
    // The after hook keeps the window alive.
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E a 10 a", L"E a 14 a", L"E a 23 -"}));
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    EXPECT_TRUE(::IsWindow(window.hwnd()));
}

TEST_F(Input, SizeTellsTheFocusAndMarksTheRoot)
{
    InstallABC();
    window.manager().SetFocus(b);
    Log::Get().Clear();
    ::SetWindowPos(window.hwnd(), nullptr, 0, 0, 420, 320, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Log::Get().Lines(L"E "), (Lines{L"E b 25 b"}));
    // Both the root and the manager are marked as needing an update.
    EXPECT_TRUE(root->IsUpdateNeeded());
    EXPECT_TRUE(window.manager().IsUpdateNeeded());
}

TEST_F(Input, EraseBackgroundIsHandled)
{
    LRESULT result = 0;
    // Handled with result 1.
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_ERASEBKGND, 0, 0, result));
    EXPECT_EQ(result, 1);
    // A manager with no window leaves the message unhandled.
    CPaintManagerUI detached;
    EXPECT_FALSE(detached.HandleWindowMessage(WM_ERASEBKGND, 0, 0, result));
}

TEST_F(Input, MinMaxInfoUsesTheStoredValuesUnscaled)
{
    // A scale of 144, yet the stored sizes below come out as given.
    window.manager().GetDpiHelper()->SetScale(144);
    window.manager().SetMinInfo(200, 150);
    window.manager().SetMaxInfo(600, 0);
    MINMAXINFO info = {};
    info.ptMaxTrackSize = {5000, 5000};
    info.ptMaxSize = {4000, 4000};
    LRESULT result = 0;
    // Not handled, so default processing still runs; the values are written straight into the
    // MINMAXINFO.
    EXPECT_FALSE(window.manager().HandleWindowMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result));
    EXPECT_EQ(info.ptMinTrackSize.x, 200);
    EXPECT_EQ(info.ptMinTrackSize.y, 150);
    EXPECT_EQ(info.ptMaxTrackSize.x, 600);
    EXPECT_EQ(info.ptMaxSize.x, 600);
    // A maximum height of 0 leaves the system's track and maximum heights as they were.
    EXPECT_EQ(info.ptMaxTrackSize.y, 5000);
    EXPECT_EQ(info.ptMaxSize.y, 4000);
    window.manager().GetDpiHelper()->SetScale(96);
}

TEST_F(Input, LayeredWindowAnswersItsFrameMessages)
{
    window.manager().SetLayered(true);
    ASSERT_TRUE(window.manager().IsLayered());
    LRESULT result = 7;
    // Deactivation answers 1 and activation 0; both are handled.
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_NCACTIVATE, FALSE, 0, result));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_NCACTIVATE, TRUE, 0, result));
    EXPECT_EQ(result, 0);
    result = 7;
    // The non-client paint is handled with 0 while the window is layered, and left to the default
    // once it is not.
    EXPECT_TRUE(window.manager().HandleWindowMessage(WM_NCPAINT, 1, 0, result));
    EXPECT_EQ(result, 0);
    window.manager().SetLayered(false);
    EXPECT_FALSE(window.manager().HandleWindowMessage(WM_NCPAINT, 1, 0, result));
}

TEST_F(Input, RunMessageLoopEndsOnQuitWithItsResult)
{
    ::PostQuitMessage(0);
    // The loop returns the exit code carried by WM_QUIT.
    EXPECT_EQ(CPaintManagerUI::RunMessageLoop(), 0);
}

TEST_F(Input, KeyStateFlagsFollowTheThreadsKeyState)
{
    // The three arguments read as Shift, Control and Alt, as the expected flags show.
    zvtest::SetModifiers(true, true, false);
    EXPECT_EQ(CPaintManagerUI::GetKeyStateFlags(), KeyStateShift | KeyStateControl);
    zvtest::SetModifiers(false, false, true);
    EXPECT_EQ(CPaintManagerUI::GetKeyStateFlags(), KeyStateAlt);
    zvtest::SetModifiers(false);
    EXPECT_EQ(CPaintManagerUI::GetKeyStateFlags(), 0);
}
