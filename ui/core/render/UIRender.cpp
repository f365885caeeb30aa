// Render engine: colour model, 32-bit bitmaps, fills, the AlphaBlend stand-in and outlines.

#include "render/UIRender.h"

#include "render/UIDib.h"
#include "utils/UIGeometry.h"

#include <objidl.h>
#include <algorithm>
#include <cstdlib>
#include <gdiplus.h>

namespace ZvUI {

namespace {

using GradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

struct Msimg32 {
    AlphaBlendProc alphaBlend = nullptr;
    GradientFillProc gradientFill = nullptr;
};

// Looked up once per process; the paint manager has loaded msimg32 by then.
const Msimg32& Entries()
{
    // Built once on first call and then shared by every thread. GetModuleHandleW only finds a
    // module that is already in the process and adds no reference to it. When msimg32 is absent,
    // both entries stay null, so GetAlphaBlend hands out FallbackAdapter and FillGradient draws
    // FillBands instead.
    static const Msimg32 entries = [] {
        Msimg32 e;
        if (HMODULE module = ::GetModuleHandleW(L"msimg32.dll")) {
            e.alphaBlend = reinterpret_cast<AlphaBlendProc>(
                reinterpret_cast<void*>(::GetProcAddress(module, "AlphaBlend")));
            e.gradientFill = reinterpret_cast<GradientFillProc>(
                reinterpret_cast<void*>(::GetProcAddress(module, "GradientFill")));
        }
        return e;
    }();
    return entries;
}

// Gives AlphaBlendFallback the exact AlphaBlendProc signature, so GetAlphaBlend returns one
// pointer type either way. The bool result is turned into a BOOL.
BOOL WINAPI FallbackAdapter(HDC hDC, int x, int y, int width, int height, HDC hSrcDC, int srcX, int srcY,
                            int srcWidth, int srcHeight, BLENDFUNCTION blend)
{
    return CUIRender::AlphaBlendFallback(hDC, x, y, width, height, hSrcDC, srcX, srcY, srcWidth, srcHeight, blend)
               ? TRUE
               : FALSE;
}

// Colours are 0xAARRGGBB. For example, 0x80102030 yields alpha 0x80, red 0x10, green 0x20 and blue
// 0x30.
constexpr BYTE Alpha(DWORD c) { return static_cast<BYTE>(c >> 24); }
constexpr BYTE Red(DWORD c) { return static_cast<BYTE>(c >> 16); }
constexpr BYTE Green(DWORD c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE Blue(DWORD c) { return static_cast<BYTE>(c); }

// --- opaque fills of 32-bit DIB sections ---
// GDI+ spends most of a fill on setting itself up for the DC. An opaque solid fill of a 32-bit
// DIB section under the identity mapping goes through a GDI brush instead: a one-pixel 32-bit
// pattern keeps its alpha byte, so the target gets the very pixels GDI+ writes (the colour with
// alpha 255), inside the DC's clip region and in either row order.

struct OnePixelPattern {
    // The pixel follows the header directly: a packed DIB with no colour table, the layout
    // CreateDIBPatternBrushPt reads for a 32-bit BI_RGB pattern.
    BITMAPINFOHEADER header;
    DWORD pixel;
};

// Builds a 1 by 1 bottom-up 32-bit pattern holding the colour as it stands, alpha byte included.
// The caller owns the brush and deletes it with DeleteObject.
HBRUSH CreateOpaqueBrush(DWORD color)
{
    OnePixelPattern pattern = {};
    pattern.header.biSize = sizeof(BITMAPINFOHEADER);
    pattern.header.biWidth = 1;
    pattern.header.biHeight = 1;
    pattern.header.biPlanes = 1;
    pattern.header.biBitCount = 32;
    pattern.header.biCompression = BI_RGB;
    pattern.pixel = color;
    return ::CreateDIBPatternBrushPt(&pattern, DIB_RGB_COLORS);
}

// Not every GDI keeps the pattern's alpha byte: tried once on a scratch bitmap.
bool PatternKeepsAlpha()
{
    // The pixel is zeroed and filled with the probe. GdiFlush makes the batched fill reach the
    // bits before they are read. Only an exact match, alpha byte included, counts. If the DC,
    // bitmap or brush cannot be made, the answer is false and every fill goes to GDI+; the static
    // keeps that answer for the whole process.
    static const bool keeps = [] {
        constexpr DWORD probe = 0xFF102030;
        bool ok = false;
        HDC dc = ::CreateCompatibleDC(nullptr);
        BYTE* bits = nullptr;
        HBITMAP bitmap = dc != nullptr ? CUIRender::CreateARGB32Bitmap(dc, 1, 1, &bits) : nullptr;
        HBRUSH brush = CreateOpaqueBrush(probe);
        if (bitmap != nullptr && bits != nullptr && brush != nullptr) {
            HGDIOBJ old = ::SelectObject(dc, bitmap);
            *reinterpret_cast<DWORD*>(bits) = 0;
            const RECT rc = {0, 0, 1, 1};
            ::FillRect(dc, &rc, brush);
            ::GdiFlush();
            ok = *reinterpret_cast<DWORD*>(bits) == probe;
            ::SelectObject(dc, old);
        }
        if (brush != nullptr)
            ::DeleteObject(brush);
        if (bitmap != nullptr)
            ::DeleteObject(bitmap);
        if (dc != nullptr)
            ::DeleteDC(dc);
        return ok;
    }();
    return keeps;
}

// GetObjectW fills a whole DIBSECTION only for a DIB section, so a device-dependent bitmap fails
// the size test. A section that is not 32-bit or not BI_RGB is also refused before the mapping is
// asked about.
bool IsIdentityMapped32BitDib(HDC hDC)
{
    HGDIOBJ bitmap = ::GetCurrentObject(hDC, OBJ_BITMAP);
    DIBSECTION ds = {};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBits == nullptr ||
        ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biCompression != BI_RGB)
        return false;
    return IsIdentityMapped(hDC);
}

// False leaves the fill to GDI+.
bool FillOpaque(HDC hDC, const RECT* rects, int count, DWORD color)
{
    // All three conditions are required: a colour whose alpha byte is exactly 0xFF, a plain 32-bit
    // section, and a GDI that keeps the pattern's alpha.
    if (Alpha(color) != 0xFF || !IsIdentityMapped32BitDib(hDC) || !PatternKeepsAlpha())
        return false;
    HBRUSH brush = CreateOpaqueBrush(color);
    if (brush == nullptr)
        return false;
    // Empty or inverted rectangles are skipped, yet the result stays true, so the caller does not
    // redraw them with GDI+. A count of 0 likewise returns true with nothing drawn.
    for (int i = 0; i < count; ++i) {
        if (rects[i].right > rects[i].left && rects[i].bottom > rects[i].top)
            ::FillRect(hDC, &rects[i], brush);
    }
    ::DeleteObject(brush);
    return true;
}

// The mask drops the end-cap, join and pen-type bits, leaving only the style number.
bool IsNullPen(int style) { return (style & PS_STYLE_MASK) == PS_NULL; }

// What a pen may cover: across an outline, the rectangle's smaller side (a wider pen fills it
// all); along a line, its larger side. GDI+ is handed no wider pen: one of a million pixels drew
// stray wedges and cost hundreds of milliseconds.
enum class PenUse { Outline, Line };

// Sides are measured in 64 bits with llabs, so inverted or extreme rectangles give no overflow.
// For example, a 100 by 20 rectangle with size 50 gives 20 as an outline and 50 as a line. A
// zero-sized rectangle still allows 1, and a negative size gives 0.
Gdiplus::REAL PenWidth(const RECT& rc, int size, PenUse use)
{
    const long long w = std::llabs(static_cast<long long>(rc.right) - rc.left);
    const long long h = std::llabs(static_cast<long long>(rc.bottom) - rc.top);
    const long long side = use == PenUse::Outline ? std::min(w, h) : std::max(w, h);
    const long long most = std::max<long long>(1, std::min<long long>(side, kMaxGdiCoordinate));
    return static_cast<Gdiplus::REAL>(std::min<long long>(std::max(size, 0), most));
}

// An outline's rectangle with each side that lies more than margin outside the DC's clip box
// moved to just that far outside it: what shows is the same, and GDI+ no longer rasterises the
// whole outline of a 1,000,000-pixel control (it hung on one). Empty when nothing can show.
RECT NearClip(HDC hDC, const RECT& rc, long long margin)
{
    // When the clip box cannot be read, the rectangle is returned untouched.
    RECT box = {};
    if (::GetClipBox(hDC, &box) == ERROR)
        return rc;
    // Clamps one coordinate into [lo, hi].
    const auto cut = [](LONG value, long long lo, long long hi) {
        return static_cast<LONG>(value < lo ? lo : (value > hi ? hi : value));
    };
    // For example, with a clip box of 0,0,800,600 and a margin of 12, a left edge at -1000000
    // becomes -12, while a right edge at 500 stays 500.
    const long long l = box.left - margin;
    const long long t = box.top - margin;
    const long long r = box.right + margin;
    const long long b = box.bottom + margin;
    RECT out = {cut(rc.left, l, r), cut(rc.top, t, b), cut(rc.right, l, r), cut(rc.bottom, t, b)};
    // A rectangle lying wholly beyond the margin on one side has both of those edges cut to the
    // same limit. That leaves it empty, which the callers test for.
    if (out.right <= out.left || out.bottom <= out.top)
        return RECT{0, 0, 0, 0};
    return out;
}

// GDI's PS_DASH to PS_DASHDOTDOT have the numbers of GDI+'s dash styles; the rest draw solid.
void SetDash(Gdiplus::Pen& pen, int style)
{
    const int dash = style & PS_STYLE_MASK;
    if (dash >= PS_DASH && dash <= PS_DASHDOTDOT)
        pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(dash));
}

// Selects an object into a DC for one scope.
class SelectGuard {
public:
    // The previous object is restored on every exit from the scope. The selected bitmap is thus
    // out of the DC before the caller deletes it, since GDI will not delete a bitmap still
    // selected into a DC.
    SelectGuard(HDC hDC, HGDIOBJ object) : m_hDC(hDC), m_old(::SelectObject(hDC, object)) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard() { ::SelectObject(m_hDC, m_old); }

private:
    HDC m_hDC;
    HGDIOBJ m_old;
};

// Alpha is ignored: each band is a solid GDI brush. The steps value picks a power of two for the
// band count: up to 3 gives 2 bands, 4 to 7 give 4, 8 to 15 give 8, 16 to 31 give 16, 32 to 63
// give 32, and 64 or more give 64.
void FillBands(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps)
{
    int shift = 1;
    if (steps >= 64) {
        shift = 6;
    } else if (steps >= 32) {
        shift = 5;
    } else if (steps >= 16) {
        shift = 4;
    } else if (steps > 7) {
        shift = 3;
    } else if (steps > 3) {
        shift = 2;
    }
    const int bands = 1 << shift;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    for (int i = 0; i < bands; ++i) {
        // Band 0 carries the second colour and lies at the bottom or right edge.
        auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>((b * (bands - i) + a * i) >> shift); };
        const COLORREF color = RGB(mix(Red(first), Red(second)), mix(Green(first), Green(second)),
                                   mix(Blue(first), Blue(second)));
        // Edges come from i * size >> shift, so neighbouring bands share an edge with no gap or
        // overlap. For example, a height of 10 in 4 bands gives edges at 0, 2, 5, 7 and 10.
        RECT band = rc;
        if (vertical) {
            band.top = rc.bottom - (((i + 1) * height) >> shift);
            band.bottom = rc.bottom - ((i * height) >> shift);
        } else {
            band.left = rc.right - (((i + 1) * width) >> shift);
            band.right = rc.right - ((i * width) >> shift);
        }
        // A band is empty when the rectangle has fewer pixels across than there are bands.
        if (band.right <= band.left || band.bottom <= band.top) {
            continue;
        }
        HBRUSH brush = ::CreateSolidBrush(color);
        ::FillRect(hDC, &band, brush);
        ::DeleteObject(brush);
    }
}

