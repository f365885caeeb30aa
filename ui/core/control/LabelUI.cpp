// Label: text attributes, painting through the render engine and the size estimate.
#include "control/LabelUI.h"

#include <cwchar>

#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "manager/UIResources.h"
#include "render/UIRender.h"
#include "utils/UIAttributeValues.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using attr::Is;
using attr::ParseColor;
using attr::IsTrue;
using attr::ParseRect;

namespace {

// The window's DC, or the screen's before a window is attached (the same fonts measure alike).
class MeasureDC {
public:
    // Borrows a non-null window DC without owning it; with null it fetches the screen DC and marks
    // it, so the destructor releases only a DC fetched here.
    explicit MeasureDC(HDC window) : m_hDC(window)
    {
        if (m_hDC == nullptr) {
            m_hDC = ::GetDC(nullptr);
            m_screen = true;
        }
    }
    // Copying is deleted so a fetched screen DC is released once.
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    ~MeasureDC()
    {
        if (m_screen)
            ::ReleaseDC(nullptr, m_hDC);
    }
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC;
    bool m_screen = false;
};

} // namespace

CLabelUI::CLabelUI() = default;

CLabelUI::~CLabelUI() = default;

LPCWSTR CLabelUI::GetClass() const
{
    return L"LabelUI";
}

LPVOID CLabelUI::GetInterface(LPCWSTR name)
{
    if (name != nullptr && _wcsicmp(name, L"Label") == 0)
        return static_cast<CLabelUI*>(this);
    return CControlUI::GetInterface(name);
}

UINT CLabelUI::GetControlFlags() const
{
    // A disabled label returns no flags, so it only asks for ControlFlagSetCursor while enabled.
    return IsEnabled() ? ControlFlagSetCursor : 0;
}

void CLabelUI::SetText(LPCWSTR text)
{
    CControlUI::SetText(text);
    TextChanged();
}

void CLabelUI::SetResourceText(bool resource)
{
    // Returning on no change keeps the cached size and the parent's layout.
    if (IsResourceText() == resource)
        return;
    // The id and the text it stands for measure apart.
    CControlUI::SetResourceText(resource);
    TextChanged();
}

void CLabelUI::TextChanged()
{
    // The cached size is dropped every time, but the parent is laid out again only when an axis is
    // sized from the text.
    m_textSize.Forget();
    if (m_bAutoCalcWidth || m_bAutoCalcHeight)
        NeedParentUpdate();
}

void CLabelUI::MeasureChanged()
{
    // The single-line height follows the font and the padding even where nothing is measured.
    m_textSize.Forget();
    NeedParentUpdate();
}

