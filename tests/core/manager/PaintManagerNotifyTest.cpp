// Focus, timers, notifications, deferred deletion, searches and option groups,
// on real windows with real timers and the WM_APP+1 queue.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ManagerTestSupport.h"
#include "control/UIDelegate.h"
#include "layout/ContainerUI.h"
#include "utils/UIWorkMeter.h"

using namespace ZvUI;
using zvtest::InstallRoot;
using zvtest::Log;
using zvtest::NotifyRecorder;
using zvtest::Pump;
using zvtest::PumpUntil;
using zvtest::TestContainer;
using zvtest::TestControl;
using zvtest::TestWindow;

namespace {

using Lines = std::vector<std::wstring>;

// Private message the manager posts to itself; the tests below expect one such message to deliver
// queued notifications and to delete controls whose deletion was deferred.
constexpr UINT kAsync = WM_APP + 1;

// Each test gets a fresh TestWindow with its own manager, and a recorder listening for
// notifications. Notification lines read "N type sender", and event lines read "E target code
// sender".
class Notify : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is shared across tests, so it is emptied first; otherwise earlier tests' lines
        // would break the exact-list comparisons.
        Log::Get().Clear();
        // A one-minute hover time means no hover delay can run out during these short tests and
        // add lines to the log.
        window.manager().SetHoverTime(60000);
        // The recorder is registered before any control exists, so it sees every notification the
        // test raises, including those from InstallABC.
        window.manager().AddNotifyListener(&recorder);
        ::SetCursorPos(2, 2);
    }

    // Places a and b side by side on the top row and c below a: a at (10,10)-(110,60), b at
    // (150,10)-(250,60), c at (10,100)-(110,150). The cursor parked at (2,2) in SetUp is over none
    // of them.
    void InstallABC(UINT flags = 0)
    {
        a = new TestControl(L"a", L"TestUI", flags);
        b = new TestControl(L"b", L"TestUI", flags);
        c = new TestControl(L"c", L"TestUI", flags);
        root = InstallRoot(window, {{a, {10, 10, 110, 60}}, {b, {150, 10, 250, 60}}, {c, {10, 100, 110, 150}}});
        // Lets the install-time messages and paints run, and then clears the log, so each test
        // sees only the lines it causes itself.
        Pump(30);
        Log::Get().Clear();
    }

    // Walks the manager's timer records by index and returns the first whose control and caller id
    // both match. It returns null when no record matches, for example once the control and its
    // timers have been deleted.
    const UITimerInfo* TimerOf(CControlUI* control, UINT callerId)
    {
        for (int i = 0; i < window.manager().GetTimerCount(); ++i) {
            const UITimerInfo* info = window.manager().GetTimerInfo(i);
            if (info->control == control && info->callerId == callerId)
                return info;
        }
        return nullptr;
    }

    // Counts the logged events with code 27 for the named control whose wParam equals callerId.
    // The wParam filter is needed because one control may run several timers at once.
    size_t TimerEvents(const std::wstring& name, UINT callerId)
    {
        size_t count = 0;
        for (const auto& record : Log::Get().Find(L"E " + name + L" 27"))
            count += record.event.wParam == callerId ? 1 : 0;
        return count;
    }

    TestWindow window;
    NotifyRecorder recorder;
    // These start null and become raw pointers into the installed tree; once installed, the tree
    // deletes them, not the fixture.
    TestContainer* root = nullptr;
    TestControl* a = nullptr;
    TestControl* b = nullptr;
    TestControl* c = nullptr;
};

// Counts WM_APP+1 messages that reach the manager, without handling them.
class AsyncCounter : public IMessageFilterUI {
public:
    // Returns 0 without touching the handled flag, so the message still goes on to the manager's
    // own handling.
    LRESULT MessageHandler(UINT msg, WPARAM, LPARAM, bool&) override
    {
        if (msg == kAsync)
            ++count;
        return 0;
    }
    int count = 0;
};


// Members of the manager's lists that log their turn and may change the list meanwhile.
struct Member : IMessageFilterUI, INotifyUI, ITranslateAccelerator {
    // The log is held by reference: the Lines vector passed in must outlive the member.
    Member(const wchar_t* n, Lines& ran) : name(n), log(ran) {}
    LRESULT MessageHandler(UINT msg, WPARAM, LPARAM, bool&) override
    {
        // WM_APP + 50 is the private message the message-filter walk below sends to trigger a
        // turn.
        if (msg == WM_APP + 50)
            Turn();
        return 0;
    }
    void Notify(UINotifyMessage& msg) override
    {
        // Only the "walked" notification counts as a turn; all other notifications, including
        // those raised by InstallABC, are ignored.
        if (msg.type == L"walked")
            Turn();
    }
    // Every accelerator call counts as a turn and reports 1.
    LRESULT TranslateAccelerator(MSG*) override
    {
        Turn();
        return 1;
    }
    // Logs the member's name first and then runs the optional action. The tests use that action to
    // add or remove list members while the list is being walked.
    void Turn()
    {
        log.push_back(name);
        if (action)
            action();
    }
    std::wstring name;
    Lines& log;
    std::function<void()> action;
};

