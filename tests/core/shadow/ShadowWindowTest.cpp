// Shadow window: creation by the paint manager, click-through styles, following the host on show,
// hide, move, size, minimise and destruction (checked with GetWindowRect), and the nine-slice image.
#include "window/ShadowUI.h"

#include <gtest/gtest.h>

#include <memory>

#include "ManagedWindow.h"
#include "ShadowTestSupport.h"
#include "control/ControlUI.h"

using ZvUI::CControlUI;
using ZvUI::CPaintManagerUI;
using ZvUI::CShadowUI;

namespace {

RECT WindowRect(HWND hwnd)
{
    // Starts as an empty rectangle, so a failed GetWindowRect yields zeros rather than stack
    // contents.
    RECT rc = {0, 0, 0, 0};
    ::GetWindowRect(hwnd, &rc);
    return rc;
}

// The shadow rectangle expected for the host's present window rectangle.
RECT Expected(CPaintManagerUI& pm, HWND host)
{
    // Uses the shadow's own rule for the host's present rectangle, so the checks test placement
    // and timing rather than the formula.
    return pm.GetShadow()->GetShadowRect(WindowRect(host));
}

::testing::AssertionResult SameRect(const RECT& a, const RECT& b)
{
    if (::EqualRect(&a, &b))
        return ::testing::AssertionSuccess();
    // A failure message lists both rectangles.
    return ::testing::AssertionFailure() << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                         << ") vs (" << b.left << "," << b.top << "," << b.right << "," << b.bottom
                                         << ")";
}

void EnableShadow(CPaintManagerUI& pm)
{
    CShadowUI* shadow = pm.GetShadow();
    shadow->SetShadowEnabled(true);
    // Size 10 extends the shadow 10 pixels beyond each host edge, as the rectangles in
    // FollowsItsHost show.
    ASSERT_TRUE(shadow->SetSize(10));
    ASSERT_TRUE(shadow->SetSharpness(5));
}

} // namespace

TEST(ShadowWindow, OffUntilEnabled)
{
    CPaintManagerUI pm;
    ManagedWindow host(pm, 100, 50);
    pm.SetRootControl(new CControlUI);
    // Without enabling, setting a root creates neither a shadow window nor a map entry.
    EXPECT_EQ(pm.GetShadow()->GetShadowWindow(), nullptr);
    EXPECT_EQ(CShadowUI::GetShadowMap().count(host.Get()), 0u);
}

TEST(ShadowWindow, ClickThroughPopupOwnedByItsHost)
{
    CPaintManagerUI pm;
    EnableShadow(pm);
    HWND shadowWindow = nullptr;
    {
        ManagedWindow host(pm, 100, 50);
        pm.SetRootControl(new CControlUI);
        // The shadow window exists once a root control is set.
        shadowWindow = pm.GetShadow()->GetShadowWindow();
        ASSERT_NE(shadowWindow, nullptr);
        const LONG_PTR exStyle = ::GetWindowLongPtrW(shadowWindow, GWL_EXSTYLE);
        // WS_EX_LAYERED together with WS_EX_TRANSPARENT lets mouse input pass through the shadow
        // to the windows beneath.
        EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
        EXPECT_NE(::GetWindowLongPtrW(shadowWindow, GWL_STYLE) & WS_POPUP, 0);
        // The host is the shadow's owner window.
        EXPECT_EQ(::GetWindow(shadowWindow, GW_OWNER), host.Get());
        wchar_t name[64] = {};
        ::GetClassNameW(shadowWindow, name, 64);
        EXPECT_STREQ(name, L"HaldenShadowWnd");
        EXPECT_FALSE(::IsWindowVisible(shadowWindow)) << "the host is hidden";
        // The static map ties the host's handle to the manager's CShadowUI.
        EXPECT_EQ(CShadowUI::GetShadowMap().at(host.Get()), pm.GetShadow());

        pm.SetRootControl(new CControlUI);
        EXPECT_EQ(pm.GetShadow()->GetShadowWindow(), shadowWindow) << "a second root keeps the shadow";
        // Pending messages are handled before the host is destroyed at the end of the scope.
        ManagedWindow::Pump();
    }
    EXPECT_FALSE(::IsWindow(shadowWindow)) << "goes with its host";
    EXPECT_TRUE(CShadowUI::GetShadowMap().empty());
}

