// The window base on real windows: placement, the monitor list, timers, creation through ShowZVWindow.
#include "../../support/AccessViolationWatch.h"
#include "AppTestSupport.h"
#include "wizard/ZVMsgBox.h"
#include "wizard/ZVObjectWnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

namespace {

// A 200 x 100 window of the program whose timer handler only records the last id; used for the
// placement and wiring checks.
class ProbeWindow : public CZVObjectWnd {
public:
    ProbeWindow()
    {
        m_skinFile = L"<Window size=\"200,100\"><VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\"/></Window>";
        m_className = L"zvprobewnd";
    }
    // The base's final-message handling runs before the object goes to DeleteWhenUnwound, so
    // DestroyWindow alone frees the probe.
    void OnFinalMessage(HWND window) override
    {
        WindowImplBase::OnFinalMessage(window);
        DeleteWhenUnwound(this);
    }
    LRESULT OnTimer(UINT, WPARAM id, LPARAM, BOOL&) override
    {
        lastTimer = id;
        return 0;
    }
    WPARAM lastTimer = 0;
};

// Windows whose creation the system ends, as it may refuse any: each counts its frees.
template <class Base>
class EndedInCreation : public Base {
public:
    EndedInCreation() { this->m_className = L"zvendedincreation"; }
    ~EndedInCreation() override { ++s_freed; }
    // Creation fails in one of two ways. With s_destroy the window destroys itself inside
    // WM_CREATE and reports success; otherwise returning -1 makes the system fail the creation.
    // Either way the caller gets no window and must free the object exactly once.
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override
    {
        if (s_destroy) {
            ::DestroyWindow(this->m_hWnd);
            return 0;
        }
        return -1;
    }
    // inline static members belong to each instantiation, so EndedInCreation<ProbeWindow> and
    // EndedInCreation<CZVMsgBox> keep separate counters and switches.
    inline static int s_freed = 0;
    inline static bool s_destroy = false;
};

// The primary monitor, which holds the point (0,0); this is the full monitor rectangle, not the
// work area.
RECT PrimaryMonitor()
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

RECT WindowRect(HWND window)
{
    RECT rc = {};
    ::GetWindowRect(window, &rc);
    return rc;
}

class ObjectWnd : public ::testing::Test {
protected:
    // Shows a non-modal probe and records its handle for TearDown; a null result is not recorded.
    ProbeWindow* Show(HWND parent)
    {
        ProbeWindow* window = ShowZVWindow<ProbeWindow>(parent, nullptr, false, L"probe", nullptr, nullptr,
                                                        WS_POPUP | WS_VISIBLE, 0, 1, 0);
        if (window != nullptr)
            m_windows[m_count++] = window->GetHandle();
        return window;
    }
    // A plain visible STATIC popup that serves as an owner with a known place and size.
    HWND MakeOwner(int x, int y, int cx, int cy)
    {
        m_windows[m_count] = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, x, y, cx, cy,
                                               nullptr, nullptr, nullptr, nullptr);
        return m_windows[m_count++];
    }
    void TearDown() override
    {
        // Owned windows first: they go with their owner otherwise.
        for (int i = m_count - 1; i >= 0; --i) {
            if (::IsWindow(m_windows[i]))
                ::DestroyWindow(m_windows[i]);
        }
        apptest::Pump(10);
    }

    // Handles for TearDown, in the order they were made, eight at most per test.
    HWND m_windows[8] = {};
    int m_count = 0;
};

} // namespace

TEST_F(ObjectWnd, WithoutOwnerTheWindowIsCentredOnThePrimaryMonitor)
{
    ProbeWindow* window = Show(nullptr);
    ASSERT_NE(window, nullptr);
    const RECT screen = PrimaryMonitor();
    const RECT rc = WindowRect(*window);
    EXPECT_EQ(rc.right - rc.left, 200);
    // Centred: the monitor's midpoint, with integer halving, minus half the 200 x 100 window.
    EXPECT_EQ(rc.left, (screen.left + screen.right) / 2 - 100);
    EXPECT_EQ(rc.top, (screen.top + screen.bottom) / 2 - 50);
}

