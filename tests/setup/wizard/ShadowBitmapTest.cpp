/*
 * Checks CWndShadow::MakeShadow pixel by pixel. Each test builds a region for a parent of a given
 * size, and Draw runs MakeShadow into a buffer fenced by guard words. The result is reordered from
 * bottom-up rows to top-down and compared with hand-traced pixels or with ExpectedShadow from the
 * distance model. The bitmap is the parent grown by look.size on every side, so a negative size
 * shrinks it, and a size that leaves no rows or columns must make nothing. The parameterized looks
 * run on both rectangles and rounded regions.
 */
#include "ShadowReference.h"
#include "wizard/WndShadow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using shadowtest::ExpectedShadow;
using shadowtest::RowsOfRect;
using shadowtest::RowsOfRegion;
using shadowtest::ShadowPixel;
using shadowtest::Span;

namespace {

// Fill for the kGuardPixels words before and after the bitmap; if any of them changes, MakeShadow
// wrote outside its width x height.
constexpr std::uint32_t kGuard = 0xDEADBEEF;
constexpr int kGuardPixels = 64;

CWndShadow::Look MakeLook(int size, unsigned sharpness, unsigned darkness, int x, int y, COLORREF color)
{
    CWndShadow::Look look;
    look.size = size;
    look.sharpness = sharpness;
    look.darkness = darkness;
    look.x = x;
    look.y = y;
    look.color = color;
    return look;
}

// The main frame's look: size 8, sharpness 10, darkness 24. In the model this gives erosion 2,
// reach 10 and no solid band.
CWndShadow::Look MainFrameLook(int x = 0, int y = 0)
{
    return MakeLook(8, 10, 24, x, y, 0x646464);
}

// A drawn shadow, top-down, with a check that nothing was written past the bitmap.
struct Drawn {
    bool made = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool guardsIntact = true;

    // Pixels are stored top-down and row-major, width words per row.
    std::uint32_t At(int row, int col) const { return pixels[static_cast<size_t>(row) * width + col]; }
    unsigned AlphaAt(int row, int col) const { return At(row, col) >> 24; }
};

// The bitmap is the parent grown by look.size on each side. A non-positive width or height gives
// count 0, so only the guards are allocated and pixels stays empty.
Drawn Draw(HRGN region, int width, int height, const CWndShadow::Look& look)
{
    Drawn drawn;
    drawn.width = width + 2 * look.size;
    drawn.height = height + 2 * look.size;
    const size_t count = drawn.width > 0 && drawn.height > 0 ? static_cast<size_t>(drawn.width) * drawn.height : 0;
    std::vector<std::uint32_t> buffer(count + 2 * kGuardPixels, kGuard);
    // Only the bitmap part is zeroed, and MakeShadow gets the address just past the leading guard.
    std::fill(buffer.begin() + kGuardPixels, buffer.end() - kGuardPixels, 0u);
    drawn.made = CWndShadow::MakeShadow(buffer.data() + kGuardPixels, region, width, height, look);
    // Both guard runs are checked together, pairing the i-th word from each end of the buffer.
    for (int i = 0; i < kGuardPixels; ++i)
        drawn.guardsIntact = drawn.guardsIntact && buffer[i] == kGuard && buffer[buffer.size() - 1 - i] == kGuard;
    if (count != 0)
        drawn.pixels = shadowtest::TopDown(buffer.data() + kGuardPixels, drawn.width, drawn.height);
    return drawn;
}

Drawn DrawRect(int width, int height, const CWndShadow::Look& look)
{
    HRGN region = CreateRectRgn(0, 0, width, height);
    Drawn drawn = Draw(region, width, height, look);
    DeleteObject(region);
    return drawn;
}

// The first differing pixel, or "" when the two bitmaps agree.
std::string FirstDifference(const Drawn& drawn, const std::vector<std::uint32_t>& expected)
{
    if (drawn.pixels.size() != expected.size())
        return "sizes differ: " + std::to_string(drawn.pixels.size()) + " vs " + std::to_string(expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (drawn.pixels[i] != expected[i]) {
            char text[96];
            snprintf(text, sizeof(text), "row %d col %d: %08x, expected %08x", static_cast<int>(i / drawn.width),
                static_cast<int>(i % drawn.width), drawn.pixels[i], expected[i]);
            return text;
        }
    }
    return "";
}

} // namespace

// --- the main frame's look ---