TEST(ShadowWindow, SuspendedShadowLetsGoOfAHostThatIsDestroyed)
{
    CPaintManagerUI pm;
    EnableShadow(pm);
    HWND hostWindow = nullptr;
    {
        ManagedWindow host(pm, 100, 50);
        pm.SetRootControl(new CControlUI);
        hostWindow = host.Get();
        ASSERT_NE(pm.GetShadow()->GetShadowWindow(), nullptr);
        // Suspended, the shadow is hidden, yet destroying the host must still clear its map entry
        // and its window handle.
        pm.GetShadow()->SetSuspended(true);
    }
    // Neither handle is kept: either may be given to a new window.
    EXPECT_EQ(CShadowUI::GetShadowMap().count(hostWindow), 0u);
    EXPECT_EQ(pm.GetShadow()->GetShadowWindow(), nullptr);
}

TEST(ShadowWindow, ManagerEndingBeforeItsWindowUnhooksIt)
{
    auto pm = std::make_unique<CPaintManagerUI>();
    EnableShadow(*pm);
    ManagedWindow host(*pm, 100, 50);
    pm->SetRootControl(new CControlUI);
    HWND shadowWindow = pm->GetShadow()->GetShadowWindow();
    ASSERT_NE(shadowWindow, nullptr);
    ::SetWindowLongPtrW(host.Get(), GWLP_USERDATA, 0);
    // Destroying the manager while its host window lives destroys the shadow window and drops the
    // host's map entry.
    pm.reset();
    EXPECT_FALSE(::IsWindow(shadowWindow));
    EXPECT_EQ(CShadowUI::GetShadowMap().count(host.Get()), 0u);
    // The window keeps working on its own procedure.
    EXPECT_TRUE(::SetWindowPos(host.Get(), nullptr, 50, 60, 120, 70, SWP_NOZORDER | SWP_NOACTIVATE));
    // The host moves and resizes normally afterwards: 50 + 120 = 170.
    EXPECT_EQ(WindowRect(host.Get()).right, 170);
}