// The first colour goes at the top or left and the second at the bottom or right. This is the
// reverse of FillBands' band numbering but matches its result.
void FillGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps)
{
    GradientFillProc gradientFill = Entries().gradientFill;
    if (gradientFill == nullptr) {
        FillBands(hDC, rc, first, second, vertical, steps);
        return;
    }
    TRIVERTEX vertices[2] = {};
    vertices[0].x = rc.left;
    vertices[0].y = rc.top;
    // TRIVERTEX channels are 16-bit, so each byte moves into the high byte: 0xAB becomes 0xAB00.
    vertices[0].Red = static_cast<COLOR16>(Red(first) << 8);
    vertices[0].Green = static_cast<COLOR16>(Green(first) << 8);
    vertices[0].Blue = static_cast<COLOR16>(Blue(first) << 8);
    vertices[0].Alpha = 0xFF00;
    vertices[1].x = rc.right;
    vertices[1].y = rc.bottom;
    vertices[1].Red = static_cast<COLOR16>(Red(second) << 8);
    vertices[1].Green = static_cast<COLOR16>(Green(second) << 8);
    vertices[1].Blue = static_cast<COLOR16>(Blue(second) << 8);
    vertices[1].Alpha = 0xFF00;
    // Vertex 0 is the upper-left corner and vertex 1 the lower-right.
    GRADIENT_RECT mesh = {0, 1};
    gradientFill(hDC, vertices, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// x is a channel's hue position as a fraction of the circle, expected in [0, 1]. The channel rises
// from p to q over the first sixth, holds q until one half, falls back to p by two thirds, and
// stays p after that.
float HueValue(float p, float q, float x)
{
    if (6.0f * x < 1.0f) {
        return p + (q - p) * 6.0f * x;
    }
    if (2.0f * x < 1.0f) {
        return q;
    }
    if (3.0f * x < 2.0f) {
        return p + (q - p) * (0.6666667f - x) * 6.0f;
    }
    return p;
}

// Truncates rather than rounds, so 0.5 becomes 127. Values outside [0, 1] clamp to 0 and 255.
BYTE ToByte(float value)
{
    const float scaled = value * 255.0f;
    if (scaled <= 0.0f) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<BYTE>(scaled);
}

} // namespace

// --- bitmaps ---

HBITMAP CUIRender::CreateARGB32Bitmap(HDC hDC, int width, int height, BYTE** bits)
{
    BITMAPINFO bmi = Argb32Header(width, height);
    // The height's sign, which sets the row order, passes through to the header. The size uses its
    // magnitude: 10 by -5 gives 200 bytes.
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height < 0 ? -height : height) * 4;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // The bits pointer is written even when creation fails, and is then null.
    if (bits != nullptr) {
        *bits = static_cast<BYTE*>(pixels);
    }
    return bitmap;
}