// A control whose post-paint hook logs its turn, so the after-paint list can be checked the same
// way as the other lists.
class PostPainter : public CControlUI {
public:
    PostPainter(const wchar_t* n, Lines& ran) : name(n), log(ran) {}
    void DoPostPaint(HDC, const RECT&) override
    {
        log.push_back(name);
        if (action)
            action();
    }
    std::wstring name;
    Lines& log;
    std::function<void()> action;
};
} // namespace

// --- focus ---

TEST_F(Notify, FocusMovesWithKillThenSetAndTheNewControlAsSender)
{
    InstallABC();
    window.manager().SetFocus(a);
    // Gaining the focus produces event 24 on a, followed by the "setfocus" notification, in that
    // order.
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"E a 24 a", L"N setfocus a"}));
    EXPECT_TRUE(a->IsFocused());
    Log::Get().Clear();
    window.manager().SetFocus(b);
    // The kill event on a names b as its sender, and the old control's kill lines come before all
    // of the new control's lines.
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"E a 23 b", L"N killfocus a", L"E b 24 b", L"N setfocus b"}));
    EXPECT_FALSE(a->IsFocused());

    // Focusing the focused control does nothing at all.
    Log::Get().Clear();
    window.manager().SetFocus(b);
    EXPECT_TRUE(Log::Get().Lines().empty());
}

TEST_F(Notify, FocusOnAnInvisibleDisabledOrForeignControlLeavesNone)
{
    InstallABC();
    // A second manager that owns the stray control below, so that control belongs to a different
    // manager than the window's.
    CPaintManagerUI other;
    c->SetVisible(false);
    window.manager().SetFocus(a);
    Log::Get().Clear();
    // Even though c cannot take the focus, a still loses it; the kill event names c as its sender,
    // and no setfocus follows.
    window.manager().SetFocus(c);
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"E a 23 c", L"N killfocus a"}));

    b->SetEnabled(false);
    window.manager().SetFocus(b);
    EXPECT_EQ(window.manager().GetFocus(), nullptr);

    // The stray control lives on the stack and is detached from the other manager before it goes
    // out of scope.
    TestControl stray(L"stray");
    stray.SetManager(&other, nullptr, false);
    window.manager().SetFocus(&stray);
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    stray.SetManager(nullptr, nullptr, false);
}

TEST_F(Notify, ADisabledControlOrContainerGivesUpTheFocus)
{
    InstallABC(ControlFlagTabStop);
    window.manager().SetFocus(b);
    Log::Get().Clear();
    b->SetEnabled(false);
    // Disabling the focused control clears the manager's focus at once and raises exactly one
    // notification.
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    EXPECT_FALSE(b->IsFocused());
    EXPECT_EQ(Log::Get().Lines(L"N "), (Lines{L"N killfocus b"}));
    // Tab goes on from the first tab stop, not from nowhere.
    window.manager().MoveTabFocus(true);
    // With no control focused, a forward Tab lands on a, the first tab stop.
    EXPECT_EQ(window.manager().GetFocus(), a);

}

TEST_F(Notify, ADisabledContainerTakesTheFocusFromItselfAndItsChildren)
{
    // The container is not a tab stop itself, but a direct SetFocus on it is still accepted, as
    // the second half of this test shows.
    auto* box = new CContainerUI;
    auto* inner = new TestControl(L"inner", L"TestUI", ControlFlagTabStop);
    box->Add(inner);
    root = InstallRoot(window, {{box, {10, 10, 200, 100}}});
    Pump(30);
    window.manager().SetFocus(inner);
    ASSERT_EQ(window.manager().GetFocus(), inner);
    // Disabling the container clears a focus held by its child, not only a focus held by the
    // container itself.
    box->SetEnabled(false);
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    EXPECT_FALSE(inner->IsFocused());
    box->SetEnabled(true);
    window.manager().SetFocus(box);
    ASSERT_EQ(window.manager().GetFocus(), box);
    box->SetEnabled(false);
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    EXPECT_FALSE(box->IsFocused());
}

TEST_F(Notify, FocusNeededLandsOnTheControlAfterLayout)
{
    InstallABC(ControlFlagTabStop);
    window.manager().SetFocus(a);
    Log::Get().Clear();
    // Requests that c receive the focus on the next layout. a loses the focus right away, and c
    // gets it only when the window is painted.
    window.manager().SetFocusNeeded(c);
    EXPECT_TRUE(window.manager().IsFocusNeeded());
    // No control holds the focus meanwhile: none before c is visited on the way (a date-time or
    // IP input is no tab stop, and a move from the stop before it went past it).
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"E a 23 c", L"N killfocus a"}));
    // The paint that lays the root out makes the move too, whatever paints follow.
    ::UpdateWindow(window.hwnd());
    EXPECT_EQ(window.manager().GetFocus(), c) << "the move waits for an unrelated repaint";
    EXPECT_FALSE(window.manager().IsFocusNeeded());
    ::InvalidateRect(window.hwnd(), nullptr, FALSE);
    ::UpdateWindow(window.hwnd());
    EXPECT_EQ(window.manager().GetFocus(), c);
    EXPECT_FALSE(window.manager().IsFocusNeeded());
    EXPECT_EQ(Log::Get().Lines(L"N "), (Lines{L"N killfocus a", L"N setfocus c"}));
}