TEST(ShadowWindow, FollowsItsHost)
{
    CPaintManagerUI pm;
    EnableShadow(pm);
    ManagedWindow host(pm, 100, 50);
    pm.SetRootControl(new CControlUI);
    HWND shadow = pm.GetShadow()->GetShadowWindow();
    HWND hwnd = host.Get();

    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ManagedWindow::Pump();
    EXPECT_TRUE(::IsWindowVisible(shadow));
    // 120 × 70 is the 100 × 50 host plus the size of 10 on each side.
    EXPECT_TRUE(SameRect(WindowRect(shadow), RECT{90, 70, 210, 140}));

    // Moves only reposition.
    ::SetWindowPos(hwnd, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Moving the host by (100,70) shifts the shadow by the same amount.
    EXPECT_TRUE(SameRect(WindowRect(shadow), RECT{190, 140, 310, 210}));

    // Growing waits for the host's next paint.
    ::SetWindowPos(hwnd, nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After the host grows to 150 wide, the shadow keeps its old 120 until the host paints.
    EXPECT_EQ(WindowRect(shadow).right - WindowRect(shadow).left, 120) << "still the old extent";
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ManagedWindow::Pump();
    EXPECT_TRUE(SameRect(WindowRect(shadow), Expected(pm, hwnd)));
    // After the paint: 150 + 2 × 10 = 170.
    EXPECT_EQ(WindowRect(shadow).right - WindowRect(shadow).left, 170);

    // Shrinking rebuilds at once.
    ::SetWindowPos(hwnd, nullptr, 0, 0, 80, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(SameRect(WindowRect(shadow), Expected(pm, hwnd)));
    // Shrinking to 80 takes effect without a paint: 80 + 20 = 100.
    EXPECT_EQ(WindowRect(shadow).right - WindowRect(shadow).left, 100);

    // A setter shows at once while the shadow is up.
    ASSERT_TRUE(pm.GetShadow()->SetSize(12));
    // 80 + 2 × 12 = 104.
    EXPECT_EQ(WindowRect(shadow).right - WindowRect(shadow).left, 104);

    ::ShowWindow(hwnd, SW_HIDE);
    // Hiding the host hides the shadow with no message pump in between; showing it again needs the
    // pump.
    EXPECT_FALSE(::IsWindowVisible(shadow));
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ManagedWindow::Pump();
    EXPECT_TRUE(::IsWindowVisible(shadow));
    EXPECT_TRUE(SameRect(WindowRect(shadow), Expected(pm, hwnd)));

    ::ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_FALSE(::IsWindowVisible(shadow)) << "minimised";
    ::ShowWindow(hwnd, SW_RESTORE);
    ManagedWindow::Pump();
    EXPECT_TRUE(::IsWindowVisible(shadow)) << "restored";
    ::ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_FALSE(::IsWindowVisible(shadow)) << "maximised";
    ::ShowWindow(hwnd, SW_RESTORE);
    ManagedWindow::Pump();
    EXPECT_TRUE(::IsWindowVisible(shadow));
    EXPECT_TRUE(SameRect(WindowRect(shadow), Expected(pm, hwnd)));

    // Suspended: hidden, and the host's moves are not followed until it resumes.
    pm.GetShadow()->SetSuspended(true);
    EXPECT_FALSE(::IsWindowVisible(shadow));
    ::SetWindowPos(hwnd, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // While suspended, the shadow stays where it was when the host moves.
    EXPECT_FALSE(SameRect(WindowRect(shadow), Expected(pm, hwnd)));
    pm.GetShadow()->SetSuspended(false);
    EXPECT_TRUE(::IsWindowVisible(shadow));
    // Resuming shows the shadow and moves it to the host's present place.
    EXPECT_TRUE(SameRect(WindowRect(shadow), Expected(pm, hwnd)));
    ::ShowWindow(hwnd, SW_HIDE);
}

TEST(ShadowImage, NineSliceFrameWithAnEmptyCentre)
{
    // 3 x 3 cells of 10 pixels: red corners, green sides, blue centre.
    const std::wstring path = WriteBmp(L"zv_shadow_frame.bmp", 30, 30, [](int x, int y) -> DWORD {
        // Columns 10..19 and rows 10..19 form the middle band; where both meet is the centre cell.
        const bool sideX = x >= 10 && x < 20;
        const bool sideY = y >= 10 && y < 20;
        if (sideX && sideY)
            return 0x0000FF;
        return sideX || sideY ? 0x00FF00 : 0xFF0000;
    });
    CPaintManagerUI pm;
    ManagedWindow host(pm, 100, 50);
    CShadowUI* shadow = pm.GetShadow();
    shadow->SetShadowEnabled(true);
    ASSERT_TRUE(shadow->SetImage(path.c_str()));
    // Corners of 10 match the image's 10-pixel cells.
    ASSERT_TRUE(shadow->SetCorner(10, 10, 10, 10));
    ASSERT_TRUE(shadow->SetSize(16));
    // The offsets of 5 are set, yet the rectangle checks below show they do not move the shadow.
    ASSERT_TRUE(shadow->SetPosition(5, 5));
    pm.SetRootControl(new CControlUI);

    RECT rcHost = WindowRect(host.Get());
    const RECT rc = shadow->GetShadowRect(rcHost);
    EXPECT_EQ(rc.left, rcHost.left - 16) << "offsets play no part";
    EXPECT_EQ(rc.top, rcHost.top - 16);
    ShadowBitmap bitmap(*shadow, host.Get());
    ASSERT_TRUE(bitmap.Drawn());
    // 100 + 2 × 16 = 132 and 50 + 2 × 16 = 82.
    ASSERT_EQ(bitmap.Width(), 132);
    ASSERT_EQ(bitmap.Height(), 82);
    struct Probe {
        int x, y;
        DWORD rgb;
    };
    // Probes near the four corners land in red corner cells, and probes midway along each edge in
    // green side cells. Probes inside the host's area (16..115 × 16..65) read black, because the
    // blue centre cell is not drawn.
    const Probe probes[] = {
        {2, 2, 0xFF0000},   {129, 2, 0xFF0000}, {2, 79, 0xFF0000}, {129, 79, 0xFF0000},
        {66, 3, 0x00FF00},  {66, 78, 0x00FF00}, {3, 41, 0x00FF00}, {128, 41, 0x00FF00},
        {66, 41, 0x000000}, {20, 20, 0x000000}, {111, 61, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(bitmap.At(p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
}

// The shadow is owned by its host, so the system keeps it above the host: a frame whose cells
// reach under the host must leave what the host covers transparent, or it darkens the host's
// edges (the message box's 38-pixel cells with a size of 16 did, once its shadow came on top).
TEST(ShadowImage, CellsReachingUnderTheHostLeaveItClear)
{
    const std::wstring path = WriteBmp(L"zv_shadow_deep.bmp", 60, 60, [](int, int) -> DWORD { return 0x00FF00; });
    CPaintManagerUI pm;
    ManagedWindow host(pm, 100, 50);
    CShadowUI* shadow = pm.GetShadow();
    shadow->SetShadowEnabled(true);
    ASSERT_TRUE(shadow->SetImage(path.c_str()));
    // Corners of 24 are deeper than the size of 8, so the corner and side cells would reach 16
    // pixels under the host.
    ASSERT_TRUE(shadow->SetCorner(24, 24, 24, 24));
    ASSERT_TRUE(shadow->SetSize(8));
    pm.SetRootControl(new CControlUI);
    ShadowBitmap bitmap(*shadow, host.Get());
    ASSERT_TRUE(bitmap.Drawn());
    ASSERT_EQ(bitmap.Width(), 116);
    // 100 + 2 × 8 = 116 and 50 + 2 × 8 = 66.
    ASSERT_EQ(bitmap.Height(), 66);
    struct Probe {
        int x, y;
        DWORD rgb;
    };
    // Outside the host: the frame. Under it (8..107 x 8..57): nothing, corner and side cells alike.
    const Probe probes[] = {
        {3, 33, 0x00FF00}, {112, 33, 0x00FF00}, {58, 3, 0x00FF00}, {58, 62, 0x00FF00},
        {8, 33, 0},          {20, 20, 0},           {107, 57, 0},        {58, 12, 0},
        {100, 33, 0},        {8, 8, 0},
    };
    for (const Probe& p : probes) {
        // Frame probes compare colour only, masking out alpha, while probes under the host require
        // the whole pixel, alpha included, to be 0.
        if (p.rgb != 0)
            EXPECT_EQ(bitmap.At(p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
        else
            EXPECT_EQ(bitmap.At(p.x, p.y), 0u) << p.x << "," << p.y << " lies under the host";
    }
}

TEST(ShadowImage, EmptyOrMissingImageDrawsNothing)
{
    CPaintManagerUI pm;
    ManagedWindow host(pm, 100, 50);
    CShadowUI* shadow = pm.GetShadow();
    shadow->SetShadowEnabled(true);
    ASSERT_TRUE(shadow->SetSize(10));
    ASSERT_TRUE(shadow->SetImage(L""));
    pm.SetRootControl(new CControlUI);
    EXPECT_FALSE(ShadowBitmap(*shadow, host.Get()).Drawn()) << "image mode stays on with an empty name";
    // A name for a file that does not exist is still accepted by SetImage, yet nothing is drawn.
    ASSERT_TRUE(shadow->SetImage(L"zv_no_such_shadow.png"));
    EXPECT_FALSE(ShadowBitmap(*shadow, host.Get()).Drawn());
}
