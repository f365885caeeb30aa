// Rectangle, size and point wrappers.

#include "utils/UIGeometry.h"

#include <gtest/gtest.h>

using ZvUI::ClampCoordinate;
using ZvUI::ClampCorner;
using ZvUI::CUIPoint;
using ZvUI::CUIRect;
using ZvUI::CUISize;
using ZvUI::kMaxCornerSide;
using ZvUI::kMaxGdiCoordinate;

namespace {

// Each edge is checked separately, so a failure names the edge that differs.
void ExpectRect(const RECT& rc, LONG l, LONG t, LONG r, LONG b)
{
    EXPECT_EQ(l, rc.left);
    EXPECT_EQ(t, rc.top);
    EXPECT_EQ(r, rc.right);
    EXPECT_EQ(b, rc.bottom);
}

} // namespace

TEST(UIRect, ConstructionAndMeasures)
{
    const CUIRect none;
    // A default CUIRect is null, but a rectangle with zero width and a non-zero bottom is not.
    EXPECT_TRUE(none.IsNull());
    const RECT raw = {1, 2, 11, 32};
    const CUIRect rc(raw);
    EXPECT_EQ(10, rc.GetWidth());
    EXPECT_EQ(30, rc.GetHeight());
    EXPECT_FALSE(rc.IsNull());
    EXPECT_FALSE(CUIRect(0, 0, 0, 1).IsNull());
    CUIRect copy = rc;
    // Empty turns a measured rectangle back into a null one.
    copy.Empty();
    EXPECT_TRUE(copy.IsNull());
}

TEST(UIRect, PassesWhereARectIsExpected)
{
    CUIRect rc(0, 0, 10, 10);
    const RECT other = {5, 5, 20, 20};
    RECT out;
    // &rc is handed straight to a Win32 call that takes a RECT pointer. The overlap of 0..10 and
    // 5..20 on both axes is 5..10.
    ASSERT_TRUE(::IntersectRect(&out, &rc, &other));
    ExpectRect(out, 5, 5, 10, 10);
}

TEST(UIRect, EdgeOperations)
{
    // Some worked rows: Join of 10,10,20,20 with 0,15,30,18 takes the outer edges, 0,10,30,20.
    // Inflate(2,3) gives 8,7,22,23 and Deflate(2,3) gives 12,13,18,17. ResetOffset moves -3,4,7,9
    // to the origin and keeps its 10 by 5. Normalize swaps reversed edges and leaves ordered ones
    // alone.
    struct Row {
        CUIRect start;
        int op;
        RECT arg;
        RECT expected;
    };
    // op: 0 Join, 1 Union, 2 Offset(arg.left, arg.top), 3 Inflate, 4 Deflate, 5 ResetOffset, 6 Normalize.
    const Row rows[] = {
        {CUIRect(10, 10, 20, 20), 0, {0, 15, 30, 18}, {0, 10, 30, 20}},
        // Join grows even over an empty rectangle; Union ignores it.
        {CUIRect(10, 10, 20, 20), 0, {0, 0, 0, 0}, {0, 0, 20, 20}},
        {CUIRect(10, 10, 20, 20), 1, {0, 0, 0, 0}, {10, 10, 20, 20}},
        {CUIRect(10, 10, 20, 20), 1, {15, 0, 40, 12}, {10, 0, 40, 20}},
        {CUIRect(10, 10, 20, 20), 2, {-5, 7, 0, 0}, {5, 17, 15, 27}},
        {CUIRect(10, 10, 20, 20), 3, {2, 3, 0, 0}, {8, 7, 22, 23}},
        {CUIRect(10, 10, 20, 20), 4, {2, 3, 0, 0}, {12, 13, 18, 17}},
        {CUIRect(-3, 4, 7, 9), 5, {}, {0, 0, 10, 5}},
        {CUIRect(10, 20, 0, 5), 6, {}, {0, 5, 10, 20}},
        {CUIRect(0, 5, 10, 20), 6, {}, {0, 5, 10, 20}},
    };
    for (const Row& row : rows) {
        CUIRect rc = row.start;
        switch (row.op) {
        case 0: rc.Join(row.arg); break;
        case 1: rc.Union(row.arg); break;
        case 2: rc.Offset(row.arg.left, row.arg.top); break;
        case 3: rc.Inflate(row.arg.left, row.arg.top); break;
        case 4: rc.Deflate(row.arg.left, row.arg.top); break;
        case 5: rc.ResetOffset(); break;
        default: rc.Normalize(); break;
        }
        // The trace names the operation code, so a failing row can be told apart from the others.
        SCOPED_TRACE(row.op);
        ExpectRect(rc, row.expected.left, row.expected.top, row.expected.right, row.expected.bottom);
    }
}