TEST_F(Notify, TabWhileALayoutIsPendingMovesAfterThePaint)
{
    InstallABC(ControlFlagTabStop);
    window.manager().SetFocus(a);
    // Marks the layout as pending, so the Tab move below is deferred: it returns true at once, but
    // the focus stays on a until the next paint.
    window.manager().NeedUpdate();
    EXPECT_TRUE(window.manager().MoveTabFocus(true));
    EXPECT_EQ(window.manager().GetFocus(), a);
    EXPECT_TRUE(window.manager().IsFocusNeeded());
    ::UpdateWindow(window.hwnd());
    EXPECT_EQ(window.manager().GetFocus(), b);
    EXPECT_FALSE(window.manager().IsFocusNeeded());
}

TEST_F(Notify, AFocusChosenWhileATabMoveWaitsForThePaintKeepsIt)
{
    // A new root waits for its first paint to focus the first tab stop; c is focused before it.
    a = new TestControl(L"a", L"TestUI", ControlFlagTabStop);
    c = new TestControl(L"c", L"TestUI", ControlFlagTabStop);
    root = new TestContainer();
    for (CControlUI* child : {static_cast<CControlUI*>(a), static_cast<CControlUI*>(c)})
        root->Add(child);
    // Setting a new root marks the focus as needed until the first paint; the following
    // SetFocus(c) happens before that paint.
    window.manager().SetRootControl(root);
    ASSERT_TRUE(window.manager().IsFocusNeeded());
    window.manager().SetFocus(c);
    ::InvalidateRect(window.hwnd(), nullptr, FALSE);
    ::UpdateWindow(window.hwnd());
    EXPECT_EQ(window.manager().GetFocus(), c) << "the first paint's move took it";
    ::InvalidateRect(window.hwnd(), nullptr, FALSE);
    ::UpdateWindow(window.hwnd());
    EXPECT_EQ(window.manager().GetFocus(), c) << "a later paint's move took it";

    // A Tab move deferred by a pending layout gives way to a focus chosen after it.
    window.manager().SetFocus(a);
    window.manager().NeedUpdate();
    ASSERT_TRUE(window.manager().MoveTabFocus(true));
    ASSERT_TRUE(window.manager().IsFocusNeeded());
    // Choosing a focus directly clears the pending Tab move, so the paint that follows leaves the
    // focus on c instead of moving it to the next stop.
    window.manager().SetFocus(c);
    EXPECT_FALSE(window.manager().IsFocusNeeded());
    ::UpdateWindow(window.hwnd());
    EXPECT_EQ(window.manager().GetFocus(), c);
}

// --- capture ---

