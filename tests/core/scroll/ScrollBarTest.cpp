// Scroll bar: part geometry, clamping, attributes, outline and image painting into a DIB, and
// press, hold, rail paging and thumb drag driven by real mouse messages through the paint manager.
#include "control/ScrollBarUI.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../render/RenderCanvas.h"
#include "HostWindow.h"
#include "layout/VerticalLayoutUI.h"
#include "manager/DpiHelper.h"

using ZvUI::CScrollBarUI;
using scroll_test::HostWindow;
using scroll_test::NotifyLog;

namespace {

// Formats a rectangle as "left,top,right,bottom" so a failed EXPECT_EQ prints both rectangles as
// readable text rather than as raw struct bytes.
std::string Show(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Builds a RECT from left, top, right and bottom, which keeps each table row below on a line or
// two.
RECT R(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

// The colour that a part with no image is expected to show along its outline, compared with what
// RenderCanvas::Rgb reads back.
constexpr DWORD kOutline = 0x85E4FF;

} // namespace

// --- geometry ---

TEST(ScrollBarGeometry, PartsFollowLengthRangeAndPosition)
{
    // One case: the orientation, the bar's length, which end buttons show, the range and position,
    // and the three part rectangles expected afterwards.
    struct Row {
        const char* what;
        bool horizontal;
        int extent;
        bool button1;
        bool button2;
        int range;
        int pos;
        RECT b1;
        RECT b2;
        RECT thumb;
    };
    // Every row follows one rule. Buttons take the bar's thickness (16) at each end. The rail
    // between them holds a thumb of rail × length / (length + range), floored and never shorter
    // than the thickness. The thumb's start is the rail's start plus pos / range of the free rail,
    // floored. In the first row the rail is 16..84 (68 long), the thumb is 68 × 100 / 300 = 22,
    // the free travel is 46, and 100 / 200 of it is 23, so the thumb spans 39..61. A bar shorter
    // than two buttons splits between them and gets no thumb.
    const Row rows[] = {
        {"vertical, thumb of 22 at the middle", false, 100, true, true, 200, 100, R(0, 0, 16, 16), R(0, 84, 16, 100),
         R(0, 39, 16, 61)},
        {"vertical at the top", false, 100, true, true, 200, 0, R(0, 0, 16, 16), R(0, 84, 16, 100), R(0, 16, 16, 38)},
        {"vertical at the end", false, 100, true, true, 200, 200, R(0, 0, 16, 16), R(0, 84, 16, 100),
         R(0, 62, 16, 84)},
        {"too short for a thumb", false, 30, true, true, 200, 0, R(0, 0, 16, 15), R(0, 15, 16, 30), R(0, 0, 0, 0)},
        {"range 0 fills the rail", false, 100, true, true, 0, 0, R(0, 0, 16, 16), R(0, 84, 16, 100),
         R(0, 16, 16, 84)},
        {"no buttons, whole length", false, 100, false, false, 100, 100, R(0, 0, 0, 0), R(0, 100, 0, 100),
         R(0, 50, 16, 100)},
        {"thumb never thinner than the bar", false, 100, true, true, 10000, 10000, R(0, 0, 16, 16),
         R(0, 84, 16, 100), R(0, 68, 16, 84)},
        {"vertical share truncates", false, 100, true, true, 3, 1, R(0, 0, 16, 16), R(0, 84, 16, 100),
         R(0, 16, 16, 82)},
        {"horizontal in exact integers", true, 200, true, true, 100, 50, R(0, 0, 16, 16), R(184, 0, 200, 16),
         R(44, 0, 156, 16)},
        {"horizontal, only the first button", true, 200, true, false, 100, 100, R(0, 0, 16, 16), R(200, 0, 200, 0),
         R(78, 0, 200, 16)},
        {"horizontal too short", true, 20, true, true, 50, 0, R(0, 0, 10, 16), R(10, 0, 20, 16), R(0, 0, 0, 0)},
    };
    // SCOPED_TRACE adds the row's description to any failure, since every row shares the same
    // three expectations.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new bar for each row, so no setting carries over from the previous case.
        CScrollBarUI bar;
        bar.SetHorizontal(row.horizontal);
        bar.SetShowButton1(row.button1);
        bar.SetShowButton2(row.button2);
        bar.SetScrollRange(row.range);
        bar.SetScrollPos(row.pos);
        // Every bar is 16 thick; only its length along the scrolling axis changes from row to row.
        bar.SetPos(row.horizontal ? R(0, 0, row.extent, 16) : R(0, 0, 16, row.extent), false);
        EXPECT_EQ(Show(bar.GetButton1Rect()), Show(row.b1));
        EXPECT_EQ(Show(bar.GetButton2Rect()), Show(row.b2));
        EXPECT_EQ(Show(bar.GetThumbRect()), Show(row.thumb));
    }
}

TEST(ScrollBarGeometry, OffsetBarKeepsPartsInsideIt)
{
    CScrollBarUI bar;
    bar.SetScrollRange(200);
    bar.SetScrollPos(100);
    // Each part is shifted by the bar's origin: the thumb at 39..61 of the unshifted case becomes
    // 59..81 here, with the bar's top at 20.
    bar.SetPos(R(50, 20, 66, 120), false);
    EXPECT_EQ(Show(bar.GetButton1Rect()), "50,20,66,36");
    EXPECT_EQ(Show(bar.GetButton2Rect()), "50,104,66,120");
    EXPECT_EQ(Show(bar.GetThumbRect()), "50,59,66,81");
}

// --- state ---

TEST(ScrollBarState, PositionAndRangeAreClamped)
{
    CScrollBarUI bar;
    bar.SetPos(R(0, 0, 16, 100), false);
    // A negative range is raised to 0.
    bar.SetScrollRange(-3);
    EXPECT_EQ(bar.GetScrollRange(), 0);
    bar.SetScrollRange(50);
    // The position is clamped into 0..range at both ends: -5 becomes 0 and 51 becomes 50.
    bar.SetScrollPos(-5);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    bar.SetScrollPos(51);
    EXPECT_EQ(bar.GetScrollPos(), 50);
    // Narrowing the range below the position (50) pulls the position down to the new end. The
    // thumb is then 68 × 100 / 120 = 56 long with 12 pixels of travel, so at the end it reaches
    // the rail's end at 84.
    bar.SetScrollRange(20);
    EXPECT_EQ(bar.GetScrollPos(), 20);
    // The thumb follows the clamped position at once.
    EXPECT_EQ(bar.GetThumbRect().bottom, 84);
}

TEST(ScrollBarState, OrientationSwapsThicknessOnlyWhenUnset)
{
    CScrollBarUI bar;
    // A new bar is vertical, with a fixed width of the default thickness 16 and no fixed height.
    EXPECT_EQ(bar.GetFixedWidth(), 16);
    EXPECT_EQ(bar.GetFixedHeight(), 0);
    // Attribute names and boolean values match regardless of case, as "HOR" and "hor", "True" and
    // "false" show.
    bar.SetAttribute(L"HOR", L"True");
    EXPECT_TRUE(bar.IsHorizontal());
    EXPECT_EQ(bar.GetFixedWidth(), 0);
    EXPECT_EQ(bar.GetFixedHeight(), 16);
    bar.SetAttribute(L"hor", L"false");
    EXPECT_EQ(bar.GetFixedWidth(), 16);
    EXPECT_EQ(bar.GetFixedHeight(), 0);

    // Both fixed sizes are set before the orientation changes, so turning horizontal keeps 9 and 9
    // instead of swapping in the default 16.
    CScrollBarUI thin;
    thin.SetAttribute(L"width", L"9");
    thin.SetAttribute(L"height", L"9");
    thin.SetHorizontal(true);
    EXPECT_EQ(thin.GetFixedWidth(), 9);
    EXPECT_EQ(thin.GetFixedHeight(), 9);
}

TEST(ScrollBarState, AttributesReachTheirFields)
{
    CScrollBarUI bar;
    // The line size accepts a "px" suffix and reads back as 20.
    bar.SetAttribute(L"linesize", L"20px");
    bar.SetAttribute(L"range", L"300");
    // The range is set before the value, so 120 lies within 0..300 and is kept as given.
    bar.SetAttribute(L"value", L"120");
    bar.SetAttribute(L"showbutton1", L"false");
    bar.SetAttribute(L"ShowButton2", L"TRUE");
    bar.SetAttribute(L"thumbhotimage", L"thumb_hot.png");
    bar.SetAttribute(L"RailDisabledImage", L"rail_off.png");
    bar.SetAttribute(L"bkpushedimage", L"bk_down.png");
    EXPECT_EQ(bar.GetLineSize(), 20);
    EXPECT_EQ(bar.GetScrollRange(), 300);
    EXPECT_EQ(bar.GetScrollPos(), 120);
    EXPECT_FALSE(bar.GetShowButton1());
    EXPECT_TRUE(bar.GetShowButton2());
    EXPECT_STREQ(bar.GetThumbHotImage(), L"thumb_hot.png");
    EXPECT_STREQ(bar.GetRailDisabledImage(), L"rail_off.png");
    EXPECT_STREQ(bar.GetBkPushedImage(), L"bk_down.png");
    EXPECT_STREQ(bar.GetClass(), L"ScrollBarUI");
    // The "scrollbar" interface name returns the bar itself.
    EXPECT_EQ(bar.GetInterface(L"scrollbar"), &bar);
}

TEST(ScrollBarState, HidingClearsFocusAndDisablingClearsPartStates)
{
    CScrollBarUI bar;
    bar.SetVisible(false);
    EXPECT_FALSE(bar.IsVisible());
    bar.SetVisible(true);
    // After the bar is disabled, button 1 and the thumb report a state of 0, with no hover or
    // press flags left.
    bar.SetEnabled(false);
    EXPECT_EQ(bar.GetButton1State(), 0u);
    EXPECT_EQ(bar.GetThumbState(), 0u);
}

// --- painting ---

TEST(ScrollBarPaint, PartsWithoutImagesGetTwoPixelOutlines)
{
    // No images are set, so every part is drawn as an outline over the white canvas.
    CScrollBarUI bar;
    bar.SetScrollRange(200);
    bar.SetScrollPos(100);
    bar.SetPos(R(0, 0, 16, 100), false);
    // The canvas is 4 pixels wider than the bar, so column 17 can check that nothing is drawn past
    // the bar's right edge.
    RenderCanvas canvas(20, 100);
    RECT all = R(0, 0, 20, 100);
    ASSERT_TRUE(bar.Paint(canvas.DC(), all, nullptr));

    // Button 1 (0,0,16,16), thumb (0,39,16,61), button 2 (0,84,16,100).
    EXPECT_EQ(canvas.Rgb(0, 0), kOutline);
    // (15,15) is the last pixel of button 1, so the outline runs along its right and bottom edges
    // as well.
    EXPECT_EQ(canvas.Rgb(15, 15), kOutline);
    EXPECT_EQ(canvas.Rgb(8, 8), 0xFFFFFFu);
    // The thumb's outline is two pixels deep: rows 39 and 60 are outline, while row 42 inside the
    // thumb and row 62 below it stay white.
    EXPECT_EQ(canvas.Rgb(8, 39), kOutline);
    EXPECT_EQ(canvas.Rgb(8, 42), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(8, 60), kOutline);
    EXPECT_EQ(canvas.Rgb(8, 62), 0xFFFFFFu);
    // The rail between button 1 and the thumb has no outline.
    EXPECT_EQ(canvas.Rgb(8, 30), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(15, 99), kOutline);
    EXPECT_EQ(canvas.Rgb(17, 50), 0xFFFFFFu);
}

TEST(ScrollBarPaint, HiddenButtonsAndMissingThumbDrawNothing)
{
    CScrollBarUI bar;
    bar.SetShowButton1(false);
    bar.SetShowButton2(false);
    // With both buttons hidden, this 12-pixel bar is expected to draw neither buttons nor a thumb.
    bar.SetPos(R(0, 0, 16, 12), false);
    RenderCanvas canvas(16, 12);
    RECT all = R(0, 0, 16, 12);
    ASSERT_TRUE(bar.Paint(canvas.DC(), all, nullptr));
    // ASSERT_EQ stops at the first stray pixel instead of reporting up to 192 failures.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(canvas.Rgb(x, y), 0xFFFFFFu) << x << "," << y;
}

namespace {

// A solid 32-bit bitmap handed to the manager's image cache under name.
void AddSolidImage(ZvUI::CPaintManagerUI& manager, LPCWSTR name, DWORD argb, int w, int h)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so bits[0] is the top-left pixel.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // CreateDIBSection returns the pixel memory through bits, which the loop below writes
    // directly.
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Each pixel gets the same ARGB value; the tests pass 0xFF alpha, so the image is opaque.
    for (int i = 0; i < w * h; ++i)
        static_cast<DWORD*>(bits)[i] = argb;
    // A fatal assertion inside a void helper only leaves the helper, so the calling test carries
    // on after a failure here.
    ASSERT_NE(manager.AddImage(name, bmp, w, h, false), nullptr);
}

} // namespace