void CLabelUI::DoEvent(UIControlEvent& event)
{
    // Focus events only track the flag and never reach the base handling.
    if (event.type == EventSetFocus) {
        m_bFocused = true;
        return;
    }
    if (event.type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    CControlUI::DoEvent(event);
}

// --- accessors ---

bool CLabelUI::GetAutoCalcWidth() const
{
    return m_bAutoCalcWidth;
}

void CLabelUI::SetAutoCalcWidth(bool autoCalc)
{
    // Only the flag is set: the size follows at the next layout of the parent.
    m_bAutoCalcWidth = autoCalc;
}

bool CLabelUI::GetAutoCalcHeight() const
{
    return m_bAutoCalcHeight;
}

void CLabelUI::SetAutoCalcHeight(bool autoCalc)
{
    m_bAutoCalcHeight = autoCalc;
}

void CLabelUI::SetTextColor(DWORD color)
{
    m_dwTextColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color)
{
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetFont(int index)
{
    // Repaints on every call but measures and lays out again only when the index differs.
    const bool changed = m_iFont != index;
    m_iFont = index;
    Invalidate();
    if (changed)
        MeasureChanged();
}

void CLabelUI::SetTextStyle(UINT style)
{
    const bool changed = m_uTextStyle != style;
    m_uTextStyle = style;
    Invalidate();
    if (changed)
        MeasureChanged();
}

RECT CLabelUI::GetTextPadding() const
{
    return ScaleRectValue(m_rcTextPadding);
}

void CLabelUI::SetTextPadding(int left, int top, int right, int bottom)
{
    const RECT padding = {left, top, right, bottom};
    // Compares the stored 96-dpi values, not the scaled ones.
    const bool changed = !::EqualRect(&padding, &m_rcTextPadding);
    m_rcTextPadding = padding;
    Invalidate();
    if (changed)
        MeasureChanged();
}

void CLabelUI::SetShowHtml(bool showHtml)
{
    if (m_bShowHtml == showHtml)
        return;
    m_bShowHtml = showHtml;
    Invalidate();
    MeasureChanged();
}

// --- attributes ---

void CLabelUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    // The align, valign and flag branches edit m_uTextStyle directly, so this snapshot lets one
    // MeasureChanged run at the end for any of them.
    const UINT styleBefore = m_uTextStyle;
    if (Is(name, L"align")) {
        // Substring tests run in order and a later match wins: "left right" ends with DT_RIGHT.
        // "left" only clears the other bits, as DT_LEFT is 0.
        if (wcsstr(value, L"left") != nullptr)
            m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (wcsstr(value, L"center") != nullptr) {
            m_uTextStyle &= ~DT_RIGHT;
            m_uTextStyle |= DT_CENTER;
        }
        if (wcsstr(value, L"right") != nullptr) {
            m_uTextStyle &= ~DT_CENTER;
            m_uTextStyle |= DT_RIGHT;
        }
    } else if (Is(name, L"valign")) {
        // Each vertical choice forces a single line and drops word breaking. "vcenter" contains
        // neither "top" nor "bottom", so only its own branch runs.
        if (wcsstr(value, L"top") != nullptr) {
            m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM | DT_WORDBREAK);
            m_uTextStyle |= DT_TOP | DT_SINGLELINE;
        }
        if (wcsstr(value, L"vcenter") != nullptr) {
            m_uTextStyle &= ~(DT_BOTTOM | DT_WORDBREAK);
            m_uTextStyle |= DT_VCENTER | DT_SINGLELINE;
        }
        if (wcsstr(value, L"bottom") != nullptr) {
            m_uTextStyle &= ~(DT_VCENTER | DT_WORDBREAK);
            m_uTextStyle |= DT_BOTTOM | DT_SINGLELINE;
        }
    } else if (Is(name, L"endellipsis")) {
        if (IsTrue(value))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (Is(name, L"wordbreak")) {
        // Turning word break on clears DT_SINGLELINE, which moves EstimateSize to its wrapping
        // branch.
        if (IsTrue(value)) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK | DT_EDITCONTROL;
        } else {
            m_uTextStyle &= ~(DT_WORDBREAK | DT_EDITCONTROL);
            m_uTextStyle |= DT_SINGLELINE;
        }
    } else if (Is(name, L"noprefix")) {
        if (IsTrue(value))
            m_uTextStyle |= DT_NOPREFIX;
        else
            m_uTextStyle &= ~DT_NOPREFIX;
    } else if (Is(name, L"font")) {
        // A non-numeric value gives 0, the first font, not the default -1.
        SetFont(_wtoi(value));
    } else if (Is(name, L"textcolor")) {
        SetTextColor(ParseColor(value));
    } else if (Is(name, L"disabledtextcolor")) {
        SetDisabledTextColor(ParseColor(value));
    } else if (Is(name, L"textpadding")) {
        const RECT rc = ParseRect(value);
        SetTextPadding(rc.left, rc.top, rc.right, rc.bottom);
    } else if (Is(name, L"showhtml")) {
        SetShowHtml(IsTrue(value));
    } else if (Is(name, L"autocalcwidth")) {
        SetAutoCalcWidth(IsTrue(value));
    } else if (Is(name, L"autocalcheight")) {
        SetAutoCalcHeight(IsTrue(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
    if (m_uTextStyle != styleBefore)
        MeasureChanged();
}

// --- size ---

RECT CLabelUI::MeasureIn(RECT rc, LPCWSTR text, UINT style)
{
    // Measures without painting: the renderer gets a copy of rc and DT_CALCRECT, and the extent it
    // writes back into that copy is returned. It reads m_pManager unchecked, so it must only run
    // once a manager is attached; EstimateSize checks this before it reaches MeasuredSize.
    MeasureDC dc(m_pManager->GetWindowDC());
    if (m_bShowHtml) {
        int none = 0;
        CUIRender::DrawHtmlText(dc.Get(), m_pManager, rc, text, 0, nullptr, nullptr, none, m_iFont,
                                style | DT_CALCRECT);
    } else {
        CUIRender::DrawText(dc.Get(), m_pManager, rc, text, 0, m_iFont, style | DT_CALCRECT);
    }
    return rc;
}

SIZE CLabelUI::MeasuredSize(const RECT& room, UINT style)
{
    // A hit on the key built from manager, font, style, markup and room returns without getting a
    // DC.
    const CTextSizeCache::Key key = CTextSizeCache::KeyOf(*m_pManager, m_iFont, style, m_bShowHtml, room);
    SIZE size = {0, 0};
    if (m_textSize.Find(key, size))
        return size;
    const RECT rc = MeasureIn(room, GetText(), style);
    size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    // Only the stored copy of the key goes through TakeGeneration; the lookup used the key as
    // built.
    CTextSizeCache::Key measured = key;
    CTextSizeCache::TakeGeneration(*m_pManager, measured);
    m_textSize.Keep(measured, size);
    return size;
}

SIZE CLabelUI::EstimateSize(SIZE available)
{
    // Counted before the early returns, so every call is tallied.
    work_count::Add(work_count::kMeasured);
    if (m_pManager == nullptr)
        return SIZE{0, 0};
    // With both sides fixed, nothing is measured.
    if (m_cxyFixed.cx >= 1 && m_cxyFixed.cy >= 1)
        return GetFixedSize();
    // The text is measured only along an axis sized from it.
    SIZE size = GetFixedSize();
    const RECT padding = GetTextPadding();
    if ((m_uTextStyle & DT_SINGLELINE) != 0) {
        // Height comes from the font, not the text: a 16-pixel font with 2-pixel padding at 96 dpi
        // gives 16 + 8 + 2 + 2 = 28.
        if (size.cy == 0)
            size.cy = m_pManager->GetFontInfo(m_iFont)->metrics.tmHeight + ScaleValue(8) + padding.top + padding.bottom;
        if (size.cx == 0 && m_bAutoCalcWidth) {
            // Horizontal alignment is stripped so the text's extent is measured from 0 in a
            // 9999-wide room. Padding is scaled as in GetTextPadding: 50 pixels of text with 4 + 4
            // padding at 150% gives 50 + 12 = 62.
            const SIZE text = MeasuredSize(RECT{0, 0, 9999, size.cy}, m_uTextStyle & ~(DT_CENTER | DT_RIGHT));
            size.cx = text.cx + m_pManager->GetDpiHelper()->Scale(m_rcTextPadding.left + m_rcTextPadding.right);
        }
    } else if (size.cy == 0 && m_bAutoCalcHeight) {
        // Without a fixed width the text wraps at the width on offer.
        const int width = size.cx > 0 ? size.cx : available.cx;
        const SIZE text = MeasuredSize(RECT{padding.left, 0, width - padding.right, 9999}, m_uTextStyle);
        // Only the height is derived here; the width stays fixed, or 0 for the parent to decide.
        size.cy = text.cy + padding.top + padding.bottom;
    }
    return size;
}

// --- painting ---

void CLabelUI::TakeDefaultColors()
{
    if (m_pManager == nullptr)
        return;
    // These defaults are written into the members, so later changes to the manager's colours do
    // not reach this label.
    if (m_dwTextColor == 0)
        m_dwTextColor = m_pManager->GetTextColor();
    if (m_dwDisabledTextColor == 0)
        m_dwDisabledTextColor = m_pManager->GetDisabledColor();
}

RECT CLabelUI::GetTextRect() const
{
    // This is in device pixels, because m_rcItem and the padding from GetTextPadding are both
    // scaled.
    RECT rc = m_rcItem;
    const RECT padding = GetTextPadding();
    rc.left += padding.left;
    rc.top += padding.top;
    rc.right -= padding.right;
    rc.bottom -= padding.bottom;
    return rc;
}

void CLabelUI::DrawTextIn(HDC hDC, const CUIString& text, DWORD color, int font)
{
    RECT rc = GetTextRect();
    if (m_bShowHtml) {
        int none = 0;
        // The markup renderer is handed no link rectangles and a zero count, so links are not
        // collected.
        CUIRender::DrawHtmlText(hDC, m_pManager, rc, text, color, nullptr, nullptr, none, font, m_uTextStyle);
    } else {
        CUIRender::DrawText(hDC, m_pManager, rc, text, color, font, m_uTextStyle);
    }
}

void CLabelUI::PaintText(HDC hDC)
{
    if (m_pManager == nullptr)
        return;
    // Defaults are taken even when the text is empty and nothing is drawn.
    TakeDefaultColors();
    const CUIString text = GetText();
    if (text.IsEmpty())
        return;
    // The disabled colour applies whenever IsEnabled is false, and the label's own font is used.
    DrawTextIn(hDC, text, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor, m_iFont);
}

} // namespace ZvUI