TEST_F(Notify, CaptureIsTheSystemCapture)
{
    // The manager's capture is the system capture on the window, which is why GetCapture can check
    // it.
    window.manager().SetCapture();
    EXPECT_EQ(::GetCapture(), window.hwnd());
    EXPECT_TRUE(window.manager().IsCaptured());
    // Losing the keyboard focus ends the capture.
    ::SendMessageW(window.hwnd(), WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(window.manager().IsCaptured());
    EXPECT_EQ(::GetCapture(), nullptr);
}

// --- timers ---

TEST_F(Notify, ControlTimersFireThroughRealTimerIdsAndStopWhenKilled)
{
    InstallABC();
    // Caller id 5 with a 15 ms interval. The manager assigns the window timer id separately from
    // the caller id.
    ASSERT_TRUE(a->SetTimer(5, 15));
    const UITimerInfo* info = TimerOf(a, 5);
    ASSERT_NE(info, nullptr);
    // The first timer of a fresh manager.
    EXPECT_EQ(info->windowTimerId, 17u);
    EXPECT_EQ(info->window, window.hwnd());
    // Waits for two firings, which shows the timer repeats rather than firing only once.
    ASSERT_TRUE(PumpUntil([&] { return TimerEvents(L"a", 5) >= 2; }));
    const auto fired = Log::Get().Find(L"E a 27");
    EXPECT_EQ(fired[0].event.sender, a);
    // The default handling turns the timer event into a "timer" notification.
    EXPECT_FALSE(Log::Get().Lines(L"N timer a").empty());

    // Running already: refused.
    EXPECT_FALSE(window.manager().SetTimer(a, 5, 500));
    EXPECT_TRUE(window.manager().KillTimer(a, 5));
    // A second kill of the same timer fails, while the record stays in the list, marked as killed.
    EXPECT_FALSE(window.manager().KillTimer(a, 5));
    ASSERT_NE(TimerOf(a, 5), nullptr);
    EXPECT_TRUE(TimerOf(a, 5)->killed);
    // The first pump lets any firings already queued drain away; after the log is cleared, the
    // next 120 ms must log no firing.
    Pump(60);
    Log::Get().Clear();
    Pump(120);
    EXPECT_EQ(TimerEvents(L"a", 5), 0u);
    // A posted WM_TIMER with a killed record's id reaches nobody.
    ::PostMessageW(window.hwnd(), WM_TIMER, 17, 0);
    Pump(20);
    EXPECT_EQ(TimerEvents(L"a", 5), 0u);

    // Restarting reuses the record and its window timer id.
    ASSERT_TRUE(window.manager().SetTimer(a, 5, 15));
    EXPECT_EQ(window.manager().GetTimerCount(), 1);
    EXPECT_EQ(TimerOf(a, 5)->windowTimerId, 17u);
    EXPECT_FALSE(TimerOf(a, 5)->killed);
    ASSERT_TRUE(PumpUntil([&] { return TimerEvents(L"a", 5) >= 1; }));
}

TEST_F(Notify, TimersGoWithTheirControl)
{
    InstallABC();
    ASSERT_TRUE(b->SetTimer(1, 15));
    ASSERT_TRUE(b->SetTimer(2, 15));
    ASSERT_TRUE(a->SetTimer(1, 15));
    const UINT idB1 = TimerOf(b, 1)->windowTimerId;
    EXPECT_EQ(window.manager().GetTimerCount(), 3);
    // Removing b defers its deletion; the timer count drops from 3 to 1 only once the deletion has
    // run.
    root->Remove(b);
    // Deleted on the next WM_APP+1; its timers with it.
    ASSERT_TRUE(PumpUntil([&] { return window.manager().GetTimerCount() == 1; }));
    EXPECT_EQ(TimerOf(a, 1)->control, a);
    // The system timer is gone too.
    EXPECT_FALSE(::KillTimer(window.hwnd(), idB1));
    Log::Get().Clear();
    ASSERT_TRUE(PumpUntil([&] { return TimerEvents(L"a", 1) >= 1; }));
    EXPECT_TRUE(Log::Get().Lines(L"E b").empty());
}

TEST_F(Notify, RotatingIdsPassOverIdsStillHeld)
{
    InstallABC();
    // a keeps window timer id 17 for the whole test.
    ASSERT_TRUE(a->SetTimer(1, 40));
    // Worked example: a holds id 17. b's 239 set-and-kill rounds use ids 18 to 239 (222 ids) and
    // then 0 to 16 (17 ids). The next candidate is 17 again; a still holds it, so it is skipped
    // and b's timer 7 gets 18.
    ASSERT_EQ(TimerOf(a, 1)->windowTimerId, 17u);
    // b takes and drops 239 timers: the rotation comes round to 17 again.
    for (UINT i = 0; i < 239; ++i) {
        ASSERT_TRUE(b->SetTimer(100 + i, 100000));
        window.manager().KillTimers(b);
    }
    ASSERT_TRUE(b->SetTimer(7, 15));
    const UINT idB = TimerOf(b, 7)->windowTimerId;
    EXPECT_NE(idB, 17u);
    EXPECT_EQ(idB, 18u);
    // Both timers live side by side.
    Log::Get().Clear();
    ASSERT_TRUE(PumpUntil([&] { return TimerEvents(L"a", 1) >= 1 && TimerEvents(L"b", 7) >= 1; }));

    // A killed record holds its id as well: the restart finds it free.
    window.manager().KillTimer(a, 1);
    // After b's timer took 18, rotation starts at 19. c's 238 rounds use ids 19 to 239 (221 ids)
    // and then 0 to 16 (17 ids). Id 17 is still held by a's killed record and 18 by b, so c's
    // timer 9 gets neither.
    for (UINT i = 0; i < 238; ++i) {
        ASSERT_TRUE(c->SetTimer(300 + i, 100000));
        window.manager().KillTimers(c);
    }
    ASSERT_TRUE(c->SetTimer(9, 100000));
    EXPECT_NE(TimerOf(c, 9)->windowTimerId, 17u);
    EXPECT_NE(TimerOf(c, 9)->windowTimerId, idB);
    // Restarting a's killed record reuses its own id, 17, even though rotation has since moved
    // past it.
    ASSERT_TRUE(window.manager().SetTimer(a, 1, 15));
    EXPECT_EQ(TimerOf(a, 1)->windowTimerId, 17u);
}

TEST_F(Notify, TwoHundredTwentyFourthTimerUsesIdZeroAndAllIdsTakenRefuses)
{
    InstallABC();
    // Caller ids 0 to 222 take window ids 17 to 239, which is 223 timers. Timer 223 wraps around
    // to id 0, and timers 224 to 239 then take ids 1 to 16, so all 240 ids from 0 to 239 end up
    // held.
    for (UINT i = 0; i < 224; ++i)
        ASSERT_TRUE(a->SetTimer(i, 100000)) << i;
    EXPECT_EQ(TimerOf(a, 222)->windowTimerId, 239u);
    EXPECT_EQ(TimerOf(a, 223)->windowTimerId, 0u);
    for (UINT i = 224; i < 240; ++i)
        ASSERT_TRUE(a->SetTimer(i, 100000)) << i;
    // Every one of the 240 ids is held: no new timer replaces one of them.
    EXPECT_FALSE(a->SetTimer(999, 100000));
    EXPECT_EQ(window.manager().GetTimerCount(), 240);
    // Clears every record, killed or running, so the count drops to 0.
    window.manager().RemoveAllTimers();
    EXPECT_EQ(window.manager().GetTimerCount(), 0);
}

TEST_F(Notify, PostedTimerMessageReachesTheLiveRecordWithTheCallersId)
{
    InstallABC();
    ASSERT_TRUE(c->SetTimer(42, 100000));
    const UINT id = TimerOf(c, 42)->windowTimerId;
    Log::Get().Clear();
    // Sent, not posted: a dispatched WM_TIMER takes a non-zero lParam for a timer procedure.
    ::SendMessageW(window.hwnd(), WM_TIMER, id, 1234);
    const auto fired = Log::Get().Find(L"E c 27");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].event.wParam, 42u);
    EXPECT_EQ(fired[0].event.lParam, 1234);
}