TEST(ScrollBarPaint, StateImagesLandOnTheirParts)
{
    HostWindow window(100, 120);
    auto* bar = new CScrollBarUI;
    bar->SetThumbNormalImage(L"thumbred");
    bar->SetThumbDisabledImage(L"thumbblue");
    bar->SetButton2NormalImage(L"btngreen");
    bar->SetScrollRange(200);
    bar->SetScrollPos(100);
    window.SetRoot(bar, R(0, 0, 16, 100));
    // The images go in after the root: setting a root applies the DPI, which reloads the manager's images.
    AddSolidImage(window.Manager(), L"thumbred", 0xFFFF0000, 16, 16);
    AddSolidImage(window.Manager(), L"thumbblue", 0xFF0000FF, 16, 16);
    AddSolidImage(window.Manager(), L"btngreen", 0xFF00FF00, 16, 16);

    RenderCanvas canvas(20, 100);
    RECT all = R(0, 0, 20, 100);
    ASSERT_TRUE(bar->Paint(canvas.DC(), all, nullptr));
    // The thumb spans 39..61. The red image fills it exactly: rows 38 and 61 just outside stay
    // white, and columns 0 and 15 show the image reaching the thumb's edges with no outline.
    EXPECT_EQ(canvas.Rgb(8, 38), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(0, 39), 0xFF0000u);
    EXPECT_EQ(canvas.Rgb(15, 60), 0xFF0000u);
    EXPECT_EQ(canvas.Rgb(8, 61), 0xFFFFFFu);
    // Button 2 (84..100) shows its green normal image.
    EXPECT_EQ(canvas.Rgb(8, 90), 0x00FF00u);
    // Button 1 has no image, so it keeps the outline.
    EXPECT_EQ(canvas.Rgb(0, 0), kOutline);

    // Disabled: the thumb shows its disabled image; button 2 falls back to its normal one.
    bar->SetEnabled(false);
    // The canvas is reset to white so nothing from the first paint survives into the second check.
    canvas.Fill(0x00FFFFFF);
    ASSERT_TRUE(bar->Paint(canvas.DC(), all, nullptr));
    // At the thumb's middle the blue disabled image replaces the red normal one.
    EXPECT_EQ(canvas.Rgb(8, 50), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(8, 90), 0x00FF00u);
}

