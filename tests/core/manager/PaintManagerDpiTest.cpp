// Applying a DPI to a manager: the window keeps its corner and scales its size, fonts are rebuilt
// at the new scale, images and draw infos are dropped; a process started at 144 DPI sees it, and
// the shared default font is the system's GUI text size at every screen DPI.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../../support/ScaledChild.h"
#include "ManagedWindow.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "manager/UIResources.h"
#include "render/UIImageInfo.h"
#include "control/ControlUI.h"

using namespace ZvUI;

namespace {

SIZE WindowSize(HWND hwnd)
{
    RECT rc = {};
    ::GetWindowRect(hwnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

int FontHeight(HFONT font)
{
    LOGFONTW lf = {};
    ::GetObjectW(font, sizeof(lf), &lf);
    return lf.lfHeight;
}

} // namespace

TEST(ApplyDpi, ResizesFromTheTopLeftAndRebuildsFonts)
{
    CPaintManagerUI::SetGlobalDpi(96);
    CPaintManagerUI manager;
    ManagedWindow window(manager, 700, 420);
    RECT before = {};
    ::GetWindowRect(window.Get(), &before);
    HFONT font = manager.AddFont(1, L"Tahoma", 12, false, false, false);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(manager.GetCachedDrawInfo(L"x.png"), nullptr);

    manager.ApplyDpi(144);
    RECT after = {};
    ::GetWindowRect(window.Get(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, 1050);
    EXPECT_EQ(after.bottom - after.top, 630);
    EXPECT_EQ(manager.GetDpiHelper()->GetScale(), 150);
    EXPECT_EQ(FontHeight(manager.GetFont(1)), -18);
    UIFontInfo* info = manager.GetFontInfo(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, 12) << "the record keeps the skin's size";
    EXPECT_NE(info->metrics.tmHeight, 0) << "measured again on the window's DC";

    // Back to 100 %: 1050 * 100 / 150.
    manager.ApplyDpi(96);
    const SIZE back = WindowSize(window.Get());
    EXPECT_EQ(back.cx, 700);
    EXPECT_EQ(back.cy, 420);
    EXPECT_EQ(FontHeight(manager.GetFont(1)), -12);

    // The notice WM_USER+2 was posted to the window.
    MSG msg;
    EXPECT_TRUE(::PeekMessageW(&msg, window.Get(), WM_USER + 2, WM_USER + 2, PM_REMOVE));
}

namespace {

// The DPI a user's screen change sends: a real WM_DPICHANGED with the suggested rectangle.
void SendDpiChange(HWND hwnd, int dpi)
{
    RECT suggested = {};
    ::GetWindowRect(hwnd, &suggested);
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ManagedWindow::Pump();
}

SIZE RestoredSize(HWND hwnd)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    ::GetWindowPlacement(hwnd, &placement);
    const RECT& rc = placement.rcNormalPosition;
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// How the window stands while the DPI changes there and back.
enum class Between { Normal, ClampedToAMaximum, Minimised, Maximised };

struct RoundTripRow {
    const char* what;
    SIZE skin;         // the skin's size at 100 %
    int dpi;           // there, then back to 96
    Between state;
    SIZE there;        // the restore size at that DPI
};

const RoundTripRow kRoundTrips[] = {
    {"odd size at 250 %", {417, 212}, 240, Between::Normal, {1043, 530}},
    {"wider than the largest size allowed", {700, 420}, 240, Between::ClampedToAMaximum, {1600, 1050}},
    {"minimised", {700, 420}, 192, Between::Minimised, {1400, 840}},
    {"maximised", {700, 420}, 192, Between::Maximised, {1400, 840}},
    {"at 125 %", {417, 212}, 120, Between::Normal, {521, 265}},
};

} // namespace

TEST(ApplyDpi, ARoundTripEndsAtTheSkinsSize)
{
    for (const RoundTripRow& row : kRoundTrips) {
        SCOPED_TRACE(row.what);
        CPaintManagerUI::SetGlobalDpi(96);
        CPaintManagerUI manager;
        // A frame that can be sized, so the window's largest size clamps what the DPI asks for.
        ManagedWindow window(manager, 100, 100, 0, WS_POPUP | WS_THICKFRAME);
        if (row.state == Between::ClampedToAMaximum)
            manager.SetMaxInfo(1600, 1200);
        manager.SetInitialSize(row.skin.cx, row.skin.cy);
        ::ShowWindow(window.Get(), SW_SHOWNOACTIVATE);
        ManagedWindow::Pump();
        RECT before = {};
        ::GetWindowRect(window.Get(), &before);
        ASSERT_EQ(WindowSize(window.Get()).cx, row.skin.cx);
        if (row.state == Between::Minimised)
            ::ShowWindow(window.Get(), SW_MINIMIZE);
        if (row.state == Between::Maximised)
            ::ShowWindow(window.Get(), SW_MAXIMIZE);
        ManagedWindow::Pump();
        RECT onScreen = {};
        ::GetWindowRect(window.Get(), &onScreen);

        SendDpiChange(window.Get(), row.dpi);
        EXPECT_EQ(RestoredSize(window.Get()).cx, row.there.cx);
        EXPECT_EQ(RestoredSize(window.Get()).cy, row.there.cy);
        if (row.state == Between::Minimised || row.state == Between::Maximised) {
            RECT still = {};
            ::GetWindowRect(window.Get(), &still);
            EXPECT_TRUE(::EqualRect(&still, &onScreen))
                << "the minimised or maximised rectangle stays: " << still.left << "," << still.top << ","
                << still.right << "," << still.bottom << " was " << onScreen.left << "," << onScreen.top << ","
                << onScreen.right << "," << onScreen.bottom;
            EXPECT_EQ(::IsIconic(window.Get()) != FALSE, row.state == Between::Minimised);
            EXPECT_EQ(::IsZoomed(window.Get()) != FALSE, row.state == Between::Maximised);
            ::ShowWindow(window.Get(), SW_RESTORE);
            ManagedWindow::Pump();
            EXPECT_EQ(WindowSize(window.Get()).cx, row.there.cx) << "restored at the new scale";
            EXPECT_EQ(WindowSize(window.Get()).cy, row.there.cy);
        }

        SendDpiChange(window.Get(), 96);
        const SIZE back = WindowSize(window.Get());
        EXPECT_EQ(back.cx, row.skin.cx);
        EXPECT_EQ(back.cy, row.skin.cy);
        RECT after = {};
        ::GetWindowRect(window.Get(), &after);
        // One wider than the screen there was moved into the work area, and stays where it came.
        if (row.state == Between::ClampedToAMaximum) {
            MONITORINFO monitor = {};
            monitor.cbSize = sizeof(monitor);
            ::GetMonitorInfoW(::MonitorFromWindow(window.Get(), MONITOR_DEFAULTTONEAREST), &monitor);
            EXPECT_EQ(after.left, monitor.rcWork.left);
        } else {
            EXPECT_EQ(after.left, before.left);
        }
        EXPECT_EQ(after.top, before.top);
    }
}

// Scaled while minimised past its largest size, the window comes back held to that size by the
// system: still the size the framework gave it, so back at 100 % it is the skin's size again.
namespace {

// Where an edge of the window ends up along one axis after a change.
enum class Edge { Suggested, LowEdge, HighEdge };

struct SuggestedRow {
    const char* what;
    int dpi;
    POINT from;   // the suggested corner, from the work area's left and top ...
    bool fromFar; // ... or from its right and bottom
    Edge x, y;
};

// A 700 by 420 skin at 150 % (1050 by 630) or at 500 % (wider and taller than the work area).
const SuggestedRow kSuggested[] = {
    {"inside", 144, {30, 40}, false, Edge::Suggested, Edge::Suggested},
    {"top left, partly off", 144, {-500, -300}, false, Edge::LowEdge, Edge::LowEdge},
    {"bottom right, partly off", 144, {-100, -100}, true, Edge::HighEdge, Edge::HighEdge},
    {"top right", 144, {-50, -2000}, true, Edge::HighEdge, Edge::LowEdge},
    {"bottom left", 144, {-2000, -20}, true, Edge::LowEdge, Edge::HighEdge},
    {"larger than the work area", 480, {-100, -100}, true, Edge::LowEdge, Edge::LowEdge},
};

} // namespace

// A change the system announces puts the window at the corner it suggests, at the skin's size for
// the new scale, and keeps it in the work area: a window grown about its own corner at the edge of
// the screen would leave its buttons beyond it.
TEST(ApplyDpi, AnAnnouncedChangeTakesTheSuggestedCornerInsideTheWorkArea)
{
    for (const SuggestedRow& row : kSuggested) {
        SCOPED_TRACE(row.what);
        CPaintManagerUI::SetGlobalDpi(96);
        CPaintManagerUI manager;
        ManagedWindow window(manager, 100, 100, 0, WS_POPUP | WS_THICKFRAME);
        manager.SetInitialSize(700, 420);
        ::ShowWindow(window.Get(), SW_SHOWNOACTIVATE);
        ManagedWindow::Pump();
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof(monitor);
        ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window.Get(), MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT work = monitor.rcWork;
        const POINT corner = row.fromFar ? POINT{work.right + row.from.x, work.bottom + row.from.y}
                                         : POINT{work.left + row.from.x, work.top + row.from.y};
        // What the system suggests is the old rectangle scaled about the new corner.
        RECT suggested = {corner.x, corner.y, corner.x + ::MulDiv(700, row.dpi, 96),
                          corner.y + ::MulDiv(420, row.dpi, 96)};
        ::SendMessageW(window.Get(), WM_DPICHANGED, MAKEWPARAM(row.dpi, row.dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        ManagedWindow::Pump();
        RECT rc = {};
        ::GetWindowRect(window.Get(), &rc);
        const SIZE size = {rc.right - rc.left, rc.bottom - rc.top};
        if (row.dpi == 144) {
            EXPECT_EQ(size.cx, 1050);
            EXPECT_EQ(size.cy, 630);
        }
        const auto expect = [](Edge edge, LONG got, LONG suggestedAt, LONG low, LONG high, LONG extent) {
            switch (edge) {
            case Edge::Suggested:
                EXPECT_EQ(got, suggestedAt);
                break;
            case Edge::LowEdge:
                EXPECT_EQ(got, low);
                break;
            case Edge::HighEdge:
                EXPECT_EQ(got + extent, high);
                break;
            }
        };
        expect(row.x, rc.left, corner.x, work.left, work.right, size.cx);
        expect(row.y, rc.top, corner.y, work.top, work.bottom, size.cy);
    }
}

TEST(ApplyDpi, ARestoreHeldToTheLargestSizeStillScalesFromTheSkin)
{
    CPaintManagerUI::SetGlobalDpi(96);
    CPaintManagerUI manager;
    ManagedWindow window(manager, 100, 100, 0, WS_POPUP | WS_THICKFRAME);
    manager.SetMaxInfo(1600, 1200);
    manager.SetInitialSize(700, 420);
    ::ShowWindow(window.Get(), SW_SHOWNOACTIVATE);
    ::ShowWindow(window.Get(), SW_MINIMIZE);
    ManagedWindow::Pump();
    SendDpiChange(window.Get(), 240);
    ::ShowWindow(window.Get(), SW_RESTORE);
    ManagedWindow::Pump();
    ASSERT_EQ(WindowSize(window.Get()).cx, 1600) << "the system holds the restore to the largest size";
    SendDpiChange(window.Get(), 96);
    EXPECT_EQ(WindowSize(window.Get()).cx, 700);
    EXPECT_EQ(WindowSize(window.Get()).cy, 420);
}

TEST(ApplyDpi, AWindowTheUserResizedScalesFromThatSize)
{
    CPaintManagerUI::SetGlobalDpi(96);
    CPaintManagerUI manager;
    ManagedWindow window(manager, 100, 100);
    manager.SetInitialSize(700, 420);
    SendDpiChange(window.Get(), 192);
    ASSERT_EQ(WindowSize(window.Get()).cx, 1400);
    ::SetWindowPos(window.Get(), nullptr, 0, 0, 1000, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendDpiChange(window.Get(), 96);
    EXPECT_EQ(WindowSize(window.Get()).cx, 500);
    EXPECT_EQ(WindowSize(window.Get()).cy, 300);
}

TEST(ApplyDpi, ADpiTheHelperRefusesChangesNothing)
{
    CPaintManagerUI::SetGlobalDpi(96);
    CPaintManagerUI manager;
    ManagedWindow window(manager, 700, 420);
    ASSERT_NE(manager.AddFont(1, L"Tahoma", 12, false, false, false), nullptr);
    MSG msg;
    while (::PeekMessageW(&msg, window.Get(), WM_USER + 2, WM_USER + 2, PM_REMOVE)) {
    }
    for (const int dpi : {0, -96, 23, 961, 65535}) {
        SCOPED_TRACE(dpi);
        SendDpiChange(window.Get(), dpi);
        manager.ApplyDpi(dpi);
        EXPECT_EQ(manager.GetDpiHelper()->GetScale(), 100);
        EXPECT_EQ(WindowSize(window.Get()).cx, 700);
        EXPECT_EQ(WindowSize(window.Get()).cy, 420);
        EXPECT_EQ(FontHeight(manager.GetFont(1)), -12) << "the fonts keep their size";
        EXPECT_FALSE(::PeekMessageW(&msg, window.Get(), WM_USER + 2, WM_USER + 2, PM_REMOVE));
        CPaintManagerUI::SetGlobalDpi(dpi);
        EXPECT_EQ(CPaintManagerUI::GetGlobalDpi(), 96);
    }
    // The bounds themselves are taken.
    manager.ApplyDpi(24);
    EXPECT_EQ(manager.GetDpiHelper()->GetScale(), 25);
    manager.ApplyDpi(960);
    EXPECT_EQ(manager.GetDpiHelper()->GetScale(), 1000);
    manager.ApplyDpi(96);
    EXPECT_EQ(WindowSize(window.Get()).cx, 700);
}

TEST(ApplyDpi, ToAllManagersAndWithoutAWindow)
{
    CPaintManagerUI loose;
    loose.ApplyDpi(120);
    EXPECT_EQ(loose.GetDpiHelper()->GetScale(), 125);
    CPaintManagerUI other;
    ManagedWindow window(other, 200, 100);
    CPaintManagerUI::ApplyDpiToAll(192);
    EXPECT_EQ(other.GetDpiHelper()->GetScale(), 200);
    EXPECT_EQ(WindowSize(window.Get()).cx, 400);
    other.ApplyDpi(96);
}

TEST(ApplyDpi, SkinImagesSurviveAnUnchangedScale)
{
    CPaintManagerUI::SetGlobalDpi(96);
    CPaintManagerUI manager;
    ManagedWindow window(manager, 200, 100);
    const CUIString file = CUIString(ZV_IMAGE_DIR) + L"\\btn.png";
    ASSERT_NE(manager.AddImage(file, nullptr, 0xFFFF00FF, false, false), nullptr);
    // A new root applies the process DPI again: the image and its mask stay.
    manager.SetRootControl(new CControlUI());
    ASSERT_NE(manager.FindImage(file), nullptr);
    EXPECT_EQ(manager.FindImage(file)->mask, 0xFFFF00FFu);
    manager.ApplyDpi(96);
    EXPECT_NE(manager.FindImage(file), nullptr);
    // A real change drops it, to be loaded again at the new scale.
    manager.ApplyDpi(144);
    EXPECT_EQ(manager.FindImage(file), nullptr);
    manager.ApplyDpi(96);
}

TEST(ScaleRectByFactor, OriginAndExtentTruncate)
{
    const RECT rc = CPaintManagerUI::ScaleRectByFactor(RECT{1, 3, 4, 10}, 1.5);
    EXPECT_EQ(rc.left, 1);
    EXPECT_EQ(rc.top, 4);
    EXPECT_EQ(rc.right, 5);   // 1 + trunc(4.5)
    EXPECT_EQ(rc.bottom, 14); // 4 + trunc(10.5)
}

TEST(DpiHelperAwareness, UnawareScalesNothing)
{
    CDpiHelper dpi;
    dpi.SetScale(144);
    // Wine has no Shcore awareness switch for a started process, or refuses it: either way the
    // level asked for is the one that counts.
    dpi.SetAwareness(CDpiHelper::kUnaware);
    if (dpi.GetAwareness() != CDpiHelper::kUnaware)
        GTEST_SKIP() << "awareness cannot be lowered here";
    EXPECT_EQ(dpi.Scale(10), 10);
    EXPECT_EQ(dpi.GetDpi(), 96);
    EXPECT_EQ(dpi.GetScale(), 100);
}

// Runs in a child process started after LogPixels was set to 144.
TEST(ScreenDpi, ChildSeesTheScreenDpiAndScalesAWindow)
{
    if (scaled_child::Dpi() != 144)
        GTEST_SKIP() << "runs in the child process only";
    const int dpi = CDpiHelper::GetMainMonitorDpi();
    ASSERT_EQ(dpi, 144);
    CPaintManagerUI manager;
    ManagedWindow window(manager, 700, 420);
    CPaintManagerUI::SetGlobalDpi(dpi);
    EXPECT_EQ(CPaintManagerUI::GetImageScaleFactor(), 1.5);
    CPaintManagerUI::ApplyDpiToAll(CPaintManagerUI::GetGlobalDpi());
    const SIZE size = WindowSize(window.Get());
    EXPECT_EQ(size.cx, 1050);
    EXPECT_EQ(size.cy, 630);
    EXPECT_EQ(manager.GetDpiHelper()->Scale(50), 75);
}

TEST(ScreenDpi, ProcessStartedAt144Dpi)
{
    if (scaled_child::Dpi() != 0)
        GTEST_SKIP();
    EXPECT_EQ(scaled_child::Run(144, L"ScreenDpi.ChildSeesTheScreenDpiAndScalesAWindow"), 0);
}

// Runs in the child processes of the test below, one for each screen DPI.
TEST(SharedDefaultFontAtScreenDpi, IsTheSystemsGuiTextSizeScaledOnce)
{
    const int screen = scaled_child::Dpi();
    if (screen == 0)
        GTEST_SKIP() << "runs in the child processes only";
    // The system's own GUI text at this screen's DPI, and the same brought back to 100 %.
    LOGFONTW stock = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    const int at100 = ::MulDiv(-stock.lfHeight, 96, screen);
    CPaintManagerUI::SetGlobalDpi(screen);
    CPaintManagerUI manager;
    ManagedWindow window(manager, 300, 200);
    EXPECT_NEAR(FontHeight(manager.GetDefaultFontInfo()->handle), stock.lfHeight, 1)
        << "at the screen's own DPI, the size the system gives its GUI text";
    // A live change rebuilds it at the new scale, for the window and a window made after it.
    for (const int dpi : scaled_child::kDpis) {
        SendDpiChange(window.Get(), dpi);
        const int expected = -::MulDiv(at100, ::MulDiv(dpi, 100, 96), 100);
        EXPECT_NEAR(FontHeight(manager.GetDefaultFontInfo()->handle), expected, 1) << dpi;
        CPaintManagerUI later;
        later.BorrowDpiOf(manager);
        EXPECT_NEAR(FontHeight(later.GetDefaultFontInfo()->handle), expected, 1) << dpi;
    }
}

TEST(SharedDefaultFont, IsTheSystemsGuiTextSizeScaledOnceAtEveryScreenDpi)
{
    scaled_child::ExpectPassAtEveryDpi(L"SharedDefaultFontAtScreenDpi.*");
}
