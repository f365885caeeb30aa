// Thin wrappers of RECT, SIZE and POINT.

#include "utils/UIGeometry.h"

namespace ZvUI {

// --- CUIRect ---

CUIRect::CUIRect()
{
    left = top = right = bottom = 0;
}

CUIRect::CUIRect(const RECT& src)
{
    left = src.left;
    top = src.top;
    right = src.right;
    bottom = src.bottom;
}

CUIRect::CUIRect(int iLeft, int iTop, int iRight, int iBottom)
{
    left = iLeft;
    top = iTop;
    right = iRight;
    bottom = iBottom;
}

void CUIRect::Empty()
{
    left = top = right = bottom = 0;
}

bool CUIRect::IsNull() const
{
    return left == 0 && top == 0 && right == 0 && bottom == 0;
}

void CUIRect::Join(const RECT& rc)
{
    // Unlike Union, an empty rc still stretches this one: joining {0,0,0,0} into {5,5,10,10} gives
    // {0,0,10,10}.
    if (rc.left < left) {
        left = rc.left;
    }
    if (rc.top < top) {
        top = rc.top;
    }
    if (rc.right > right) {
        right = rc.right;
    }
    if (rc.bottom > bottom) {
        bottom = rc.bottom;
    }
}

void CUIRect::Union(const RECT& rc)
{
    // UnionRect gets a copy as its source because this rectangle is also the destination; it skips
    // an empty side and yields all zeros when both are empty.
    const RECT self = *this;
    ::UnionRect(this, &self, &rc);
}

void CUIRect::Offset(int cx, int cy)
{
    ::OffsetRect(this, cx, cy);
}

void CUIRect::ResetOffset()
{
    ::OffsetRect(this, -left, -top);
}

void CUIRect::Inflate(int cx, int cy)
{
    ::InflateRect(this, cx, cy);
}

void CUIRect::Deflate(int cx, int cy)
{
    ::InflateRect(this, -cx, -cy);
}

void CUIRect::Normalize()
{
    // Swaps each inverted pair so width and height are not negative: {10,0,2,5} becomes
    // {2,0,10,5}.
    if (left > right) {
        const LONG t = left;
        left = right;
        right = t;
    }
    if (top > bottom) {
        const LONG t = top;
        top = bottom;
        bottom = t;
    }
}

// --- CUISize ---

CUISize::CUISize()
{
    cx = cy = 0;
}

CUISize::CUISize(const SIZE& src)
{
    cx = src.cx;
    cy = src.cy;
}

CUISize::CUISize(int iCx, int iCy)
{
    cx = iCx;
    cy = iCy;
}

CUISize::CUISize(const RECT& rc)
{
    // An inverted rectangle gives a negative size; nothing is normalized here.
    cx = rc.right - rc.left;
    cy = rc.bottom - rc.top;
}

// --- CUIPoint ---

CUIPoint::CUIPoint()
{
    x = y = 0;
}

CUIPoint::CUIPoint(const POINT& src)
{
    x = src.x;
    y = src.y;
}

CUIPoint::CUIPoint(int iX, int iY)
{
    x = iX;
    y = iY;
}

CUIPoint::CUIPoint(LPARAM lParam)
{
    // Casting each word to short sign-extends it: an x word of 0xFFFF reads as -1.
    x = static_cast<short>(LOWORD(lParam));
    y = static_cast<short>(HIWORD(lParam));
}

int ClampCoordinate(long long value)
{
    // Taking long long lets a sum of two ints reach the clamp before it wraps.
    return static_cast<int>(value > kMaxGdiCoordinate ? kMaxGdiCoordinate
                                                      : (value < -kMaxGdiCoordinate ? -kMaxGdiCoordinate : value));
}

SIZE ClampCorner(const RECT& rc, int width, int height)
{
    // Sides are taken in 64 bits because a rectangle from INT_MIN to INT_MAX would overflow LONG.
    const long long w = static_cast<long long>(rc.right) - rc.left;
    const long long h = static_cast<long long>(rc.bottom) - rc.top;
    const auto fit = [](long long value, long long side) {
        const long long most = side < kMaxCornerSide ? side : kMaxCornerSide;
        // Negative requests and negative sides give 0; e.g. 5000 in a 6000-wide rectangle gives
        // 4096, and 300 in a 200-wide one gives 200.
        return static_cast<LONG>(value < 0 ? 0 : (most < 0 ? 0 : (value > most ? most : value)));
    };
    return SIZE{fit(width, w), fit(height, h)};
}

} // namespace ZvUI