TEST(UISize, FromPartsAndFromARect)
{
    const CUISize zero;
    EXPECT_EQ(0, zero.cx);
    EXPECT_EQ(0, zero.cy);
    const RECT rc = {3, 4, 13, 24};
    // A size built from a rectangle takes its width and height: 13-3 gives 10 and 24-4 gives 20.
    const CUISize fromRect(rc);
    EXPECT_EQ(10, fromRect.cx);
    EXPECT_EQ(20, fromRect.cy);
    const SIZE raw = {7, 8};
    const CUISize copy(raw);
    EXPECT_EQ(7, copy.cx);
    EXPECT_EQ(8, CUISize(1, 8).cy);
}

TEST(UIPoint, MouseLParamWordsAreSigned)
{
    struct Row { LPARAM lParam; LONG x; LONG y; };
    // Each word of the lParam is read as a signed 16-bit value. 0xFFFF0005 gives x 5 and y -1, and
    // 0x8000FFF6 gives x -10 (from 0xFFF6) and y -32768 (from 0x8000).
    const Row rows[] = {
        {static_cast<LPARAM>(0xFFFF0005u), 5, -1},
        {MAKELPARAM(100, 200), 100, 200},
        {static_cast<LPARAM>(0x8000FFF6u), -10, -32768},
        {MAKELPARAM(0x7FFF, 0), 32767, 0},
    };
    for (const Row& row : rows) {
        const CUIPoint pt(row.lParam);
        EXPECT_EQ(row.x, pt.x);
        EXPECT_EQ(row.y, pt.y);
    }
    const POINT raw = {3, 4};
    EXPECT_EQ(3, CUIPoint(raw).x);
    EXPECT_EQ(4, CUIPoint(9, 4).y);
    EXPECT_EQ(0, CUIPoint().x);
}

// Coordinates past what GDI takes, and corners past their rectangle or past kMaxCornerSide, are
// held to those bounds.
TEST(GeometryBounds, CoordinatesAndCornersAreHeld)
{
    struct CoordinateRow { long long value; int held; };
    // Inputs are long long, so sums past the int range, such as 10 plus 2147483647, reach
    // ClampCoordinate intact. Anything past either bound comes back as plus or minus
    // kMaxGdiCoordinate.
    const CoordinateRow coordinates[] = {
        {0, 0},
        {-5, -5},
        {kMaxGdiCoordinate, kMaxGdiCoordinate},
        {kMaxGdiCoordinate + 1LL, kMaxGdiCoordinate},
        {10LL + 2147483647LL, kMaxGdiCoordinate},
        {-(1LL << 40), -kMaxGdiCoordinate},
    };
    for (const CoordinateRow& row : coordinates)
        EXPECT_EQ(row.held, ClampCoordinate(row.value)) << row.value;

    struct CornerRow { RECT rc; int width; int height; LONG cx; LONG cy; };
    // Each corner side is held to the rectangle's width or height and to kMaxCornerSide. For
    // example, 1000000 by 1000000 in a 100 by 50 rectangle gives 100,50. A negative width gives 0,
    // and a reversed rectangle gives 0,0.
    const CornerRow corners[] = {
        {{0, 0, 100, 50}, 30, 20, 30, 20},
        {{0, 0, 100, 50}, 1000000, 1000000, 100, 50},
        {{0, 0, 100, 50}, -4, 2147483647, 0, 50},
        {{0, 0, 10000, 9000}, 1000000, 5000, kMaxCornerSide, kMaxCornerSide},
        {{-2147483647, 0, 2147483647, 8}, 2147483647, 8, kMaxCornerSide, 8},
        {{50, 50, 10, 10}, 8, 8, 0, 0},
    };
    for (const CornerRow& row : corners) {
        const SIZE held = ClampCorner(row.rc, row.width, row.height);
        EXPECT_EQ(row.cx, held.cx) << row.width;
        EXPECT_EQ(row.cy, held.cy) << row.height;
    }
}