TEST(ShadowBitmap, MainFrameLookExtendsEightPixelsWithASoftEdgeAndCutsOutTheParent)
{
    // 116 = 100 + 2 x 8 and 96 = 80 + 2 x 8; the shrunk outline (the core) covers columns 10..105
    // and rows 10..85.
    const Drawn drawn = DrawRect(100, 80, MainFrameLook());
    ASSERT_TRUE(drawn.made);
    EXPECT_TRUE(drawn.guardsIntact);
    EXPECT_EQ(116, drawn.width);
    EXPECT_EQ(96, drawn.height);

    // The outline shrinks by two pixels and the 21 x 21 kernel reaches ten pixels beyond it: alpha
    // (1 - d / 11) x 24 at distance d, nothing past distance 10.
    const int mid = 48;
    // Worked: at d = 10, (11 - 10) x 24 / 11 = 2.18, truncated to 2; at d = 3, 8 x 24 / 11 =
    // 17.45, truncated to 17.
    EXPECT_EQ(ShadowPixel(0x646464, 2), drawn.At(mid, 0));    // d = 10
    EXPECT_EQ(ShadowPixel(0x646464, 17), drawn.At(mid, 7));   // d = 3
    EXPECT_EQ(ShadowPixel(0x646464, 17), drawn.At(88, 60));   // d = 3 below
    EXPECT_EQ(0u, drawn.At(0, 0));                            // d = 14.1
    // (3,3) is seven rows and seven columns from the core's corner at (10,10): sqrt(98) = 9.9, and
    // 1.1 x 24 / 11 = 2.4, truncated to 2.
    EXPECT_EQ(2u, drawn.AlphaAt(3, 3));                       // d = 9.9
    // Without offsets the parent covers rows 8..87 and columns 8..107, so all of that stays zero.
    for (int r = 8; r < 88; ++r)
        for (int c = 8; c < 108; ++c)
            ASSERT_EQ(0u, drawn.At(r, c)) << r << "," << c;

    EXPECT_EQ("", FirstDifference(drawn, ExpectedShadow(RowsOfRect(100, 80), 100, 80, MainFrameLook())));
}

TEST(ShadowBitmap, MainFrameLookShowsTheFullDarknessWhereTheParentMovesAway)
{
    // Displaced 20 pixels right, the parent uncovers the shrunk outline: there the shadow has alpha 24.
    const Drawn drawn = DrawRect(100, 80, MainFrameLook(20, 0));
    ASSERT_TRUE(drawn.made);
    // At column 100 the parent is looked up at 100 - 8 + 20 = 112, past its width of 100, while
    // the core still spans columns 10..105, so the pixel gets full alpha 24.
    EXPECT_EQ(ShadowPixel(0x646464, 24), drawn.At(48, 100));
    // Worked: each channel is 0x64 x 24 / 255 = 9.4, truncated to 9, and alpha 24 is 0x18.
    EXPECT_EQ(0x18090909u, drawn.At(48, 100));
    // Column 87 maps to parent column 87 - 8 + 20 = 99, still inside the parent, so the pixel
    // stays hidden.
    EXPECT_EQ(0u, drawn.At(48, 87));
    EXPECT_EQ("", FirstDifference(drawn, ExpectedShadow(RowsOfRect(100, 80), 100, 80, MainFrameLook(20, 0))));
}

// --- sizes, sharpness and darkness against the model ---