TEST_F(Notify, TimersTheWindowSetsItselfAreLeftToTheWindow)
{
    InstallABC();
    // Control timers may use the window's numbers as their own ids; they still run on ids below 240.
    ASSERT_TRUE(a->SetTimer(268, 100000));
    ASSERT_TRUE(a->SetTimer(286, 100000));
    EXPECT_LT(TimerOf(a, 268)->windowTimerId, 240u);
    std::vector<WPARAM> reachedWindow;
    // Hook run after the manager's handling: it records every WM_TIMER that gets through, claims
    // it and returns 0.
    window.after = [&reachedWindow](UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != WM_TIMER)
            return false;
        reachedWindow.push_back(wParam);
        result = 0;
        return true;
    };
    Log::Get().Clear();
    ::SendMessageW(window.hwnd(), WM_TIMER, 268, 0);
    ::SendMessageW(window.hwnd(), WM_TIMER, 286, 0);
    EXPECT_TRUE(Log::Get().Find(L"E a 27").empty());
    EXPECT_EQ(reachedWindow, (std::vector<WPARAM>{268, 286}));
    // A control timer's own message reaches its control and the window as well.
    ::SendMessageW(window.hwnd(), WM_TIMER, TimerOf(a, 286)->windowTimerId, 0);
    EXPECT_EQ(TimerEvents(L"a", 286), 1u);
    EXPECT_EQ(reachedWindow.size(), 3u);
    window.after = nullptr;
}

// --- notifications ---

TEST_F(Notify, AsyncNotificationsArriveOnceThroughOneWmApp1)
{
    InstallABC();
    AsyncCounter counter;
    window.manager().AddMessageFilter(&counter);
    b->SetVirtualWnd(L"page1");
    // Both notifications are queued: nothing is logged yet, and the queue holds two entries.
    window.manager().RaiseNotify(b, L"first", 1, 2, true);
    window.manager().RaiseNotify(a, L"second", 3, 4, true);
    EXPECT_TRUE(Log::Get().Lines().empty());
    EXPECT_EQ(window.manager().GetQueuedNotifyCount(), 2);
    Pump(50);
    // A single WM_APP+1 delivers both queued notifications, in the order they were raised, with
    // their wParam and lParam intact.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"N first b", L"N second a"}));
    const auto first = Log::Get().Find(L"N first");
    EXPECT_EQ(first[0].notify.wParam, 1u);
    EXPECT_EQ(first[0].notify.lParam, 2);
    // Queued notifications carry no virtual-window name, even with the fill on.
    EXPECT_TRUE(window.manager().IsFillVirtualWindowName());
    EXPECT_STREQ(first[0].notify.virtualWnd, L"");
    EXPECT_EQ(window.manager().GetQueuedNotifyCount(), 0);

    // A synchronous one gets the sender's virtual window.
    Log::Get().Clear();
    window.manager().RaiseNotify(b, L"now");
    // A notification dispatched at once gets the sender's virtual-window name filled in, unlike
    // the queued ones above.
    EXPECT_STREQ(Log::Get().Find(L"N now")[0].notify.virtualWnd, L"page1");

    // Nothing more is delivered later.
    Log::Get().Clear();
    Pump(50);
    EXPECT_TRUE(Log::Get().Lines().empty());
    // Once the queue is empty, no further WM_APP+1 arrives.
    EXPECT_EQ(counter.count, 1);
    window.manager().RemoveMessageFilter(&counter);
}

TEST_F(Notify, NotificationQueuedWhileDeliveringArrivesInTheSamePass)
{
    InstallABC();
    AsyncCounter counter;
    window.manager().AddMessageFilter(&counter);
    // The unary plus turns the captureless lambda into a plain function pointer. The handler
    // queues "pong" while "ping" is being delivered.
    a->NotifyHandlers.Add(+[](void* param) -> bool {
        auto* msg = static_cast<UINotifyMessage*>(param);
        if (msg->type == L"ping")
            msg->sender->GetManager()->RaiseNotify(msg->sender, L"pong", 0, 0, true);
        return true;
    });
    window.manager().RaiseNotify(a, L"ping", 0, 0, true);
    Pump(50);
    // "pong" is delivered in the same pass as "ping", directly after it.
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"N ping a", L"N pong a"}));
    // The second notification was queued while the pass ran: one more WM_APP+1 at most.
    EXPECT_LE(counter.count, 2);
    window.manager().RemoveMessageFilter(&counter);
}

TEST_F(Notify, WithoutSenderTheFillGivesAnEmptyName)
{
    window.manager().SetFillVirtualWindowName(true);
    UINotifyMessage msg;
    msg.type = L"plain";
    // A stale virtual-window name is set on purpose; with the fill on and no sender, dispatch
    // overwrites it with an empty string.
    msg.virtualWnd = L"stale";
    window.manager().DispatchNotify(msg);
    // The "-" in the log line marks a notification without a sender.
    ASSERT_EQ(Log::Get().Lines(), (Lines{L"N plain -"}));
    EXPECT_STREQ(Log::Get().Find(L"N plain")[0].notify.virtualWnd, L"");
}