AlphaBlendProc CUIRender::GetAlphaBlend()
{
    AlphaBlendProc alphaBlend = Entries().alphaBlend;
    // Never null: without msimg32's entry, the software blend is used.
    return alphaBlend != nullptr ? alphaBlend : &FallbackAdapter;
}

// Works on copies: the source is stretched into a width by height section, the destination area is
// copied into another, the two are mixed per pixel, and the result is blitted back. Non-positive
// sizes, or any DC or section that cannot be made, return false with nothing drawn.
bool CUIRender::AlphaBlendFallback(HDC hDC, int x, int y, int width, int height, HDC hSrcDC, int srcX, int srcY,
                                   int srcWidth, int srcHeight, BLENDFUNCTION blend)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    HDC srcCopyDC = ::CreateCompatibleDC(hDC);
    if (srcCopyDC == nullptr) {
        return false;
    }
    HDC dstCopyDC = ::CreateCompatibleDC(hDC);
    BITMAPINFO bmi = Argb32Header(width, height);
    void* srcBits = nullptr;
    void* dstBits = nullptr;
    HBITMAP srcBitmap = ::CreateDIBSection(hSrcDC, &bmi, DIB_RGB_COLORS, &srcBits, nullptr, 0);
    HBITMAP dstBitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &dstBits, nullptr, 0);
    bool drawn = false;
    if (dstCopyDC != nullptr && srcBitmap != nullptr && dstBitmap != nullptr) {
        SelectGuard srcSelect(srcCopyDC, srcBitmap);
        SelectGuard dstSelect(dstCopyDC, dstBitmap);
        ::StretchBlt(srcCopyDC, 0, 0, width, height, hSrcDC, srcX, srcY, srcWidth, srcHeight, SRCCOPY);
        ::BitBlt(dstCopyDC, 0, 0, width, height, hDC, x, y, SRCCOPY);
        ::GdiFlush();

        // The source counts as straight alpha whatever the blend function's format says.
        auto* src = static_cast<const DWORD*>(srcBits);
        auto* dst = static_cast<DWORD*>(dstBits);
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i) {
            // For example, a source alpha of 128 at a constant of 255 gives f = 128 / 255 ≈ 0.502,
            // so each channel is about half source and half destination.
            double f = static_cast<double>(Alpha(src[i])) * blend.SourceConstantAlpha / 255.0 / 255.0;
            if (f < 0.0) {
                f = 0.0;
            }
            // MixColors returns RGB only, so every pixel written here carries an alpha byte of 0.
            dst[i] = MixColors(src[i], f, dst[i], 1.0 - f);
        }
        ::BitBlt(hDC, x, y, width, height, dstCopyDC, 0, 0, SRCCOPY);
        drawn = true;
    }
    if (srcBitmap != nullptr) {
        ::DeleteObject(srcBitmap);
    }
    if (dstBitmap != nullptr) {
        ::DeleteObject(dstBitmap);
    }
    if (dstCopyDC != nullptr) {
        ::DeleteDC(dstCopyDC);
    }
    ::DeleteDC(srcCopyDC);
    return drawn;
}