struct LookCase {
    const char* name;
    int width;
    int height;
    CWndShadow::Look look;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShadowBitmapLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(ShadowBitmapLooks, RectangleMatchesTheDistanceModel)
{
    const LookCase& c = GetParam();
    const Drawn drawn = DrawRect(c.width, c.height, c.look);
    ASSERT_TRUE(drawn.made);
    EXPECT_TRUE(drawn.guardsIntact);
    EXPECT_EQ("", FirstDifference(drawn, ExpectedShadow(RowsOfRect(c.width, c.height), c.width, c.height, c.look)));
}

TEST_P(ShadowBitmapLooks, RoundedRegionMatchesTheDistanceModel)
{
    const LookCase& c = GetParam();
    HRGN region = CreateRoundRectRgn(0, 0, c.width + 1, c.height + 1, 24, 24);
    const Drawn drawn = Draw(region, c.width, c.height, c.look);
    // The spans are read before DeleteObject, while the region still exists; the model and
    // MakeShadow see the same region.
    const std::vector<Span> rows = RowsOfRegion(region, c.width, c.height);
    DeleteObject(region);
    ASSERT_TRUE(drawn.made);
    EXPECT_TRUE(drawn.guardsIntact);
    EXPECT_EQ("", FirstDifference(drawn, ExpectedShadow(rows, c.width, c.height, c.look)));
}

// The cases cover the defaults, size above, equal to and below sharpness, zero sharpness, negative
// sizes, offsets at +20 and -20 and a kernel wider than the parent. Each case's name also ends the
// test name.
INSTANTIATE_TEST_SUITE_P(Looks, ShadowBitmapLooks,
    ::testing::Values(LookCase{"defaults", 60, 40, CWndShadow::Look{}},
        LookCase{"mainframe", 90, 70, MainFrameLook()},
        LookCase{"mainframe_offset", 90, 70, MainFrameLook(-7, 4)},
        LookCase{"size_over_sharpness", 50, 44, MakeLook(12, 4, 200, 0, 0, 0x123456)},
        LookCase{"size_equals_sharpness", 50, 44, MakeLook(6, 6, 255, 2, -3, 0xFFFFFF)},
        LookCase{"hard_edge", 40, 30, MakeLook(3, 0, 90, -2, 1, 0x0000FF)},
        LookCase{"negative_size", 60, 50, MakeLook(-5, 3, 120, 4, 4, 0x00FF00)},
        LookCase{"negative_size_no_sharpness", 60, 50, MakeLook(-20, 0, 255, 20, -20, 0xFF0000)},
        LookCase{"largest_offsets", 64, 48, MakeLook(20, 20, 255, 20, 20, 0x808080)},
        LookCase{"smallest_offsets", 64, 48, MakeLook(20, 20, 255, -20, -20, 0x808080)},
        LookCase{"kernel_wider_than_parent", 8, 6, MakeLook(2, 20, 200, 0, 0, 0x404040)}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST(ShadowBitmap, SizeZeroAndSharpnessZeroFillTheOutlineDisplacedByTheOffsets)
{
    // With size and sharpness 0 the bitmap equals the parent, 40 x 30. Darkness 150 is 0x96, and
    // red is 255 x 150 / 255 = 150, so each solid pixel is 0x96960000.
    const CWndShadow::Look look = MakeLook(0, 0, 150, 5, 5, RGB(255, 0, 0));
    const Drawn drawn = DrawRect(40, 30, look);
    ASSERT_TRUE(drawn.made);
    ASSERT_EQ(40, drawn.width);
    ASSERT_EQ(30, drawn.height);
    // The parent sits 5 pixels up and left of the shadow: its area is clear, the rest is solid.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c)
            ASSERT_EQ(r < 25 && c < 35 ? 0u : 0x96960000u, drawn.At(r, c)) << r << "," << c;
}

TEST(ShadowBitmap, NegativeSizeMakesTheBitmapSmallerThanTheParent)
{
    // -4 on each side gives 30 - 8 = 22 by 20 - 8 = 12.
    const CWndShadow::Look look = MakeLook(-4, 0, 255, 0, 0, 0);
    const Drawn drawn = DrawRect(30, 20, look);
    ASSERT_TRUE(drawn.made);
    EXPECT_EQ(22, drawn.width);
    EXPECT_EQ(12, drawn.height);
    EXPECT_TRUE(drawn.guardsIntact);
    // Without offsets the parent covers the whole smaller bitmap.
    for (std::uint32_t px : drawn.pixels)
        ASSERT_EQ(0u, px);
}

TEST(ShadowBitmap, WindowWithoutRegionCastsNoShadow)
{
    // An empty region has no outline, so no core and nothing to shade, yet MakeShadow still
    // reports success.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const Drawn drawn = Draw(region, 50, 40, MainFrameLook(6, 6));
    DeleteObject(region);
    ASSERT_TRUE(drawn.made);
    for (std::uint32_t px : drawn.pixels)
        ASSERT_EQ(0u, px);
}

TEST(ShadowBitmap, SizeThatLeavesNoPixelsWritesNothing)
{
    // 2 x -20 takes away more than the parent's height (or all of its width).
    Drawn drawn = DrawRect(100, 30, MakeLook(-20, 5, 150, 0, 0, 0));
    EXPECT_FALSE(drawn.made);
    EXPECT_TRUE(drawn.guardsIntact);
    drawn = DrawRect(40, 100, MakeLook(-20, 5, 150, 0, 0, 0));
    EXPECT_FALSE(drawn.made);
    EXPECT_TRUE(drawn.guardsIntact);
}