TEST_F(ObjectWnd, AVisibleOwnerIsTheCentre)
{
    const HWND owner = MakeOwner(100, 40, 500, 300);
    ProbeWindow* window = Show(owner);
    ASSERT_NE(window, nullptr);
    const RECT rc = WindowRect(*window);
    // The owner spans x 100..600 and y 40..340, with its centre at (350, 190), so the window lands
    // at (250, 140).
    EXPECT_EQ(rc.left, (100 + 600) / 2 - 100);
    EXPECT_EQ(rc.top, (40 + 340) / 2 - 50);
}

TEST_F(ObjectWnd, AHiddenOrMinimisedOwnerIsIgnored)
{
    const RECT screen = PrimaryMonitor();
    const HWND owner = MakeOwner(100, 40, 500, 300);
    ::ShowWindow(owner, SW_MINIMIZE);
    // A minimised owner is skipped, and the window falls back to the primary monitor's centre.
    ProbeWindow* window = Show(owner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowRect(*window).left, (screen.left + screen.right) / 2 - 100);

    ::ShowWindow(owner, SW_HIDE);
    // An empty RECT gives no bound. With the owner now hidden the centre is again the primary
    // monitor's, and the offset is added after centring.
    window->CenterOnOwner(RECT{}, POINT{10, -20});
    const RECT rc = WindowRect(*window);
    EXPECT_EQ(rc.left, (screen.left + screen.right) / 2 - 100 + 10);
    EXPECT_EQ(rc.top, (screen.top + screen.bottom) / 2 - 50 - 20);
}

TEST_F(ObjectWnd, ARectangleIsTheAnchorAndTheBound)
{
    ProbeWindow* window = Show(nullptr);
    ASSERT_NE(window, nullptr);
    struct Case {
        RECT bound;
        POINT offset;
        POINT expected;
    };
    // The window is 200 x 100. In the first bound the centre is (500, 400), so the window goes to
    // (400, 350). +500 in x would put the left at 900, pushed back to 700 - 200 = 500. -500, -400
    // would give (-100, -50), held at (300, 200).
    const Case cases[] = {
        {{300, 200, 700, 600}, {0, 0}, {400, 350}},     // centred inside
        {{300, 200, 700, 600}, {500, 0}, {500, 350}},   // pushed back from the right edge
        {{300, 200, 700, 600}, {-500, -400}, {300, 200}}, // held at the left and top edges
        {{0, 0, 150, 80}, {0, 0}, {0, 0}},              // smaller than the window: the low edges win
        {{0, 0, 150, 80}, {100, 60}, {0, 0}},           // so also when pushed towards the high ones
    };
    for (const Case& c : cases) {
        window->CenterOnOwner(c.bound, c.offset);
        const RECT rc = WindowRect(*window);
        EXPECT_EQ(rc.left, c.expected.x) << c.bound.left << "," << c.offset.x;
        EXPECT_EQ(rc.top, c.expected.y) << c.bound.top << "," << c.offset.y;
    }
}

TEST_F(ObjectWnd, ShowZVWindowWiresTheChainAndTheIcon)
{
    int destroyed = 0;
    ZvBase top;
    // Here the owner is none, top is the next sink, the window is non-modal and has a destroy
    // callback, and 42 is the user value read back below.
    ProbeWindow* window = ShowZVWindow<ProbeWindow>(nullptr, &top, false, L"probe", [&destroyed] { ++destroyed; },
                                                    nullptr, WS_POPUP | WS_VISIBLE, 0, 1, 42);
    ASSERT_NE(window, nullptr);
    const HWND handle = window->GetHandle();
    EXPECT_EQ(window->GetNextSink(), &top);
    EXPECT_EQ(window->GetUserValue(), 42);
    EXPECT_TRUE(::IsWindowVisible(handle));
    EXPECT_NE(::SendMessageW(handle, WM_GETICON, ICON_BIG, 0), 0);
    wchar_t className[32] = {};
    ::GetClassNameW(handle, className, 32);
    EXPECT_STREQ(className, L"zvprobewnd");

    ::SendMessageW(handle, WM_TIMER, 268, 0);
    // A WM_TIMER sent straight to the window procedure reaches OnTimer with its id unchanged.
    EXPECT_EQ(window->lastTimer, 268u);

    ::DestroyWindow(handle); // the window frees itself, which runs the destroy callback
    EXPECT_EQ(destroyed, 1);
}

