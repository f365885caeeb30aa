// Fonts, the union of monitors and the window under a point.
#include "util/FontMonitor.h"
#include "wizard/ZVObjectWnd.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace ZVCore;

namespace {

// Turns n into a distinct non-null HMONITOR value, so a list can hold several entries without real
// displays behind them.
HMONITOR FakeMonitor(int n)
{
    return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x1000 + n));
}

} // namespace

TEST(FontMonitor, MonitorsUniteIntoOneRectangle)
{
    ZVMonitorList none(nullptr);
    const RECT empty = GetMonitorsUnion(none);
    EXPECT_TRUE(::IsRectEmpty(&empty));

    ZVMonitorList one(nullptr);
    one.Add(FakeMonitor(1), RECT{0, 0, 1920, 1080});
    RECT all = GetMonitorsUnion(one);
    EXPECT_TRUE(::EqualRect(&all, &one.GetAt(0).enumRect));

    ZVMonitorList two(nullptr);
    two.Add(FakeMonitor(1), RECT{0, 0, 1920, 1080});
    two.Add(FakeMonitor(2), RECT{-1280, 100, 0, 1124});
    // The union takes the smallest left and top and the largest right and bottom: left min(0,
    // -1280) = -1280, top min(0, 100) = 0, right 1920, bottom max(1080, 1124) = 1124.
    all = GetMonitorsUnion(two);
    EXPECT_EQ(all.left, -1280);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, 1920);
    EXPECT_EQ(all.bottom, 1124);
}

TEST(FontMonitor, TheDeepestWindowUnderAPointIsFound)
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // A plain window class: a static window is transparent to hit tests.
    WNDCLASSW plain = {};
    plain.lpfnWndProc = ::DefWindowProcW;
    plain.hInstance = instance;
    plain.lpszClassName = L"ZvPointProbe";
    ::RegisterClassW(&plain);
    // A borderless popup, so its window rectangle is the 300 by 200 area from screen point (200,
    // 200).
    const HWND parent = ::CreateWindowExW(WS_EX_TOPMOST, L"ZvPointProbe", L"parent", WS_POPUP | WS_VISIBLE, 200,
                                          200, 300, 200, nullptr, nullptr, instance, nullptr);
    const HWND child = ::CreateWindowExW(0, L"BUTTON", L"child", WS_CHILD | WS_VISIBLE, 20, 30, 100, 50, parent,
                                         nullptr, instance, nullptr);
    ASSERT_NE(child, nullptr);
    RECT rect = {};
    // The child at (20, 30) in the parent spans screen (220, 230) to (320, 280); (250, 250) lies
    // inside it, so the deeper window and its screen rectangle are returned.
    EXPECT_EQ(GetWindowRectAtPoint(rect, POINT{250, 250}), child);
    EXPECT_EQ(rect.left, 220);
    EXPECT_EQ(rect.top, 230);
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 280);
    // (450, 350) is inside the parent's 200..500 by 200..400 area but outside the child, so the
    // parent is found.
    EXPECT_EQ(GetWindowRectAtPoint(rect, POINT{450, 350}), parent);
    ::EnableWindow(child, FALSE);
    EXPECT_EQ(GetWindowRectAtPoint(rect, POINT{250, 250}), parent); // disabled children are passed over
    ::DestroyWindow(parent);
}