TEST_F(Notify, SenderDelegatesRunBeforeTheListenersWhateverTheyAnswer)
{
    InstallABC();
    NotifyRecorder second;
    window.manager().AddNotifyListener(&second);
    // This delegate returns false, yet the listeners still run after it.
    a->NotifyHandlers.Add(+[](void*) -> bool {
        zvtest::Record record;
        record.line = L"D a";
        Log::Get().Add(record);
        return false;
    });
    window.manager().RaiseNotify(a, L"click", 7, 8);
    // The click appears twice because two recorders listen: the fixture's and the second one.
    EXPECT_EQ(Log::Get().Lines(), (Lines{L"D a", L"N click a", L"N click a"}));
    const auto got = Log::Get().Find(L"N click");
    EXPECT_EQ(got[0].notify.wParam, 7u);
    // The dispatched message is stamped with the manager's mouse position and a non-zero
    // timestamp.
    EXPECT_EQ(got[0].notify.mousePoint.x, window.manager().GetMousePos().x);
    EXPECT_NE(got[0].notify.timestamp, 0u);
    EXPECT_TRUE(window.manager().RemoveNotifyListener(&second));
    EXPECT_FALSE(window.manager().RemoveNotifyListener(&second));
}

// --- deferred deletion ---

TEST_F(Notify, ControlRemovingItselfInItsHandlerIsDeletedOnWmApp1)
{
    InstallABC();
    bool destroyed = false;
    // This starts true, so the check below passes only if the handler actually ran and saw b not
    // yet destroyed.
    bool destroyedInHandler = true;
    b->destroyed = &destroyed;
    b->onEvent = [&](TestControl& self, UIControlEvent& event) {
        if (event.type != EventButtonUp)
            return;
        self.GetManager()->RaiseNotify(&self, L"removing", 0, 0, true);
        // b removes itself from the root inside its own handler; the handler keeps running on a
        // live object because deletion is deferred.
        root->Remove(&self);
        destroyedInHandler = destroyed;
    };
    ::PostMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(160, 20));
    ::PostMessageW(window.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(160, 20));
    // The posted messages have not been pumped yet, so b is still present and can be found by
    // name.
    EXPECT_EQ(window.manager().FindControl(L"b"), b);
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
    EXPECT_FALSE(destroyedInHandler);
    // Once b is deleted, the cleanup list is empty, the root keeps a and c, and no focus or click
    // reference to b is left behind.
    EXPECT_EQ(window.manager().GetDelayedCleanupCount(), 0);
    EXPECT_EQ(root->GetCount(), 2);
    EXPECT_EQ(window.manager().FindControl(L"b"), nullptr);
    EXPECT_EQ(window.manager().GetFocus(), nullptr);
    EXPECT_EQ(window.manager().GetClickControl(), nullptr);
    Pump(30);
    // The queued notification came after the deletion, with its sender cleared.
    const auto removing = Log::Get().Find(L"N removing");
    ASSERT_EQ(removing.size(), 1u);
    // The queued "removing" notification arrives after b's deletion, with its sender cleared.
    EXPECT_EQ(removing[0].notify.sender, nullptr);
}

TEST_F(Notify, OldRootIsDeletedOnTheNextWmApp1)
{
    InstallABC();
    bool destroyed = false;
    a->destroyed = &destroyed;
    auto* fresh = new TestContainer(L"fresh");
    // The old root, along with a inside it, is not deleted during this call but on the next
    // WM_APP+1.
    window.manager().SetRootControl(fresh);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(window.manager().GetRoot(), fresh);
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
    EXPECT_EQ(window.manager().FindControl(L"a"), nullptr);
}

// --- names and searches ---

TEST_F(Notify, NameMapHoldsTheControlBoundLast)
{
    auto* first = new TestControl(L"same");
    auto* second = new TestControl(L"same");
    root = InstallRoot(window, {{first, {0, 0, 10, 10}}, {second, {10, 0, 20, 10}}});
    // Both controls are named "same"; the name lookup returns the one bound last.
    EXPECT_EQ(window.manager().FindControl(L"same"), second);
    // Forgetting the first control leaves the name with the second.
    root->Remove(first);
    Pump(30);
    EXPECT_EQ(window.manager().FindControl(L"same"), second);
}

TEST_F(Notify, SearchesByNameClassAndPoint)
{
    auto* x1 = new TestControl(L"Alpha", L"XUI");
    auto* y1 = new TestControl(L"", L"YUI");
    auto* x2 = new TestControl(L"beta", L"XUI");
    auto* x3 = new TestControl(L"gamma", L"XUI");
    root = InstallRoot(window, {{x1, {0, 0, 50, 50}}, {y1, {0, 0, 50, 50}}, {x2, {60, 0, 90, 50}}, {x3, {100, 0, 150, 50}}});
    CPaintManagerUI& m = window.manager();
    // Name lookup ignores case, so "ALPHA" finds "Alpha". An empty name finds nothing, even though
    // y1 has an empty name.
    EXPECT_EQ(m.FindSubControlByName(nullptr, L"ALPHA"), x1);
    EXPECT_EQ(m.FindSubControlByName(nullptr, L""), nullptr);
    // The index counts matches in tree order: XUI matches x1, x2 and x3 at indexes 0 to 2, and
    // index 3 finds nothing.
    EXPECT_EQ(m.FindSubControlByClass(nullptr, L"XUI", 0), x1);
    EXPECT_EQ(m.FindSubControlByClass(nullptr, L"XUI", 2), x3);
    EXPECT_EQ(m.FindSubControlByClass(nullptr, L"XUI", 3), nullptr);
    // Without FindMeFirst the container comes after its children.
    EXPECT_EQ(m.FindSubControlByClass(nullptr, L"*", 0), x1);
    // "*" matches every control, and the root comes after its four children, so it sits at index
    // 4.
    EXPECT_EQ(m.FindSubControlByClass(nullptr, L"*", 4), root);
    CUIPtrArray* all = m.FindSubControlsByClass(nullptr, L"XUI");
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetSize(), 3);
    EXPECT_EQ((*all)[1], x2);
    EXPECT_EQ(m.FindSubControlsByClass(nullptr, L"*")->GetSize(), 5);
    // Top first: of two controls under the point, the later one.
    EXPECT_EQ(m.FindControl(POINT{10, 10}), y1);
    EXPECT_EQ(m.FindSubControlByPoint(nullptr, POINT{70, 10}), x2);
    // (95,10) falls in the gap between x2, which ends at 90, and x3, which starts at 100, so only
    // the root is under it.
    EXPECT_EQ(m.FindControl(POINT{95, 10}), root);
    y1->SetVisible(false);
    EXPECT_EQ(m.FindControl(POINT{10, 10}), x1);
    CPaintManagerUI empty;
    // A manager without a root returns null for both the list search and the point search.
    EXPECT_EQ(empty.FindSubControlsByClass(nullptr, L"XUI"), nullptr);
    EXPECT_EQ(empty.FindControl(POINT{1, 1}), nullptr);
}