// --- reaching the window ---

namespace {

// The work area of the monitor nearest the window, which leaves out the space reserved by the
// taskbar and similar bars.
RECT WorkAreaOf(HWND window)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// True when rc lies wholly inside area; the edges may touch.
bool Inside(const RECT& rc, const RECT& area)
{
    return rc.left >= area.left && rc.top >= area.top && rc.right <= area.right && rc.bottom <= area.bottom;
}

// The dimmed box's rectangle over host, opened once host stands at where.
RECT BoxOver(HWND hostWindow, ZvUI::CPaintManagerUI& host, POINT where)
{
    ::SetWindowPos(hostWindow, nullptr, where.x, where.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT box = {};
    // The step only measures the box and cancels it, so ShowDimmedMsgBox returns as soon as the
    // rectangle is known.
    apptest::CTimerScript script([&box] {
        const HWND window = apptest::FindMsgBox();
        if (window == nullptr)
            return false;
        ::GetWindowRect(window, &box);
        return apptest::PostClick(*apptest::ManagerOf(window), L"cancelBtn");
    });
    (void)ShowDimmedMsgBox(host, L"下载失败！", L"请检查网络", L"确定", L"取消");
    return box;
}

// Behaves like ProbeWindow but measures 700 x 420, the w and h used below.
class HostWindow : public ProbeWindow {
public:
    HostWindow()
    {
        m_skinFile = L"<Window size=\"700,420\"><VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\"/></Window>";
        m_className = L"zvplacedhost";
    }
};

} // namespace

// The owner dragged until 50 pixels of it remain at each edge and corner of the screen: every box
// opens inside the work area of the owner's monitor, over the part of its owner that is left.
TEST_F(ObjectWnd, ABoxStaysInTheWorkAreaOfItsOwnersMonitor)
{
    HostWindow* host = ShowZVWindow<HostWindow>(nullptr, nullptr, false, L"host", nullptr, nullptr,
                                                WS_POPUP | WS_VISIBLE, 0, 1, 0);
    ASSERT_NE(host, nullptr);
    m_windows[m_count++] = host->GetHandle();
    const RECT work = WorkAreaOf(*host);
    const RECT screen = PrimaryMonitor();
    const int w = 700, h = 420, keep = 50;
    // The host's top-left when it is centred in its work area.
    const int midX = (work.left + work.right - w) / 2, midY = (work.top + work.bottom - h) / 2;
    // Positions that leave keep = 50 pixels of the host at the left, right and top of the work
    // area. south uses the primary monitor's bottom, so the host reaches past the screen itself,
    // not only past the work area.
    const int west = work.left - w + keep, east = work.right - keep;
    const int north = work.top - h + keep, south = screen.bottom - keep;
    struct Row {
        const char* what;
        POINT at;
    };
    const Row rows[] = {
        {"left edge", {west, midY}},       {"right edge", {east, midY}},     {"top edge", {midX, north}},
        {"bottom edge", {midX, south}},    {"top left", {west, north}},      {"top right", {east, north}},
        {"bottom left", {west, south}},    {"bottom right", {east, south}},
    };
    // Each row moves the host, opens and cancels a box over it, and checks that the box lies
    // inside the work area and still overlaps the host.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const RECT box = BoxOver(*host, host->GetPaintManager(), row.at);
        ASSERT_FALSE(::IsRectEmpty(&box));
        EXPECT_TRUE(Inside(box, work)) << box.left << "," << box.top << " " << box.right << "," << box.bottom;
        RECT owner = WindowRect(*host), shown = {};
        EXPECT_TRUE(::IntersectRect(&shown, &owner, &box)) << "beside the window, not over it";
    }
    // Where it fits it stays centred on its owner.
    const RECT box = BoxOver(*host, host->GetPaintManager(), POINT{midX, midY});
    // Horizontally the box must be exactly centred; vertically a difference of one pixel is
    // allowed.
    EXPECT_EQ((box.left + box.right) / 2 - (midX + w / 2), 0);
    EXPECT_LE(std::abs((box.top + box.bottom) / 2 - (midY + h / 2)), 1);
}