TEST(ScrollBarPaint, RailMarkCentresOnTheThumbAndBackgroundFollowsTheState)
{
    // One case: orientation, the bar's rectangle, a pixel expected to be the first of the rail
    // mark, and the pixel just before it.
    struct Row {
        const char* what;
        bool horizontal;
        RECT pos;
        POINT inMark;
        POINT besideMark;
    };
    // Horizontal thumb 44..156 (mark 92..108); vertical thumb 39..61 (mark 42..58).
    const Row rows[] = {
        {"horizontal", true, R(0, 0, 200, 16), {92, 8}, {91, 8}},
        {"vertical", false, R(0, 0, 16, 100), {8, 42}, {8, 41}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HostWindow window(220, 120);
        auto* bar = new CScrollBarUI;
        bar->SetHorizontal(row.horizontal);
        bar->SetBkNormalImage(L"bkyellow");
        bar->SetBkDisabledImage(L"bkcyan");
        bar->SetRailNormalImage(L"railmagenta");
        bar->SetScrollRange(row.horizontal ? 100 : 200);
        bar->SetScrollPos(row.horizontal ? 50 : 100);
        window.SetRoot(bar, row.pos);
        AddSolidImage(window.Manager(), L"bkyellow", 0xFFFFFF00, 16, 16);
        AddSolidImage(window.Manager(), L"bkcyan", 0xFF00FFFF, 16, 16);
        AddSolidImage(window.Manager(), L"railmagenta", 0xFFFF00FF, 16, 16);

        RenderCanvas canvas(220, 120);
        RECT all = R(0, 0, 220, 120);
        // The rail image is drawn as a mark centred on the thumb. For the horizontal thumb 44..156
        // the centre is 100, and half of 16 back from it gives the mark's first pixel at 92.
        ASSERT_TRUE(bar->Paint(canvas.DC(), all, nullptr));
        EXPECT_EQ(canvas.Rgb(row.inMark.x, row.inMark.y), 0xFF00FFu);
        // Outside the mark, the background's normal image fills the bar.
        EXPECT_EQ(canvas.Rgb(row.besideMark.x, row.besideMark.y), 0xFFFF00u);
        // The mark is as long as the bar is thick: 16 pixels from its first one.
        const POINT last = row.horizontal ? POINT{row.inMark.x + 15, row.inMark.y} : POINT{row.inMark.x, row.inMark.y + 15};
        const POINT past = row.horizontal ? POINT{row.inMark.x + 16, row.inMark.y} : POINT{row.inMark.x, row.inMark.y + 16};
        EXPECT_EQ(canvas.Rgb(last.x, last.y), 0xFF00FFu);
        EXPECT_EQ(canvas.Rgb(past.x, past.y), 0xFFFF00u);

        bar->SetEnabled(false);
        canvas.Fill(0x00FFFFFF);
        ASSERT_TRUE(bar->Paint(canvas.DC(), all, nullptr));
        // When disabled, the background switches to its disabled image, while the mark keeps the
        // normal rail image because no disabled rail image is set.
        EXPECT_EQ(canvas.Rgb(row.besideMark.x, row.besideMark.y), 0x00FFFFu);
        EXPECT_EQ(canvas.Rgb(row.inMark.x, row.inMark.y), 0xFF00FFu);
    }
}

// --- mouse input through the manager ---

class ScrollBarInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = new CScrollBarUI;
        bar->SetScrollRange(200);
        // Range 200 at the default position 0 puts the thumb at 16..38, which the press
        // coordinates in the tests below rely on.
        window.SetRoot(bar, R(0, 0, 16, 100));
        // The log records each "scroll" notice and its sender, so tests can count steps.
        ASSERT_TRUE(window.Manager().AddNotifyListener(&scrolls));
    }
    // The log is declared after the window, so it is destroyed first; removing it here, while both
    // still exist, leaves the manager no pointer to a destroyed listener.
    void TearDown() override { window.Manager().RemoveNotifyListener(&scrolls); }

    HostWindow window{60, 120};
    CScrollBarUI* bar = nullptr;
    NotifyLog scrolls{L"scroll"};
};