TEST_F(Notify, OptionGroupsJoinOnceAndDisappearWhenEmpty)
{
    CPaintManagerUI& m = window.manager();
    TestControl one(L"one");
    TestControl two(L"two");
    EXPECT_TRUE(m.JoinOptionGroup(L"g", &one));
    // Joining the same group a second time is refused, and the group's size does not change.
    EXPECT_FALSE(m.JoinOptionGroup(L"g", &one));
    EXPECT_TRUE(m.JoinOptionGroup(L"g", &two));
    ASSERT_NE(m.GetOptionGroup(L"g"), nullptr);
    EXPECT_EQ(m.GetOptionGroup(L"g")->GetSize(), 2);
    m.LeaveOptionGroup(L"g", &one);
    EXPECT_EQ(m.GetOptionGroup(L"g")->GetSize(), 1);
    m.LeaveOptionGroup(L"g", &two);
    // When the last member leaves, the group itself is removed, so looking it up returns null.
    EXPECT_EQ(m.GetOptionGroup(L"g"), nullptr);
    m.JoinOptionGroup(L"h", &one);
    m.RemoveAllOptionGroups();
    EXPECT_EQ(m.GetOptionGroup(L"h"), nullptr);
}

// Three thousand options join one group at a few steps each: whether one is in it already is
// told by the groups it joined, not by a walk of the group; joining again is still refused.
TEST_F(Notify, ThousandsOfOptionsJoinOneGroupAtAFewStepsEach)
{
    CPaintManagerUI& m = window.manager();
    std::vector<std::unique_ptr<TestControl>> options;
    for (int i = 0; i < 3000; ++i)
        options.push_back(std::make_unique<TestControl>(L"option"));
    const unsigned long long before = ZvUI::work_meter::Read();
    for (auto& option : options)
        EXPECT_TRUE(m.JoinOptionGroup(L"g", option.get()));
    // The meter must grow by at most 4 units per join, which is at most 12000 for the 3000
    // options.
    EXPECT_LE(ZvUI::work_meter::Read() - before, 4u * options.size());
    EXPECT_FALSE(m.JoinOptionGroup(L"g", options[1500].get()));
    EXPECT_EQ(m.GetOptionGroup(L"g")->GetSize(), 3000);
    m.RemoveAllOptionGroups();
}

TEST_F(Notify, AfterPaintControlsChildWindowsAndWatchers)
{
    CPaintManagerUI& m = window.manager();
    TestControl one(L"one");
    TestControl two(L"two");
    m.AddAfterPaintControl(&one);
    m.AddAfterPaintControl(&two);
    // Inserting a control that is already in the list moves it to the given position rather than
    // adding it twice: the count stays 2 and two is now first.
    EXPECT_TRUE(m.InsertAfterPaintControl(&two, 0));
    EXPECT_EQ(m.GetAfterPaintControlCount(), 2);
    EXPECT_EQ(m.GetAfterPaintControl(0), &two);
    EXPECT_TRUE(m.IsAfterPaintControl(&one));
    EXPECT_TRUE(m.RemoveAfterPaintControl(&one));
    EXPECT_FALSE(m.IsAfterPaintControl(&one));
    m.RemoveAfterPaintControl(&two);

    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 30, 40, 50, 20, window.hwnd(), nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    // Attaching a child window with a null control, or attaching the same child window a second
    // time, is refused.
    EXPECT_FALSE(m.AttachChildWindow(nullptr, child));
    EXPECT_TRUE(m.AttachChildWindow(&one, child));
    EXPECT_FALSE(m.AttachChildWindow(&two, child));
    EXPECT_EQ(m.GetChildWindowCount(), 1);
    EXPECT_EQ(m.GetChildWindowControl(0), &one);
    // The child window was created at (30,40) with size 50 by 20, so its rectangle is
    // (30,40)-(80,60).
    const RECT rc = m.GetChildWindowRect(child);
    EXPECT_EQ(rc.left, 30);
    EXPECT_EQ(rc.top, 40);
    EXPECT_EQ(rc.right, 80);
    EXPECT_EQ(rc.bottom, 60);
    EXPECT_TRUE(m.DetachChildWindow(child));
    EXPECT_FALSE(m.DetachChildWindow(child));
    ::DestroyWindow(child);

    // A null watcher is refused, and removing a watcher that is not in the list returns false.
    EXPECT_FALSE(m.AddMouseLeaveWatcher(nullptr));
    EXPECT_TRUE(m.AddMouseLeaveWatcher(&one));
    EXPECT_TRUE(m.RemoveMouseLeaveWatcher(&one));
    EXPECT_FALSE(m.RemoveMouseLeaveWatcher(&one));
}