// A window without owner that is taller than the work area keeps its caption on the screen.
TEST_F(ObjectWnd, AWindowWithoutOwnerTallerThanTheWorkAreaKeepsItsCaptionOnIt)
{
    ProbeWindow* window = Show(nullptr);
    ASSERT_NE(window, nullptr);
    const RECT work = WorkAreaOf(*window);
    // 100 pixels taller than the work area, so no vertical position fits it whole.
    const int height = work.bottom - work.top + 100;
    ::SetWindowPos(*window, nullptr, 0, 0, 200, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->Center();
    const RECT rc = WindowRect(*window);
    ASSERT_EQ(rc.bottom - rc.top, height);
    // Center pins the top edge to the work area's top and lets the bottom run off.
    EXPECT_EQ(rc.top, work.top);
}

TEST(ObjectWndLifetime, AWindowThatEndsInItsCreationIsFreedOnceByEachCaller)
{
    using Frame = EndedInCreation<ProbeWindow>;
    using Box = EndedInCreation<CZVMsgBox>;
    // Both ways of ending creation, each tried through ShowZVWindow, non-modal and modal, and
    // through RunZVMsgBox.
    for (const bool destroy : {false, true}) {
        const AccessViolationWatch watch;
        Frame::s_freed = 0;
        Frame::s_destroy = destroy;
        for (const bool modal : {false, true}) {
            // Both modes return nullptr and free the object once per call, two frees in all.
            EXPECT_EQ(ShowZVWindow<Frame>(nullptr, nullptr, modal, L"ended", nullptr, nullptr, WS_POPUP, 0, 1, 0),
                      nullptr);
        }
        EXPECT_EQ(Frame::s_freed, 2) << "destroy " << destroy;
        Box::s_freed = 0;
        Box::s_destroy = destroy;
        // RunZVMsgBox takes the new object; a box that never opened returns 0 and is freed exactly
        // once.
        EXPECT_EQ(RunZVMsgBox(new Box(), nullptr, L"box", L"t", L"m", L"ok", L"", nullptr, WS_POPUP, 0, true), 0);
        EXPECT_EQ(Box::s_freed, 1) << "destroy " << destroy;
        EXPECT_EQ(watch.Count(), 0) << "destroy " << destroy;
    }
}

TEST(MonitorList, ListsTheMonitorsWithThePrimaryOne)
{
    const ZVMonitorList monitors;
    ASSERT_GE(monitors.GetCount(), 1);
    ASSERT_NE(monitors.GetPrimary(), nullptr);
    const RECT screen = PrimaryMonitor();
    EXPECT_TRUE(::EqualRect(&monitors.GetPrimary()->monitorRect, &screen));
    EXPECT_TRUE(monitors.GetPrimary()->primary);
    EXPECT_STREQ(monitors.GetAt(0).label, L"显示器 1");
    // GetFirstList must hold as many monitors as a freshly built list.
    EXPECT_EQ(ZVMonitorList::GetFirstList().GetCount(), monitors.GetCount());
}

TEST(MonitorList, StopsAtSixtyThreeMonitors)
{
    // Starts empty: 63 Add calls below end with 63 entries.
    ZVMonitorList monitors(nullptr);
    const HMONITOR real = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    int accepted = 0;
    // Add returns false once the list is full. The 63rd call still stores its entry but returns
    // false, so 62 calls count as accepted and the loop stops before reaching 70.
    for (int i = 0; i < 70; ++i) {
        if (!monitors.Add(real, RECT{0, 0, 10, 10}))
            break;
        ++accepted;
    }
    EXPECT_EQ(monitors.GetCount(), 63);
    EXPECT_EQ(accepted, 62); // the 63rd entry is filled and ends the enumeration
    EXPECT_STREQ(monitors.GetAt(62).label, L"显示器 63");
    // Every entry is the primary monitor's handle, and index 0 is the first one added.
    EXPECT_EQ(monitors.GetPrimaryIndex(), 0);
}