// --- fills and shapes ---

void CUIRender::DrawColor(HDC hDC, const RECT& rc, DWORD color)
{
    // An alpha byte of 0 is fully transparent and draws nothing. 0x00FF0000 is skipped, while
    // 0x01000000 is drawn.
    if (color <= 0x00FFFFFF) {
        return;
    }
    if (FillOpaque(hDC, &rc, 1, color))
        return;
    // GDI+ blends the colour over the target at the colour's own alpha; Gdiplus::ARGB has the same
    // byte layout.
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)));
    graphics.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
}

void CUIRender::DrawGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps)
{
    // Only the average alpha is used, so opacity does not vary along the gradient. Alphas of 0xFF
    // and 0x80 give (255 + 128) / 2 = 191.
    const BYTE alpha = static_cast<BYTE>((Alpha(first) + Alpha(second)) / 2);
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        FillGradient(hDC, rc, first, second, vertical, steps);
        return;
    }
    // Translucent: paint opaque into a bitmap, then blend it at constant alpha.
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // A 32-bit section rather than a compatible bitmap: GDI's band fills leave alpha 0, which the
    // blend would read as fully transparent, so the pixels are made opaque before blending.
    HDC memDC = ::CreateCompatibleDC(hDC);
    DWORD* pixels = nullptr;
    HBITMAP bitmap = CreateARGB32Bitmap(hDC, width, height, reinterpret_cast<BYTE**>(&pixels));
    if (memDC != nullptr && bitmap != nullptr && pixels != nullptr) {
        {
            // The inner scope lets SelectGuard take the bitmap back out of memDC before
            // DeleteObject below.
            SelectGuard select(memDC, bitmap);
            const RECT target = {0, 0, width, height};
            FillGradient(memDC, target, first, second, vertical, steps);
            ::GdiFlush();
            const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
            for (size_t i = 0; i < count; ++i) {
                pixels[i] |= 0xFF000000;
            }
            // With every pixel at 255 and AC_SRC_ALPHA set, the constant alone sets the opacity:
            // 191 draws the gradient at 75 %.
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
            GetAlphaBlend()(hDC, rc.left, rc.top, width, height, memDC, 0, 0, width, height, blend);
        }
    }
    if (bitmap != nullptr) {
        ::DeleteObject(bitmap);
    }
    if (memDC != nullptr) {
        ::DeleteDC(memDC);
    }
}