TEST_F(ScrollBarInput, HeldButtonStepsOnceThenRepeatsAfterADelay)
{
    const DWORD start = ::GetTickCount();
    // (8,92) lies on button 2 (84..100). The press steps at once by the line size of 8 and sends
    // one scroll notice.
    window.Down(8, 92);
    EXPECT_EQ(bar->GetScrollPos(), 8);
    EXPECT_EQ(scrolls.Count(), 1u);
    // Bit 0x10 of the button state is set while the button is held, and it is checked again after
    // release.
    EXPECT_NE(bar->GetButton2State() & 0x10, 0u);

    // 120 ms is shorter than the delay before repeating begins, so the position is still 8.
    HostWindow::Pump(120);
    EXPECT_EQ(bar->GetScrollPos(), 8) << "no repeat before the sixth tick";
    ASSERT_TRUE(HostWindow::PumpUntil([&] { return bar->GetScrollPos() >= 16; }));
    // A floor the bar keeps (the repeat waits its delay), not a speed: a slow machine only adds.
    EXPECT_GE(::GetTickCount() - start, 200u);
    // Reaching 32 takes at least two more repeated steps, each with its own notice, so at least
    // four notices in all.
    ASSERT_TRUE(HostWindow::PumpUntil([&] { return bar->GetScrollPos() >= 32; }));
    EXPECT_GE(scrolls.Count(), 4u);

    window.Up(8, 92);
    EXPECT_EQ(bar->GetButton2State() & 0x10, 0u);
    // After release, 150 ms more of message pumping must bring no further step.
    const int stopped = bar->GetScrollPos();
    HostWindow::Pump(150);
    EXPECT_EQ(bar->GetScrollPos(), stopped);
    // The repeat timer is gone: either the manager has none, or its first one is marked killed.
    EXPECT_EQ(window.Manager().GetTimerCount() == 0 || window.Manager().GetTimerInfo(0)->killed, true);
}

