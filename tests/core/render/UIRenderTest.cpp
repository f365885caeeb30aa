// Colour fills, gradients, outlines and the AlphaBlend stand-in, painted into 32-bit DIBs.

#include "render/UIRender.h"

#include "RenderCanvas.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <set>
#include <vector>

using ZvUI::CUIRender;

namespace {

// GDI+ runs for the whole binary, as the paint manager keeps it for the process; msimg32 is loaded
// as the paint manager's constructor does.
class GdiplusEnvironment : public ::testing::Environment {
public:
    // LoadLibraryW's handle is never freed, so msimg32 stays loaded for the whole run; the
    // GetAlphaBlend test asserts GetModuleHandleW finds it.
    void SetUp() override
    {
        ::LoadLibraryW(L"msimg32.dll");
        Gdiplus::GdiplusStartupInput input;
        // GdiplusStartup fills m_token, which TearDown hands back to GdiplusShutdown, so TearDown
        // must not run before SetUp.
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

// Registering at namespace scope hands the environment to gtest, which runs SetUp before the first
// test and TearDown after the last.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// Compares the channels at shifts 0, 8 and 16 separately, each within the tolerance, and ignores
// the alpha byte; e.g. 0xFEFEFE against 0xFFFFFF passes at tolerance 1.
void ExpectNear(DWORD expected, DWORD actual, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(Channel(expected, shift), Channel(actual, shift), tolerance)
            << std::hex << "expected " << expected << " actual " << actual;
    }
}

// Counts pixels of one colour in a region.
int CountColor(const RenderCanvas& canvas, const RECT& rc, DWORD rgb)
{
    int count = 0;
    // The region is half-open: right and bottom are excluded, so RECT{3, 4, 13, 9} scans 10 by 5 =
    // 50 pixels.
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            // Rgb yields a colour without alpha, so rgb is passed as 0x00RRGGBB.
            count += canvas.Rgb(x, y) == rgb ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// --- bitmaps ---

TEST(RenderBitmap, NegativeHeightGivesATopDown32BitSection)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    BYTE* bits = nullptr;
    // A negative height asks for a top-down section; bits receives the section's pixel memory.
    HBITMAP bitmap = CUIRender::CreateARGB32Bitmap(dc, 7, -3, &bits);
    ASSERT_NE(nullptr, bitmap);
    ASSERT_NE(nullptr, bits);
    DIBSECTION dib = {};
    ASSERT_EQ(static_cast<int>(sizeof(dib)), ::GetObjectW(bitmap, sizeof(dib), &dib));
    EXPECT_EQ(7, dib.dsBmih.biWidth);
    EXPECT_EQ(32, dib.dsBmih.biBitCount);

    // Top-down: row 0 is the first row in memory.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::SetPixelV(dc, 2, 0, RGB(1, 2, 3));
    ::GdiFlush();
    // GdiFlush makes the batched SetPixelV land in memory before it is read; index 2 is x = 2 of
    // row 0, and RGB(1, 2, 3) sits as 0x010203 with red in bits 16-23; the alpha byte is masked
    // off.
    EXPECT_EQ(0x010203u, reinterpret_cast<DWORD*>(bits)[2] & 0x00FFFFFF);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

// --- solid fills ---

TEST(RenderColor, OpaqueFillCoversExactlyTheRectangle)
{
    RenderCanvas canvas(20, 20);
    CUIRender::DrawColor(canvas.DC(), RECT{3, 4, 13, 9}, 0xFF2C7CCA);
    // 10 by 5 = 50 pixels take the fill, and the remaining 400 - 50 = 350 stay white, so nothing
    // spills past the edges.
    EXPECT_EQ(50, CountColor(canvas, RECT{3, 4, 13, 9}, 0x2C7CCA));
    EXPECT_EQ(350, CountColor(canvas, RECT{0, 0, 20, 20}, 0xFFFFFF));
}

TEST(RenderColor, ZeroAlphaDrawsNothingAndLowAlphaBlends)
{
    RenderCanvas canvas(4, 4);
    // With alpha 0 both calls must leave the white canvas untouched, whatever the colour bytes
    // hold.
    CUIRender::DrawColor(canvas.DC(), RECT{0, 0, 4, 4}, 0x00FFFFFF);
    CUIRender::DrawColor(canvas.DC(), RECT{0, 0, 4, 4}, 0x00000000);
    EXPECT_EQ(16, CountColor(canvas, RECT{0, 0, 4, 4}, 0xFFFFFF));

    // Alpha 1 black over white gives 255 * 254 / 255 = 254 per channel, and the EXPECT_NE proves
    // the fill was not skipped.
    CUIRender::DrawColor(canvas.DC(), RECT{0, 0, 2, 2}, 0x01000000);
    ExpectNear(0xFEFEFE, canvas.Rgb(0, 0), 1);
    EXPECT_NE(0xFFFFFFu, canvas.Rgb(0, 0));

    // Alpha 0x80 red over white keeps red at 0xFF and leaves green and blue at 255 * (1 - 128 /
    // 255) = 127, so 0xFF7F7F.
    CUIRender::DrawColor(canvas.DC(), RECT{2, 2, 4, 4}, 0x80FF0000);
    ExpectNear(0xFF7F7F, canvas.Rgb(3, 3), 1);
}

// --- gradients ---

TEST(RenderGradient, OpaqueEndsCarryTheTwoColours)
{
    struct Row { bool vertical; DWORD first; DWORD second; };
    const Row rows[] = {
        {false, 0xFF000000, 0xFFFFFFFF},
        {false, 0xFFFF0000, 0xFF0000FF},
        {true, 0xFF00FF00, 0xFF000000},
        {true, 0xFF102030, 0xFFF0E0D0},
    };
    for (const Row& row : rows) {
        // The grey background has alpha 0 and must not show through an opaque gradient.
        RenderCanvas canvas(64, 64, 0x00808080);
        const RECT rc = {0, 0, 64, 64};
        CUIRender::DrawGradient(canvas.DC(), rc, row.first, row.second, row.vertical, 64);
        const DWORD start = canvas.Rgb(0, 0);
        // The far end is the last column for a horizontal gradient and the last row for a vertical
        // one.
        const DWORD end = row.vertical ? canvas.Rgb(0, 63) : canvas.Rgb(63, 0);
        SCOPED_TRACE(row.vertical ? "vertical" : "horizontal");
        EXPECT_EQ(row.first & 0x00FFFFFF, start);
        // The far edge is one step short of the second colour at most.
        ExpectNear(row.second & 0x00FFFFFF, end, 5);
        // Constant across the gradient's direction.
        EXPECT_EQ(canvas.Rgb(10, 10), row.vertical ? canvas.Rgb(50, 10) : canvas.Rgb(10, 50));
    }
}

TEST(RenderGradient, StaysInsideItsRectangle)
{
    RenderCanvas canvas(30, 30);
    // The edge pixel (5, 6) gets the exact first colour, black, while x = 4, y = 5, the exclusive
    // right x = 25 and the exclusive bottom y = 16 stay white.
    CUIRender::DrawGradient(canvas.DC(), RECT{5, 6, 25, 16}, 0xFF000000, 0xFF0000FF, false, 64);
    EXPECT_EQ(0u, canvas.Rgb(5, 6));
    EXPECT_EQ(0xFFFFFFu, canvas.Rgb(4, 6));
    EXPECT_EQ(0xFFFFFFu, canvas.Rgb(25, 10));
    EXPECT_EQ(0xFFFFFFu, canvas.Rgb(10, 16));
    EXPECT_EQ(0xFFFFFFu, canvas.Rgb(10, 5));
}

TEST(RenderGradient, AlphaAveragingToZeroDrawsNothing)
{
    RenderCanvas canvas(8, 8);
    // Alphas 1 and 0 average to 0 in integer arithmetic, so all 64 pixels must stay white.
    CUIRender::DrawGradient(canvas.DC(), RECT{0, 0, 8, 8}, 0x01000000, 0x00FFFFFF, false, 64);
    EXPECT_EQ(64, CountColor(canvas, RECT{0, 0, 8, 8}, 0xFFFFFF));
}

TEST(RenderGradient, TranslucentGradientBlendsAtTheMeanAlpha)
{
    RenderCanvas canvas(16, 16);
    // Mean alpha (0x80 + 0x81) / 2 = 0x80: black over white lands half-way.
    CUIRender::DrawGradient(canvas.DC(), RECT{0, 0, 16, 16}, 0x80000000, 0x81000000, true, 64);
    ExpectNear(0x7F7F7F, canvas.Rgb(0, 0), 1);
    ExpectNear(0x7F7F7F, canvas.Rgb(15, 15), 1);

    // 255 and 254 average to 254: through the bitmap, not straight onto the DC.
    RenderCanvas white(16, 16);
    // Black at alpha 254 over white gives 255 * 1 / 255 = 1 per channel, 0x010101.
    CUIRender::DrawGradient(white.DC(), RECT{0, 0, 16, 16}, 0xFF000000, 0xFE000000, true, 64);
    ExpectNear(0x010101, white.Rgb(8, 8), 1);
}

// --- outlines ---

TEST(RenderOutline, OnePixelRectangleLiesOnTheEdgePixels)
{
    RenderCanvas canvas(20, 20);
    const RECT rc = {2, 3, 12, 10};
    CUIRender::DrawRect(canvas.DC(), rc, 1, 0xFF0000FF);
    // The border takes the last pixels inside the half-open rectangle, right - 1 and bottom - 1,
    // not right and bottom.
    for (int x = rc.left; x < rc.right; ++x) {
        EXPECT_EQ(0x0000FFu, canvas.Rgb(x, rc.top)) << x;
        EXPECT_EQ(0x0000FFu, canvas.Rgb(x, rc.bottom - 1)) << x;
    }
    for (int y = rc.top; y < rc.bottom; ++y) {
        EXPECT_EQ(0x0000FFu, canvas.Rgb(rc.left, y)) << y;
        EXPECT_EQ(0x0000FFu, canvas.Rgb(rc.right - 1, y)) << y;
    }
    // Nothing inside, nothing outside: 2 * 10 + 2 * 5 border pixels.
    EXPECT_EQ(30, CountColor(canvas, RECT{0, 0, 20, 20}, 0x0000FF));
}

// A thicker outline (a scaled one-pixel border) is drawn by an inset pen: all of it inside the
// item's rectangle, as deep as the size, on every side alike.
TEST(RenderOutline, ThickSolidOutlineFillsTheOuterBandOfTheRectangle)
{
    for (int size : {2, 3}) {
        SCOPED_TRACE(size);
        RenderCanvas canvas(24, 24);
        const RECT rc = {4, 5, 18, 16};
        CUIRender::DrawRect(canvas.DC(), rc, size, 0xFF0000FF);
        // Inset by size on each side; for size 2 the rectangle's 14 by 11 = 154 pixels less the
        // inner 10 by 7 = 70 leave a band of 84.
        const RECT inner = {rc.left + size, rc.top + size, rc.right - size, rc.bottom - size};
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const POINT p = {x, y};
                // PtInRect is half-open like the rectangle, so every pixel outside rc, and every
                // one in inner, must stay white.
                const bool band = ::PtInRect(&rc, p) && !::PtInRect(&inner, p);
                EXPECT_EQ(band ? 0x0000FFu : 0xFFFFFFu, canvas.Rgb(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(RenderOutline, LineRunsBetweenTheCorners)
{
    RenderCanvas canvas(30, 10);
    CUIRender::DrawLine(canvas.DC(), RECT{2, 5, 20, 5}, 1, 0xFFFF0000);
    // The end points x = 2 and x = 20 are not checked, and neither are rows 4 and 6, so the test
    // holds whichever end-pixel convention the pen follows.
    for (int x = 3; x < 19; ++x) {
        EXPECT_EQ(0xFF0000u, canvas.Rgb(x, 5)) << x;
    }
    EXPECT_EQ(0, CountColor(canvas, RECT{0, 0, 30, 4}, 0xFF0000));
    EXPECT_EQ(0, CountColor(canvas, RECT{0, 7, 30, 10}, 0xFF0000));
    // Rows 0-3, rows 7-9 and columns from 22 on must hold no red.
    EXPECT_EQ(0, CountColor(canvas, RECT{22, 0, 30, 10}, 0xFF0000));
}

TEST(RenderOutline, RoundRectUsesOnlyTheCornerWidth)
{
    RenderCanvas a(30, 30);
    RenderCanvas b(30, 30);
    const RECT rc = {2, 2, 28, 28};
    // The two canvases differ only in the last size argument, 2 against 20, which must change no
    // pixel.
    CUIRender::DrawRoundRect(a.DC(), rc, 1, 8, 2, 0xFF000000);
    CUIRender::DrawRoundRect(b.DC(), rc, 1, 8, 20, 0xFF000000);
    int drawn = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // ASSERT_EQ stops at the first mismatch instead of reporting up to 900 failures.
            ASSERT_EQ(a.Rgb(x, y), b.Rgb(x, y)) << x << "," << y;
            drawn += a.Rgb(x, y) != 0xFFFFFF ? 1 : 0;
        }
    }
    // More than 80 drawn pixels shows the outline was really drawn, not merely identical because
    // both were empty.
    EXPECT_GT(drawn, 80);
    // The corner pixel is cut away; the middle of each edge is drawn.
    EXPECT_EQ(0xFFFFFFu, a.Rgb(2, 2));
    EXPECT_NE(0xFFFFFFu, a.Rgb(15, 2));
    EXPECT_NE(0xFFFFFFu, a.Rgb(2, 15));
    // The centre stays white because the shape is outlined, not filled.
    EXPECT_EQ(0xFFFFFFu, a.Rgb(15, 15));
}

// A corner wider than the rectangle draws the outline of the widest corner the rectangle holds.
TEST(RenderOutline, RoundRectCornerIsHeldToTheRectangle)
{
    // The rectangle is 26 by 20, so every corner of 21 or more must come out pixel for pixel like
    // 20.
    const RECT rc = {2, 2, 28, 22};
    RenderCanvas held(30, 30);
    CUIRender::DrawRoundRect(held.DC(), rc, 1, 20, 20, 0xFF000000);
    for (const int corner : {21, 1000, 1000000}) {
        RenderCanvas wide(30, 30);
        CUIRender::DrawRoundRect(wide.DC(), rc, 1, corner, corner, 0xFF000000);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(held.Rgb(x, y), wide.Rgb(x, y)) << corner << " at " << x << "," << y;
        }
    }
}

TEST(RenderOutline, DashedRectLeavesGapsOnTheEdge)
{
    RenderCanvas canvas(40, 20);
    {
        // The Graphics lives in its own block so it is destroyed, and its drawing finished, before
        // the pixels are read.
        Gdiplus::Graphics graphics(canvas.DC());
        ZvUI::UIPenStyle style;
        // A custom dash of 3 on and 3 off.
        style.dashStyle = Gdiplus::DashStyleCustom;
        style.dashLengths[0] = 3.0f;
        style.dashLengths[1] = 3.0f;
        CUIRender::DrawDashedRect(graphics, RECT{0, 0, 40, 20}, 1, 0xFF000000, style);
    }
    // The dashed top row should be about half drawn, so the count is bounded between 10 and 30 of
    // its 40 pixels; the centre must stay blank.
    const int drawn = CountColor(canvas, RECT{0, 0, 40, 1}, 0x000000);
    EXPECT_GT(drawn, 10);
    EXPECT_LT(drawn, 30);
    EXPECT_EQ(0xFFFFFFu, canvas.Rgb(20, 10));
}

// --- colour arithmetic ---

// A DIB section takes opaque fills and one-pixel outlines straight into its pixels; a device
// bitmap goes through GDI+. Both must come out the same, clip regions and edges included.
class DeviceCanvas {
public:
    DeviceCanvas(int width, int height) : m_width(width), m_height(height)
    {
        HDC screen = ::GetDC(nullptr);
        m_dc = ::CreateCompatibleDC(screen);
        // A bitmap compatible with the screen is a device bitmap, not a DIB section, so CUIRender
        // draws into it through GDI+.
        m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        m_old = ::SelectObject(m_dc, m_bitmap);
        RECT all = {0, 0, width, height};
        ::FillRect(m_dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    DeviceCanvas(const DeviceCanvas&) = delete;
    DeviceCanvas& operator=(const DeviceCanvas&) = delete;
    ~DeviceCanvas()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    HDC DC() const { return m_dc; }
    // Returns the pixels row by row, top row first because of the negative height, indexed y *
    // width + x.
    std::vector<DWORD> Rgb() const
    {
        std::vector<DWORD> px(static_cast<size_t>(m_width) * m_height);
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = m_width;
        bmi.bmiHeader.biHeight = -m_height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        ::SelectObject(m_dc, m_old);
        ::GetDIBits(m_dc, m_bitmap, 0, m_height, px.data(), &bmi, DIB_RGB_COLORS);
        ::SelectObject(m_dc, m_bitmap);
        // The alpha byte of a device bitmap is dropped, as RenderCanvas::Rgb also compares colours
        // without alpha.
        for (DWORD& p : px)
            p &= 0x00FFFFFF;
        return px;
    }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST(RenderColor, DibFillsAndOutlinesMatchTheGdiplusOnes)
{
    constexpr int kW = 24;
    constexpr int kH = 20;
    // The shapes lie inside, past the left and top edge, past the right and bottom edge, 2 by 2,
    // and zero width.
    const RECT shapes[] = {{2, 3, 15, 11}, {-4, -2, 6, 5}, {18, 14, 30, 26}, {5, 5, 7, 7}, {9, 1, 9, 8}};
    for (bool clipped : {false, true}) {
        for (bool outline : {false, true}) {
            SCOPED_TRACE(testing::Message() << (clipped ? "clipped " : "") << (outline ? "outline" : "fill"));
            RenderCanvas dib(kW, kH, 0xFFFFFFFF);
            DeviceCanvas ddb(kW, kH);
            // The same clip and the same calls go to both canvases, so any pixel difference comes
            // from the drawing path alone.
            for (HDC dc : {dib.DC(), ddb.DC()}) {
                if (clipped) {
                    // Two separate bands: a region of more than one rectangle.
                    HRGN a = ::CreateRectRgn(0, 0, kW, 6);
                    HRGN b = ::CreateRectRgn(4, 9, 20, 16);
                    ::CombineRgn(a, a, b, RGN_OR);
                    ::SelectClipRgn(dc, a);
                    ::DeleteObject(a);
                    ::DeleteObject(b);
                }
                for (const RECT& rc : shapes) {
                    if (outline)
                        CUIRender::DrawRect(dc, rc, 1, 0xFF3366CC);
                    else
                        CUIRender::DrawColor(dc, rc, 0xFF3366CC);
                }
                ::SelectClipRgn(dc, nullptr);
            }
            const std::vector<DWORD> expected = ddb.Rgb();
            int differing = 0;
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x)
                    differing += dib.Rgb(x, y) != expected[static_cast<size_t>(y) * kW + x] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0);
            // What was drawn is opaque, as GDI+ leaves it; the rest keeps its alpha.
            EXPECT_EQ(dib.Raw(outline ? 5 : 6, outline ? 3 : 4), 0xFF3366CCu);
            EXPECT_EQ(dib.Raw(0, 19), 0xFFFFFFFFu);
        }
    }
}

TEST(RenderColorMath, AvoidPureBlackTouchesOnlyBlack)
{
    struct Row { DWORD in; DWORD out; };
    const Row rows[] = {{0xFF000000, 0xFF000001}, {0x00000000, 0x00000001}, {0xFF010000, 0xFF010000},
                        {0x80000100, 0x80000100}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Row& row : rows) {
        DWORD color = row.in;
        // AvoidPureBlack both changes its argument and returns it: only zero RGB gets blue 1,
        // whatever its alpha, while 0x80000100 with green 1 stays as it is.
        EXPECT_EQ(row.out, CUIRender::AvoidPureBlack(color));
        EXPECT_EQ(row.out, color);
    }
}

TEST(RenderColorMath, MixColorsTruncatesEachChannelAndDropsAlpha)
{
    struct Row { DWORD a; double fa; DWORD b; double fb; DWORD out; };
    // Each channel is truncated: 0.999 * 255 = 254.7 gives 0xFE, and 0.25 * 255 = 63.75 and 0.75 *
    // 255 = 191.25 give 0x3F and 0xBF; alpha is always 0.
    const Row rows[] = {
        {0xFF102030, 0.5, 0xFF203040, 0.5, 0x00182838},
        {0xFFFFFFFF, 1.0, 0xFF000000, 0.0, 0x00FFFFFF},
        {0xFFFFFFFF, 0.999, 0xFF000000, 0.0, 0x00FEFEFE},
        {0x00FF0000, 0.25, 0x000000FF, 0.75, 0x003F00BF},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.out, CUIRender::MixColors(row.a, row.fa, row.b, row.fb));
    }
}

// --- AlphaBlend stand-in ---

TEST(RenderAlphaBlend, GetAlphaBlendGivesMsimg32sOwnWhenLoaded)
{
    HMODULE module = ::GetModuleHandleW(L"msimg32.dll");
    ASSERT_NE(nullptr, module);
    // With msimg32 loaded, GetAlphaBlend must return that module's own export, not the fallback.
    EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(module, "AlphaBlend")),
              reinterpret_cast<void*>(CUIRender::GetAlphaBlend()));
}

TEST(RenderAlphaBlend, FallbackBlendsStraightAlphaWithTheConstant)
{
    struct Row { DWORD src; BYTE constant; DWORD dst; DWORD out; };
    // f = src alpha * constant / 255 / 255; each channel int(src * f + dst * (1 - f)).
    // Values chosen away from whole numbers, so extended-precision arithmetic truncates alike.
    const Row rows[] = {
        {0xFFFF0000, 255, 0x000000FF, 0xFF0000},
        {0x00FF0000, 255, 0x000000FF, 0x0000FF},
        {0x80FF0000, 128, 0x000000FF, 0x4000BE},
        {0x80000000, 128, 0x00FFFFFF, 0xBEBEBE},
        {0xC0FFFFFF, 200, 0x00000000, 0x969696},
    };
    for (const Row& row : rows) {
        RenderCanvas src(4, 4, row.src);
        RenderCanvas dst(8, 8, row.dst);
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, row.constant, AC_SRC_ALPHA};
        // The 4 by 4 source lands at (2, 2); (2, 2) and (5, 5) are its corners, while (1, 1) and
        // (6, 6) just outside must keep the destination colour.
        ASSERT_TRUE(CUIRender::AlphaBlendFallback(dst.DC(), 2, 2, 4, 4, src.DC(), 0, 0, 4, 4, blend));
        EXPECT_EQ(row.out, dst.Rgb(2, 2)) << std::hex << row.src;
        EXPECT_EQ(row.out, dst.Rgb(5, 5)) << std::hex << row.src;
        EXPECT_EQ(row.dst & 0x00FFFFFF, dst.Rgb(1, 1));
        EXPECT_EQ(row.dst & 0x00FFFFFF, dst.Rgb(6, 6));
    }
}

TEST(RenderAlphaBlend, FallbackStretchesTheSource)
{
    RenderCanvas src(2, 2, 0xFF000000);
    src.Set(1, 1, 0xFFFFFFFF);
    RenderCanvas dst(4, 4, 0x00808080);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Each of the 2 by 2 source pixels covers a 2 by 2 block of the destination.
    ASSERT_TRUE(CUIRender::AlphaBlendFallback(dst.DC(), 0, 0, 4, 4, src.DC(), 0, 0, 2, 2, blend));
    EXPECT_EQ(0x000000u, dst.Rgb(0, 0));
    EXPECT_EQ(0x000000u, dst.Rgb(1, 1));
    // (1, 1) exactly black and (2, 2) exactly white show no averaging across the block boundary.
    EXPECT_EQ(0xFFFFFFu, dst.Rgb(2, 2));
    EXPECT_EQ(0xFFFFFFu, dst.Rgb(3, 3));
}