// rc holds two endpoints, (left, top) to (right, bottom), not a box. The pen is at most as wide as
// the longer span.
void CUIRender::DrawLine(HDC hDC, const RECT& rc, int size, DWORD color, int style)
{
    if (IsNullPen(style))
        return;
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), PenWidth(rc, size, PenUse::Line));
    pen.SetAlignment(Gdiplus::PenAlignmentInset);
    SetDash(pen, style);
    graphics.DrawLine(&pen, static_cast<INT>(rc.left), static_cast<INT>(rc.top), static_cast<INT>(rc.right),
                      static_cast<INT>(rc.bottom));
}

void CUIRender::DrawRect(HDC hDC, const RECT& rc, int size, DWORD color, int style)
{
    if (IsNullPen(style))
        return;
    // A solid outline drawn with an inset pen is the item's outermost rows and columns, size deep.
    if (size >= 1 && (style & PS_STYLE_MASK) == PS_SOLID && rc.right - rc.left >= 2 * size &&
        rc.bottom - rc.top >= 2 * size) {
        const RECT sides[] = {{rc.left, rc.top, rc.right, rc.top + size},
                              {rc.left, rc.bottom - size, rc.right, rc.bottom},
                              {rc.left, rc.top + size, rc.left + size, rc.bottom - size},
                              {rc.right - size, rc.top + size, rc.right, rc.bottom - size}};
        // FillOpaque declines for translucent colours or any other target, and then GDI+ draws
        // below.
        if (FillOpaque(hDC, sides, 4, color))
            return;
    }
    const Gdiplus::REAL width = PenWidth(rc, size, PenUse::Outline);
    // The margin is one pen width and two pixels, so a moved edge and its pen stay outside what
    // shows.
    const RECT shown = NearClip(hDC, rc, static_cast<long long>(width) + 2);
    if (shown.right <= shown.left)
        return;
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), width);
    pen.SetAlignment(Gdiplus::PenAlignmentInset);
    SetDash(pen, style);
    // GDI+ spans x to x + width inclusive, so the minus 1 keeps the outline on columns left to
    // right - 1, matching RECT's exclusive right and bottom.
    graphics.DrawRectangle(&pen, static_cast<INT>(shown.left), static_cast<INT>(shown.top),
                           static_cast<INT>(shown.right - shown.left - 1),
                           static_cast<INT>(shown.bottom - shown.top - 1));
}