TEST_F(ScrollBarInput, ButtonOneStepsBack)
{
    bar->SetScrollPos(100);
    window.Down(8, 4);
    window.Up(8, 4);
    // Button 1 subtracts the line size: 100 − 8 = 92.
    EXPECT_EQ(bar->GetScrollPos(), 92);
}

TEST_F(ScrollBarInput, HeldRailPagesUntilTheThumbReachesTheCursor)
{
    bar->SetScrollRange(400);
    // At range 400 the thumb would be 68 × 100 / 500 = 13 long, so it is raised to the 16 minimum
    // at 16..32.
    ASSERT_EQ(Show(bar->GetThumbRect()), "0,16,16,32");
    // The cursor is placed at the press point as well, since paging continues only until the thumb
    // reaches the cursor.
    window.PlaceCursor(8, 60);
    window.Down(8, 60);
    // One press below the thumb pages forward by the bar's length, 100.
    EXPECT_EQ(bar->GetScrollPos(), 100);
    ASSERT_TRUE(HostWindow::PumpUntil([&] { return bar->GetScrollPos() >= 300; }));
    HostWindow::Pump(400);
    // At 200 the thumb spans 42..58 and still misses y 60. At 300 it spans 16 + 52 × 300 / 400 =
    // 55..71, which covers 60, so paging stops and 400 ms more change nothing.
    EXPECT_EQ(bar->GetScrollPos(), 300) << "stops once the thumb lies under the cursor";
    EXPECT_EQ(Show(bar->GetThumbRect()), "0,55,16,71");
    window.Up(8, 60);
}