// A handler that adds or removes members of the list being walked: each member of the pass runs
// in order unless it left before its turn, and one that joined waits for the next pass.
TEST_F(Notify, ListsChangedWhileTheyAreWalkedRunEachMemberOfThePass)
{
    InstallABC();
    CPaintManagerUI& m = window.manager();
    Lines ran;
    Member one(L"1", ran), two(L"2", ran), three(L"3", ran), four(L"4", ran);
    PostPainter p1(L"p1", ran), p2(L"p2", ran), p3(L"p3", ran), p4(L"p4", ran);
    const auto pass = [&](const std::function<void()>& walk) {
        ran.clear();
        walk();
        return ran;
    };
    // The fields not listed are zero; only the window, the message and the key matter to the walk.
    MSG key = {window.hwnd(), WM_KEYDOWN, 'A', 0};
    const struct {
        const char* list;
        std::function<void(Member*)> add;
        std::function<void(Member*)> remove;
        std::function<void()> walk;
    } lists[] = {
        {"translators", [&](Member* x) { m.AddAcceleratorTranslator(x); },
         [&](Member* x) { m.RemoveAcceleratorTranslator(x); }, [&] { (void)m.TranslateAccelerator(&key); }},
        {"notify listeners", [&](Member* x) { m.AddNotifyListener(x); }, [&](Member* x) { m.RemoveNotifyListener(x); },
         [&] { m.RaiseNotify(a, L"walked"); }},
        {"message filters", [&](Member* x) { m.AddMessageFilter(x); }, [&](Member* x) { m.RemoveMessageFilter(x); },
         [&] { ::SendMessageW(window.hwnd(), WM_APP + 50, 0, 0); }},
    };
    // The same two passes run on each of the three lists. In the first pass, one removes itself
    // and adds four, yet the pass runs 1, 2, 3. In the second pass the list holds 2, 3 and 4, two
    // removes three, and only 2 and 4 run.
    for (const auto& list : lists) {
        for (Member* x : {&one, &two, &three})
            list.add(x);
        one.action = [&] {
            list.remove(&one);
            list.add(&four);
        };
        EXPECT_EQ(pass(list.walk), (Lines{L"1", L"2", L"3"})) << list.list;
        one.action = nullptr;
        two.action = [&] { list.remove(&three); };
        EXPECT_EQ(pass(list.walk), (Lines{L"2", L"4"})) << list.list;
        two.action = nullptr;
        // Only two and four are still members here, so removing them leaves the list empty before
        // the next list is tested.
        for (Member* x : {&two, &four})
            list.remove(x);
    }

    m.AddAfterPaintControl(&p1);
    m.AddAfterPaintControl(&p2);
    m.AddAfterPaintControl(&p3);
    // The after-paint list gets the same two passes, each driven by a full invalidate and repaint.
    p1.action = [&] {
        m.RemoveAfterPaintControl(&p1);
        m.AddAfterPaintControl(&p4);
    };
    const auto paint = [&] {
        ::InvalidateRect(window.hwnd(), nullptr, FALSE);
        ::UpdateWindow(window.hwnd());
    };
    EXPECT_EQ(pass(paint), (Lines{L"p1", L"p2", L"p3"}));
    p1.action = nullptr;
    p2.action = [&] { m.RemoveAfterPaintControl(&p3); };
    EXPECT_EQ(pass(paint), (Lines{L"p2", L"p4"}));
    m.RemoveAfterPaintControl(&p2);
    m.RemoveAfterPaintControl(&p4);
}

TEST_F(Notify, ForgetControlDropsEveryReference)
{
    InstallABC();
    CPaintManagerUI& m = window.manager();
    m.SetFocus(a);
    m.AddMouseLeaveWatcher(a);
    m.AddAfterPaintControl(a);
    ASSERT_TRUE(a->SetTimer(3, 100000));
    m.RaiseNotify(a, L"later", 0, 0, true);
    // A single call clears the focus, the name entry, the timers, the after-paint entry and the
    // mouse-leave watcher that were set up for a.
    m.ForgetControl(a);
    EXPECT_EQ(m.GetFocus(), nullptr);
    EXPECT_EQ(m.FindControl(L"a"), nullptr);
    EXPECT_EQ(m.GetTimerCount(), 0);
    EXPECT_FALSE(m.IsAfterPaintControl(a));
    EXPECT_FALSE(m.RemoveMouseLeaveWatcher(a));
    Pump(30);
    const auto later = Log::Get().Find(L"N later");
    ASSERT_EQ(later.size(), 1u);
    // The notification queued for a earlier is still delivered, but with its sender cleared.
    EXPECT_EQ(later[0].notify.sender, nullptr);
}