// cornerHeight is ignored: ClampCorner is given cornerWidth for both.
void CUIRender::DrawRoundRect(HDC hDC, const RECT& rc, int size, int cornerWidth, int /*cornerHeight*/, DWORD color,
                              int style)
{
    if (IsNullPen(style) || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    // Wine's GDI+ overflowed its stack on arcs of a 1,000,000 radius: a corner is at most as
    // wide and as tall as the rectangle, which draws the same outline.
    const SIZE corner = ClampCorner(rc, cornerWidth, cornerWidth);
    // Integer division rounds an odd extent down: a corner of 9 by 9 gives r = 4 and d = 8.
    const Gdiplus::REAL r = static_cast<Gdiplus::REAL>(std::min(corner.cx, corner.cy) / 2);
    const Gdiplus::REAL d = 2 * r;
    const Gdiplus::REAL width = PenWidth(rc, size, PenUse::Outline);
    // The margin also covers a corner's diameter, so arcs beside a moved edge stay out of view.
    const RECT shown = NearClip(hDC, rc, static_cast<long long>(d + width) + 2);
    if (shown.right <= shown.left)
        return;
    const Gdiplus::REAL x = static_cast<Gdiplus::REAL>(shown.left);
    const Gdiplus::REAL y = static_cast<Gdiplus::REAL>(shown.top);
    const Gdiplus::REAL w = static_cast<Gdiplus::REAL>(shown.right - shown.left - 1);
    const Gdiplus::REAL h = static_cast<Gdiplus::REAL>(shown.bottom - shown.top - 1);

    Gdiplus::Graphics graphics(hDC);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // The path runs clockwise from the top edge. Angles are degrees from the x axis in y-down
    // space: 270 starts the top-right arc, 0 the bottom-right, 90 the bottom-left and 180 the
    // top-left.
    Gdiplus::GraphicsPath path;
    path.AddLine(x + r, y, x + w - r, y);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddLine(x + w, y + r, x + w, y + h - r);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddLine(x + w - r, y + h, x + r, y + h);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.AddLine(x, y + h - r, x, y + r);
    path.AddArc(x, y, d, d, 180, 90);
    path.CloseFigure();
    // No alignment is set, so this pen keeps GDI+'s centred default and straddles the path, unlike
    // DrawRect's inset pen.
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), width);
    SetDash(pen, style);
    graphics.DrawPath(&pen, &path);
}

// Draws with the caller's Graphics. size passes through PenWidth's limits unclamped. UIPenStyle's
// numbers are cast straight to GDI+ enums, and two dash lengths are read.
void CUIRender::DrawDashedRect(Gdiplus::Graphics& graphics, const RECT& rc, int size, DWORD color,
                               const UIPenStyle& style)
{
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), static_cast<Gdiplus::REAL>(size));
    pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(style.dashStyle));
    pen.SetDashPattern(style.dashLengths, 2);
    pen.SetDashOffset(style.dashOffset);
    pen.SetDashCap(static_cast<Gdiplus::DashCap>(style.dashCap));
    pen.SetStartCap(static_cast<Gdiplus::LineCap>(style.startCap));
    pen.SetEndCap(static_cast<Gdiplus::LineCap>(style.endCap));
    pen.SetAlignment(Gdiplus::PenAlignmentInset);
    graphics.DrawRectangle(&pen, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left - 1), static_cast<INT>(rc.bottom - rc.top - 1));
}