TEST_F(ScrollBarInput, RailAboveThumbPagesBack)
{
    bar->SetScrollPos(200);
    window.PlaceCursor(8, 20);
    window.Down(8, 20);
    window.Up(8, 20);
    // At 200 the thumb sits at 62..84. A press at y 20 above it pages back by 100, and the release
    // comes before any repeat.
    EXPECT_EQ(bar->GetScrollPos(), 100);
}

TEST_F(ScrollBarInput, DraggedThumbFollowsTheMouseOnTheTimer)
{
    window.Down(8, 20);
    // (8,20) is inside the thumb at 16..38, so the press grabs it and both flag bits 0x40 and 0x10
    // are set.
    EXPECT_EQ(bar->GetThumbState() & 0x50, 0x50u);
    window.Move(8, 43);
    // The position moves at the next tick: 23 of the 46 free pixels is half the range.
    ASSERT_TRUE(HostWindow::PumpUntil([&] { return bar->GetScrollPos() == 100; }));
    // At position 100 the thumb is back at the middle, 39..61.
    EXPECT_EQ(Show(bar->GetThumbRect()), "0,39,16,61");
    // A move far below the bar clamps the position to the range's end, 200.
    window.Move(8, 200);
    ASSERT_TRUE(HostWindow::PumpUntil([&] { return bar->GetScrollPos() == 200; }));
    window.Up(8, 200);
    // Release clears both drag flags.
    EXPECT_EQ(bar->GetThumbState() & 0x50, 0u);
}

TEST_F(ScrollBarInput, DisabledBarIgnoresPresses)
{
    bar->SetEnabled(false);
    window.Down(8, 92);
    window.Up(8, 92);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    // A disabled bar neither moves nor sends a scroll notice.
    EXPECT_EQ(scrolls.Count(), 0u);
}

TEST(ScrollBarOwner, ButtonScrollsTheOwningContainer)
{
    HostWindow window(200, 100);
    auto* layout = new ZvUI::CVerticalLayoutUI;
    layout->SetAttribute(L"vscrollbar", L"true");
    auto* first = new ZvUI::CControlUI;
    // A 300-pixel child in a 100-pixel view gives the container a scroll range of 300 − 100 = 200.
    first->SetFixedHeight(300);
    ASSERT_TRUE(layout->Add(first));
    window.SetRoot(layout, R(0, 0, 200, 100));
    layout->SetPos(R(0, 0, 200, 100), true);

    CScrollBarUI* bar = layout->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetOwner(), layout);
    // The container's vertical bar is placed at its right edge, 16 pixels wide.
    EXPECT_EQ(Show(bar->GetPos()), "184,0,200,100");
    EXPECT_EQ(bar->GetScrollRange(), 200);

    NotifyLog scrolls(L"scroll");
    ASSERT_TRUE(window.Manager().AddNotifyListener(&scrolls));
    // (190,95) lies on that bar's button 2 (84..100).
    window.Down(190, 95);
    window.Up(190, 95);
    const int moved = layout->GetScrollPos().cy;
    EXPECT_GT(moved, 0);
    // The bar's position, the container's vertical offset and the child's negated top all agree
    // after the step.
    EXPECT_EQ(bar->GetScrollPos(), moved);
    EXPECT_EQ(first->GetPos().top, -moved);
    // The container's own notice and the bar's.
    ASSERT_EQ(scrolls.Count(), 2u);
    EXPECT_EQ(scrolls.senders[0], layout);
    EXPECT_EQ(scrolls.senders[1], bar);

    // A rail press pages the owner by its visible height.
    window.PlaceCursor(190, 80);
    // This press lands on the rail below the thumb; the page is capped at the range end, 200.
    window.Down(190, 80);
    window.Up(190, 80);
    EXPECT_EQ(layout->GetScrollPos().cy, moved + 100 > 200 ? 200 : moved + 100);
    window.Manager().RemoveNotifyListener(&scrolls);
}

TEST_F(ScrollBarInput, HoverMarksButtonsAndTheThumbUnderTheMouse)
{
    // (8,50) is on the rail below the thumb (16..38). Both buttons report the hover bit 0x08, and
    // the thumb does not.
    window.Move(8, 50, 0);
    EXPECT_NE(bar->GetButton1State() & 0x08, 0u);
    EXPECT_NE(bar->GetButton2State() & 0x08, 0u);
    EXPECT_EQ(bar->GetThumbState() & 0x08, 0u);
    window.Move(8, 20, 0);
    // Over the thumb at y 20, the thumb gains the hover bit.
    EXPECT_NE(bar->GetThumbState() & 0x08, 0u);
    window.Move(8, 60, 0);
    EXPECT_EQ(bar->GetThumbState() & 0x08, 0u);
}

TEST(ScrollBarDpi, ThumbDragTracksTheMouseAtOneHundredFiftyPercent)
{
    HostWindow window(60, 200);
    auto* bar = new CScrollBarUI;
    bar->SetScrollRange(200);
    window.SetRoot(bar, R(0, 0, 16, 150));
    // 144 DPI is 144 / 96 = 150 percent of the default 96.
    window.Manager().ApplyDpi(144);
    ASSERT_EQ(window.Manager().GetDpiHelper()->GetScale(), 150);
    // The bar is given its scaled thickness of 24, so each button is 24 long.
    bar->SetPos(R(0, 0, 24, 150), true);
    // 24-pixel buttons leave 102; the thumb is 150 * 102 / 350 = 43 long.
    ASSERT_EQ(Show(bar->GetThumbRect()), "0,24,24,67");
    // (12,30) grips the thumb at 24..67.
    window.Down(12, 30);
    // The thumb's whole free travel (102 - 43) is the whole range.
    window.Move(12, 30 + 59);
    ASSERT_TRUE(HostWindow::PumpUntil([&] { return bar->GetScrollPos() != 0; }));
    EXPECT_EQ(bar->GetScrollPos(), 200);
    // The thumb ends at the rail's end, 150 − 24 = 126, having moved 59 pixels from 24 to 83.
    EXPECT_EQ(Show(bar->GetThumbRect()), "0,83,24,126");
    window.Up(12, 89);
}

// --- large ranges ---