// --- colours ---

DWORD CUIRender::AdjustColor(DWORD color, short h, short s, short l)
{
    // 180, 100 and 100 are the neutral settings: h is a hue offset from 180 degrees, while s and l
    // are percentages. For example, h = 210 turns the hue by 30 degrees.
    if (h == 180 && s == 100 && l == 100) {
        return color;
    }
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
    ColorToHsl(color, hue, saturation, lightness);
    hue += static_cast<float>(h - 180);
    // A hue above 360 is not reduced here. HslToColor's per-channel points bring it back by one
    // step of one.
    if (hue <= 0.0f) {
        hue += 360.0f;
    }
    // The scaled values are not clamped; ToByte clamps the final channels, so l = 200 pushes light
    // colours to white.
    saturation = saturation * static_cast<float>(s) / 100.0f;
    lightness = lightness * static_cast<float>(l) / 100.0f;
    HslToColor(color, hue, saturation, lightness);
    return color;
}

// Adds 1 only when red, green and blue are all 0, keeping alpha: 0xFF000000 becomes 0xFF000001.
// The colour is both changed in place and returned.
DWORD CUIRender::AvoidPureBlack(DWORD& color)
{
    if ((color & 0x00FFFFFF) == 0) {
        color += 1;
    }
    return color;
}

// Results are h in [0, 360) and s and l in [0, 1]. A grey gives h = s = 0.
void CUIRender::ColorToHsl(DWORD color, float& h, float& s, float& l)
{
    const float r = static_cast<float>(Red(color)) / 255.0f;
    const float g = static_cast<float>(Green(color)) / 255.0f;
    const float b = static_cast<float>(Blue(color)) / 255.0f;
    const float maxValue = std::max(r, std::max(g, b));
    const float minValue = std::min(r, std::min(g, b));
    l = (maxValue + minValue) / 2.0f;
    if (maxValue == minValue) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    const float delta = maxValue - minValue;
    float sector = 0.0f;
    // For pure red, green equals the minimum, so sector = 5 - (0 - 1) / 1 = 6, which wraps to 0
    // for a hue of 0. For pure green, red is the minimum, so sector = 3 - 1 = 2 and the hue is
    // 120.
    if (r == minValue) {
        sector = 3.0f - (g - b) / delta;
    } else if (g != minValue) {
        sector = 1.0f - (r - g) / delta;
    } else {
        sector = 5.0f - (b - r) / delta;
    }
    if (sector >= 6.0f) {
        sector -= 6.0f;
    }
    h = 60.0f * sector;
    s = 2.0f * l <= 1.0f ? delta / (maxValue + minValue) : delta / (2.0f - maxValue - minValue);
}

void CUIRender::HslToColor(DWORD& color, float h, float s, float l)
{
    // With s = 0, q and p both equal l, so every channel comes out as l.
    const float q = 2.0f * l < 1.0f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    const float t = h / 360.0f;
    // Red reads a third of the circle ahead of the hue and blue a third behind it. One step of one
    // brings each point back into [0, 1].
    float points[3] = {t + 0.33333334f, t, t - 0.33333334f};
    for (float& x : points) {
        if (x < 0.0f) {
            x += 1.0f;
        } else if (x > 1.0f) {
            x -= 1.0f;
        }
    }
    const DWORD red = ToByte(HueValue(p, q, points[0]));
    const DWORD green = ToByte(HueValue(p, q, points[1]));
    const DWORD blue = ToByte(HueValue(p, q, points[2]));
    // The alpha byte of the incoming colour is kept; only RGB is replaced.
    color = (color & 0xFF000000) | (red << 16) | (green << 8) | blue;
}

// Each channel is ca * fa + cb * fb, truncated. For example, reds of 200 and 100 at 0.5 each give
// 150. The alpha byte of the result is always 0.
DWORD CUIRender::MixColors(DWORD a, double fa, DWORD b, double fb)
{
    auto mix = [&](BYTE ca, BYTE cb) {
        return static_cast<DWORD>(static_cast<BYTE>(static_cast<int>(ca * fa + cb * fb)));
    };
    return (mix(Red(a), Red(b)) << 16) | (mix(Green(a), Green(b)) << 8) | mix(Blue(a), Blue(b));
}

} // namespace ZvUI