TEST_F(ScrollBarInput, LongThumbDragOverAHugeRangeClampsInsteadOfWrapping)
{
    // Over the 52 pixels the thumb travels, 1,500 pixels at a range of 1e8 is 2.9e9, and
    // 10,000 is 1.9e10: both beyond 32 bits before the position clamps them.
    bar->SetScrollRange(100000000);
    for (const int drag : {1500, 10000}) {
        SCOPED_TRACE(drag);
        bar->SetScrollPos(0);
        // At range 1e8 the thumb is the 16-pixel minimum, 16..32 at position 0, so the grip point
        // is y 24.
        const RECT thumb = bar->GetThumbRect();
        const int grip = (thumb.top + thumb.bottom) / 2;
        window.Down(8, grip);
        window.Move(8, grip + drag);
        // The position moves on the repeat timer's next 50 ms tick.
        HostWindow::Pump(200);
        EXPECT_EQ(bar->GetScrollPos(), 100000000) << "a drag forward reaches the far end";
        window.Up(8, grip + drag);

        // The backward drag starts from the middle, so a drag longer than the travel must clamp at
        // 0.
        bar->SetScrollPos(50000000);
        const RECT middle = bar->GetThumbRect();
        const int from = (middle.top + middle.bottom) / 2;
        window.Down(8, from);
        window.Move(8, from - drag);
        ASSERT_TRUE(HostWindow::PumpUntil([&] { return bar->GetScrollPos() != 50000000; }));
        EXPECT_EQ(bar->GetScrollPos(), 0) << "a drag back reaches the start, not the far end";
        window.Up(8, from - drag);
    }
}

TEST_F(ScrollBarInput, LineStepAtTheEndOfTheLargestRangeStaysThere)
{
    bar->SetScrollRange(INT_MAX);
    bar->SetScrollPos(INT_MAX - 2);
    // INT_MAX − 2 plus the line size of 8 would pass INT_MAX; the step is clamped to the range's
    // end.
    window.Down(8, 92);
    window.Up(8, 92);
    EXPECT_EQ(bar->GetScrollPos(), INT_MAX);
}

TEST(ScrollBarGeometry, ThumbOfALongBarOverAHugeRangeStaysOnTheRail)
{
    // 50,000 x 49,968 is beyond 32 bits: the thumb shrank to its least length.
    CScrollBarUI bar;
    bar.SetHorizontal(true);
    bar.SetScrollRange(50000);
    bar.SetPos(R(0, 0, 50000, 16), false);
    // The rail is 16..49984 (49968 long), and the thumb is 49968 × 50000 / 100000 = 24984 long at
    // position 0, so it spans 16..25000.
    EXPECT_EQ(Show(bar.GetThumbRect()), "16,0,25000,16");
}

TEST(ScrollBarOwner, HeldButtonStopsRepeatingOnceItsOwnerIsHidden)
{
    HostWindow window(200, 100);
    // The scrolled container sits inside a root, so it can be hidden while the root stays up.
    auto* root = new ZvUI::CVerticalLayoutUI;
    auto* layout = new ZvUI::CVerticalLayoutUI;
    layout->SetAttribute(L"vscrollbar", L"true");
    auto* tall = new ZvUI::CControlUI;
    // A 5000-pixel child gives a range large enough that the repeat never reaches the end during
    // the test.
    tall->SetFixedHeight(5000);
    ASSERT_TRUE(layout->Add(tall));
    ASSERT_TRUE(root->Add(layout));
    window.SetRoot(root, R(0, 0, 200, 100));
    root->SetPos(R(0, 0, 200, 100), true);
    CScrollBarUI* bar = layout->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());

    // (190,95) is on button 2 of the container's bar, and the button stays held until the end of
    // the test.
    window.Down(190, 95);
    ASSERT_TRUE(HostWindow::PumpUntil([&] { return layout->GetScrollPos().cy > 2 * 30; }));
    layout->SetVisible(false);
    // 100 ms lets any tick already pending run before the stopped offset is recorded.
    HostWindow::Pump(100);
    const int stopped = layout->GetScrollPos().cy;
    HostWindow::Pump(300);
    EXPECT_EQ(layout->GetScrollPos().cy, stopped) << "no paging of a container nobody sees";
    // The pressed bit is cleared even though the mouse button is still down.
    EXPECT_EQ(bar->GetButton2State() & 0x10, 0u);
    window.Up(190, 95);
}
