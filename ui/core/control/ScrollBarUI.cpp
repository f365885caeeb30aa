// Scroll bar: part geometry, press/hold/drag handling on the repeat timer, and per-part painting.
#include "control/ScrollBarUI.h"

#include <cwchar>
#include <cstdlib>

#include "control/ButtonUI.h"
#include "layout/ContainerUI.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"
#include "utils/UIAttributeValues.h"

namespace ZvUI {

using attr::Is;
using attr::IsTrue;

namespace {

// Milliseconds between ScrollRepeatTimer ticks. The same tick repeats held buttons and the rail,
// and also applies a dragged thumb's offset, so a drag moves the position at most once per tick.
constexpr UINT kRepeatElapse = 50;
// Ticks a held button or rail waits before it repeats (about 300 ms).
constexpr int kRepeatDelayTicks = 5;
// Colour of the 2-pixel outline PaintOutlinedPart draws around a button or thumb that has no image
// to show.
constexpr DWORD kOutlineColor = 0xFF85E4FF;

// Local names for the button state bits; each part keeps its own bitmask of these in
// m_uButton1State, m_uButton2State or m_uThumbState.
constexpr UINT kDisabled = ButtonStateDisabled;
constexpr UINT kHot = ButtonStateHot;
constexpr UINT kPushed = ButtonStatePushed;
constexpr UINT kCaptured = ButtonStateCaptured;

// SetPos marks a bar too short for a thumb by setting m_rcThumb to all zeros; PaintThumb and
// PaintRail test for that and draw nothing.
bool IsZero(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

// Ties one attribute name to a slot m_images[part][state], so SetAttribute needs no branch per
// image.
struct ImageAttribute {
    LPCWSTR name;
    CScrollBarUI::Part part;
    CScrollBarUI::ImageState state;
};

// Five parts by four states gives 20 entries; SetAttribute scans them in order and stops at the
// first name that matches.
constexpr ImageAttribute kImageAttributes[] = {
    {L"button1normalimage", CScrollBarUI::PartButton1, CScrollBarUI::ImageNormal},
    {L"button1hotimage", CScrollBarUI::PartButton1, CScrollBarUI::ImageHot},
    {L"button1pushedimage", CScrollBarUI::PartButton1, CScrollBarUI::ImagePushed},
    {L"button1disabledimage", CScrollBarUI::PartButton1, CScrollBarUI::ImageDisabled},
    {L"button2normalimage", CScrollBarUI::PartButton2, CScrollBarUI::ImageNormal},
    {L"button2hotimage", CScrollBarUI::PartButton2, CScrollBarUI::ImageHot},
    {L"button2pushedimage", CScrollBarUI::PartButton2, CScrollBarUI::ImagePushed},
    {L"button2disabledimage", CScrollBarUI::PartButton2, CScrollBarUI::ImageDisabled},
    {L"thumbnormalimage", CScrollBarUI::PartThumb, CScrollBarUI::ImageNormal},
    {L"thumbhotimage", CScrollBarUI::PartThumb, CScrollBarUI::ImageHot},
    {L"thumbpushedimage", CScrollBarUI::PartThumb, CScrollBarUI::ImagePushed},
    {L"thumbdisabledimage", CScrollBarUI::PartThumb, CScrollBarUI::ImageDisabled},
    {L"railnormalimage", CScrollBarUI::PartRail, CScrollBarUI::ImageNormal},
    {L"railhotimage", CScrollBarUI::PartRail, CScrollBarUI::ImageHot},
    {L"railpushedimage", CScrollBarUI::PartRail, CScrollBarUI::ImagePushed},
    {L"raildisabledimage", CScrollBarUI::PartRail, CScrollBarUI::ImageDisabled},
    {L"bknormalimage", CScrollBarUI::PartBk, CScrollBarUI::ImageNormal},
    {L"bkhotimage", CScrollBarUI::PartBk, CScrollBarUI::ImageHot},
    {L"bkpushedimage", CScrollBarUI::PartBk, CScrollBarUI::ImagePushed},
    {L"bkdisabledimage", CScrollBarUI::PartBk, CScrollBarUI::ImageDisabled},
};

// The state image a part shows: disabled, else pushed, else hot; -1 for none.
int StateImage(UINT state)
{
    // Disabled wins over pushed, and pushed over hot: a state of kPushed | kHot picks ImagePushed.
    // The -1 makes DrawStateImage go straight to the normal image.
    if ((state & kDisabled) != 0)
        return CScrollBarUI::ImageDisabled;
    if ((state & kPushed) != 0)
        return CScrollBarUI::ImagePushed;
    if ((state & kHot) != 0)
        return CScrollBarUI::ImageHot;
    return -1;
}

// Each part's disabled bit follows the control's enabled state at paint time.
void SyncDisabled(UINT& state, bool enabled)
{
    if (enabled)
        state &= ~kDisabled;
    else
        state |= kDisabled;
}

} // namespace

// A new bar is vertical and 16 units thick; SetPos scales this stored thickness by the DPI before
// it uses it.
CScrollBarUI::CScrollBarUI()
{
    m_cxyFixed.cx = 16;
}

CScrollBarUI::~CScrollBarUI() = default;

LPCWSTR CScrollBarUI::GetClass() const
{
    return L"ScrollBarUI";
}

// The services interface is returned through a cast to its own base, so the caller gets that
// subobject's address rather than the control's.
LPVOID CScrollBarUI::GetInterface(LPCWSTR name)
{
    if (Is(name, kScrollBarInterface))
        return this;
    if (Is(name, kScrollBarServicesInterface))
        return static_cast<IScrollBarServicesUI*>(this);
    return CControlUI::GetInterface(name);
}

// --- state ---

void CScrollBarUI::SetHorizontal(bool horizontal)
{
    // On a change of orientation the default thickness moves to the new axis only when that axis
    // has none, so a thickness set for it before is kept. The owner is asked to update when there
    // is one, else the parent.
    if (m_bHorizontal == horizontal)
        return;
    m_bHorizontal = horizontal;
    if (horizontal) {
        if (m_cxyFixed.cy == 0) {
            m_cxyFixed.cy = 16;
            m_cxyFixed.cx = 0;
        }
    } else if (m_cxyFixed.cx == 0) {
        m_cxyFixed.cx = 16;
        m_cxyFixed.cy = 0;
    }
    if (m_pOwner != nullptr)
        m_pOwner->NeedUpdate();
    else
        NeedParentUpdate();
}

// A negative range is stored as 0, and the position is pulled down into the new range so 0 <=
// position <= range keeps holding. Replace then places the thumb again.
void CScrollBarUI::SetScrollRange(int range)
{
    if (m_nRange == range)
        return;
    m_nRange = range < 0 ? 0 : range;
    if (m_nScrollPos > m_nRange)
        m_nScrollPos = m_nRange;
    Replace();
}

// Clamps to 0..range before storing: with range 100, a pos of 150 is stored as 100 and -3 as 0.
void CScrollBarUI::SetScrollPos(int pos)
{
    if (m_nScrollPos == pos)
        return;
    if (pos < 0)
        pos = 0;
    m_nScrollPos = pos > m_nRange ? m_nRange : pos;
    Replace();
}

void CScrollBarUI::SetShowButton1(bool show)
{
    m_bShowButton1 = show;
    Replace();
}

void CScrollBarUI::SetShowButton2(bool show)
{
    m_bShowButton2 = show;
    Replace();
}

void CScrollBarUI::SetImage(Part part, ImageState state, LPCWSTR descriptor)
{
    // A null descriptor is stored as an empty string, which DrawStateImage treats as no image for
    // that slot.
    m_images[part][state] = descriptor != nullptr ? descriptor : L"";
    Invalidate();
}

void CScrollBarUI::SetVisible(bool visible)
{
    // The owner's UpdateScrollBars re-places its own layout; no relayout is asked for here.
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    // Focus is dropped on any change of visibility, and hiding also stops a press in progress so
    // the repeat timer does not go on.
    m_bFocused = false;
    if (!visible)
        StopRepeat();
}

void CScrollBarUI::OnShownChanged(bool shown)
{
    if (!shown)
        StopRepeat();
}

// Ends a press: it resets the tick counter and the pending drag offset, kills the timer and clears
// pushed and captured bits. It repaints only when one of those bits was set, so stopping an idle
// bar costs no repaint.
void CScrollBarUI::StopRepeat()
{
    m_nScrollRepeatDelay = 0;
    m_nLastScrollOffset = 0;
    if (m_pManager != nullptr)
        m_pManager->KillTimer(this, ScrollRepeatTimer);
    if ((m_uThumbState & (kPushed | kCaptured)) != 0 || (m_uButton1State & kPushed) != 0 ||
        (m_uButton2State & kPushed) != 0)
        Invalidate();
    m_uThumbState &= ~(kPushed | kCaptured);
    m_uButton1State &= ~kPushed;
    m_uButton2State &= ~kPushed;
}

void CScrollBarUI::SetEnabled(bool enable)
{
    CControlUI::SetEnabled(enable);
    // Disabling clears every state bit of all three parts, hot included, so nothing stays drawn as
    // hot or pushed.
    if (!IsEnabled()) {
        m_uButton1State = 0;
        m_uButton2State = 0;
        m_uThumbState = 0;
    }
}

void CScrollBarUI::SetFocus()
{
    // Focus goes to the owning container when there is one, so a click on its bar leaves focus
    // with the container.
    if (m_pOwner != nullptr)
        m_pOwner->SetFocus();
    else
        CControlUI::SetFocus();
}

void CScrollBarUI::Replace()
{
    // Runs SetPos again on the current rectangle so the buttons and thumb follow a change of
    // range, position or buttons, and asks for a repaint.
    SetPos(m_rcItem, true);
}

// --- geometry ---

void CScrollBarUI::SetPos(RECT rc, bool invalidate)
{
    // The base class stores rc in m_rcItem; all part rectangles below are computed from m_rcItem
    // and the DPI-scaled thickness t.
    CControlUI::SetPos(rc, invalidate);
    SIZE fixed = m_cxyFixed;
    if (m_pManager != nullptr)
        m_pManager->GetDpiHelper()->ScaleSize(fixed);
    const int t = m_bHorizontal ? fixed.cy : fixed.cx;
    const int start = AxisStart(m_rcItem);
    const int end = AxisEnd(m_rcItem);
    const int crossStart = m_bHorizontal ? m_rcItem.top : m_rcItem.left;
    const int extent = end - start;
    // space is the length left for the rail once the visible buttons are taken off; a thumb is
    // placed only when it is longer than t.
    int space = extent;
    if (m_bShowButton1)
        space -= t;
    if (m_bShowButton2)
        space -= t;
    // Example with t = 16 and both buttons shown: an extent of 100 leaves space 68, so there is a
    // thumb and each button is 16 long. An extent of 30 leaves -2, so there is no thumb and each
    // button gets min(30 / 2, 16) = 15.
    const bool roomForThumb = t < space;
    // Without room for a thumb the buttons share the length, each at most as long as thick.
    const int buttonLen = roomForThumb ? t : (extent / 2 < t ? extent / 2 : t);
    // A hidden button gets a zero-length rectangle at its end of the bar, so the rail starts or
    // ends right there.
    m_rcButton1 = m_bShowButton1 ? AlongAxis(start, start + buttonLen, crossStart, crossStart + t)
                                 : AlongAxis(start, start, crossStart, crossStart);
    m_rcButton2 = m_bShowButton2 ? AlongAxis(end - buttonLen, end, crossStart, crossStart + t)
                                 : AlongAxis(end, end, crossStart, crossStart);
    if (!roomForThumb) {
        m_rcThumb = RECT{0, 0, 0, 0};
        return;
    }

    const int railStart = AxisEnd(m_rcButton1);
    const int railEnd = AxisStart(m_rcButton2);
    int thumbStart = railStart;
    int thumbEnd = railEnd;
    // With a range of 0 the thumb fills the whole rail between the buttons.
    if (m_nRange > 0) {
        // The product is taken in 64 bits so a large extent times space cannot overflow an int.
        // Example: extent 100, space 68, range 100 gives 6800 / 200 = 34, raised to t when
        // shorter.
        int thumbLen = static_cast<int>(static_cast<__int64>(extent) * space / (extent + m_nRange));
        if (thumbLen < t)
            thumbLen = t;
        // The horizontal bar places the thumb in exact integers, the vertical one in floats.
        if (m_bHorizontal) {
            // Example: position 50 of 100 with space 68 and thumbLen 34 gives 50 * 34 / 100 = 17
            // past railStart.
            thumbStart = static_cast<int>(m_nScrollPos * (space - thumbLen) / m_nRange) + railStart;
        } else {
            const float share = static_cast<float>(m_nScrollPos) / static_cast<float>(m_nRange);
            thumbStart = static_cast<int>(share * static_cast<float>(space - thumbLen)) + railStart;
        }
        thumbEnd = thumbStart + thumbLen;
        // A thumb raised to the minimum length could run past the rail, so it is pushed back to
        // end at railEnd.
        if (thumbEnd > railEnd) {
            thumbStart = railEnd - thumbLen;
            thumbEnd = railEnd;
        }
    }
    m_rcThumb = AlongAxis(thumbStart, thumbEnd, crossStart, crossStart + t);
}

// AxisStart, AxisEnd and AlongAxis let one geometry path serve both orientations; AlongAxis swaps
// the coordinates for a vertical bar.
int CScrollBarUI::AxisStart(const RECT& rc) const
{
    return m_bHorizontal ? rc.left : rc.top;
}

int CScrollBarUI::AxisEnd(const RECT& rc) const
{
    return m_bHorizontal ? rc.right : rc.bottom;
}

RECT CScrollBarUI::AlongAxis(int start, int end, int crossStart, int crossEnd) const
{
    return m_bHorizontal ? RECT{start, crossStart, end, crossEnd} : RECT{crossStart, start, crossEnd, end};
}

// --- movements ---

void CScrollBarUI::Step(void (CContainerUI::*horizontalStep)(), void (CContainerUI::*verticalStep)(), int delta)
{
    // With an owner, the container's line or page method for this bar's axis moves the content,
    // and delta is not used. A standalone bar adds delta and clamps it into the range.
    if (m_pOwner != nullptr)
        (m_pOwner->*(m_bHorizontal ? horizontalStep : verticalStep))();
    else
        SetScrollPos(ClampToRange(m_nScrollPos + delta));
}

// Takes a 64-bit value so that position plus drag offset is clamped before it is narrowed to int.
int CScrollBarUI::ClampToRange(__int64 pos) const
{
    if (pos < 0)
        return 0;
    return static_cast<int>(pos > m_nRange ? m_nRange : pos);
}

// A page is the bar's own length along its axis, buttons included.
int CScrollBarUI::PageLength() const
{
    return AxisEnd(m_rcItem) - AxisStart(m_rcItem);
}

void CScrollBarUI::LineBack()
{
    Step(&CContainerUI::LineLeft, &CContainerUI::LineUp, -m_nLineSize);
}

void CScrollBarUI::LineForward()
{
    Step(&CContainerUI::LineRight, &CContainerUI::LineDown, m_nLineSize);
}

void CScrollBarUI::PageBack()
{
    Step(&CContainerUI::PageLeft, &CContainerUI::PageUp, -PageLength());
}

void CScrollBarUI::PageForward()
{
    Step(&CContainerUI::PageRight, &CContainerUI::PageDown, PageLength());
}

void CScrollBarUI::RaiseScroll()
{
    // The "scroll" notification carries no position; it is raised after every press and every
    // repeat tick, whether or not the position changed.
    if (m_pManager != nullptr)
        m_pManager->RaiseNotify(this, L"scroll", 0, 0);
}

// --- events ---

void CScrollBarUI::DoEvent(UIControlEvent& event)
{
    const bool mouseEvent = event.type > EventMouseBegin && event.type < EventMouseEnd;
    // While mouse input is turned off for the bar, mouse events go to the owner, or to the base
    // class when there is none.
    if (!IsMouseEnabled() && mouseEvent) {
        if (m_pOwner != nullptr)
            m_pOwner->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }

    const POINT pt = event.mousePoint;
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
    case EventContextMenu:
        // Focus and context-menu events are swallowed here and never reach the owner.
        return;

    case EventButtonDown:
    case EventDoubleClick: {
        if (!IsEnabled())
            return;
        // Every press resets the counters and starts the repeat timer. The hit test order is
        // button 1, button 2, thumb, then the rail on either side of the thumb; the first step
        // happens now and repeats wait for the timer.
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        if (m_pManager != nullptr)
            (void)m_pManager->SetTimer(this, ScrollRepeatTimer, kRepeatElapse);
        const int coord = m_bHorizontal ? pt.x : pt.y;
        const int thumbStart = AxisStart(m_rcThumb);
        const int thumbEnd = AxisEnd(m_rcThumb);
        if (::PtInRect(&m_rcButton1, pt)) {
            m_uButton1State |= kPushed;
            LineBack();
        } else if (::PtInRect(&m_rcButton2, pt)) {
            m_uButton2State |= kPushed;
            LineForward();
        } else if (::PtInRect(&m_rcThumb, pt)) {
            // The press point and position become the drag origin; mouse moves compute an offset
            // from them, and timer ticks apply it.
            m_uThumbState |= kPushed | kCaptured;
            m_ptLastMouse = pt;
            m_nLastScrollPos = m_nScrollPos;
        } else if (coord < thumbStart) {
            PageBack();
        } else if (coord > thumbEnd) {
            PageForward();
        }
        RaiseScroll();
        return;
    }

    case EventButtonUp:
        // Release stops the timer and clears the pushed state of the first pushed part, checked as
        // thumb, then button 1, then button 2.
        m_nScrollRepeatDelay = 0;
        m_nLastScrollOffset = 0;
        if (m_pManager != nullptr)
            m_pManager->KillTimer(this, ScrollRepeatTimer);
        if ((m_uThumbState & kCaptured) != 0) {
            m_uThumbState &= ~(kPushed | kCaptured);
            Invalidate();
        } else if ((m_uButton1State & kPushed) != 0) {
            m_uButton1State &= ~kPushed;
            Invalidate();
        } else if ((m_uButton2State & kPushed) != 0) {
            m_uButton2State &= ~kPushed;
            Invalidate();
        }
        return;

    case EventMouseMove:
        if ((m_uThumbState & kCaptured) != 0) {
            // The thumb travels over the rail less its own length; scaled like the rail.
            SIZE fixed = m_cxyFixed;
            if (m_pManager != nullptr)
                m_pManager->GetDpiHelper()->ScaleSize(fixed);
            const int thickness = m_bHorizontal ? fixed.cy : fixed.cx;
            // The offset scales mouse travel by range over the thumb's free travel. Example: item
            // 100, thumb 34, both buttons 16 gives 100 - 34 - 32 = 34; moving 17 with range 100
            // gives an offset of 50, which puts the thumb under the cursor.
            const int d = m_bHorizontal ? pt.x - m_ptLastMouse.x : pt.y - m_ptLastMouse.y;
            int denominator = m_bHorizontal ? (m_rcItem.right - m_rcItem.left) - (m_rcThumb.right - m_rcThumb.left)
                                            : (m_rcItem.bottom - m_rcItem.top) - (m_rcThumb.bottom - m_rcThumb.top);
            if (m_bShowButton1)
                denominator -= thickness;
            if (m_bShowButton2)
                denominator -= thickness;
            if (denominator != 0)
                m_nLastScrollOffset = static_cast<__int64>(d) * m_nRange / std::abs(denominator);
        } else if ((m_uThumbState & kHot) != 0) {
            if (!::PtInRect(&m_rcThumb, pt)) {
                m_uThumbState &= ~kHot;
                Invalidate();
            }
        } else if (IsEnabled() && ::PtInRect(&m_rcThumb, pt)) {
            m_uThumbState |= kHot;
            Invalidate();
        }
        return;

    case EventTimer:
        // Any other timer falls through and is forwarded like an unhandled event.
        if (event.wParam != ScrollRepeatTimer)
            break;
        // A held press on a bar that has gone from sight (its owner hidden, a tab page
        // switched) would go on paging what nobody sees.
        if (!IsVisible() || (m_pOwner != nullptr && !m_pOwner->IsVisible())) {
            StopRepeat();
            return;
        }
        // Counts ticks since the press; a thumb drag ignores the count and applies its offset on
        // every tick.
        ++m_nScrollRepeatDelay;
        if ((m_uThumbState & kCaptured) != 0) {
            // With an owner only this bar's axis of the owner's position is set, and the other
            // axis keeps its current value.
            const int target = ClampToRange(m_nLastScrollPos + m_nLastScrollOffset);
            if (m_pOwner != nullptr) {
                const SIZE ownerPos = m_pOwner->GetScrollPos();
                m_pOwner->SetScrollPos(m_bHorizontal ? SIZE{target, ownerPos.cy} : SIZE{ownerPos.cx, target}, true);
            } else {
                SetScrollPos(target);
            }
            Invalidate();
        } else if ((m_uButton1State & kPushed) != 0) {
            // The step at press time counts as the first; held buttons and the rail step again
            // only from the sixth tick on.
            if (m_nScrollRepeatDelay <= kRepeatDelayTicks)
                return;
            LineBack();
        } else if ((m_uButton2State & kPushed) != 0) {
            if (m_nScrollRepeatDelay <= kRepeatDelayTicks)
                return;
            LineForward();
        } else {
            if (m_nScrollRepeatDelay <= kRepeatDelayTicks)
                return;
            // The timer carries no mouse point, so the cursor is read live and turned into the
            // manager window's client coordinates to compare with the thumb.
            POINT cursor = {};
            ::GetCursorPos(&cursor);
            if (m_pManager != nullptr)
                ::ScreenToClient(m_pManager->GetWindowHandle(), &cursor);
            const int coord = m_bHorizontal ? cursor.x : cursor.y;
            // Paging stops once the thumb has reached the cursor.
            if (coord < AxisStart(m_rcThumb))
                PageBack();
            else if (coord > AxisEnd(m_rcThumb))
                PageForward();
        }
        RaiseScroll();
        return;

    case EventMouseEnter:
        // Entering the bar marks both buttons hot wherever the pointer is; the thumb is marked
        // only when the pointer is over it.
        if (IsEnabled()) {
            m_uButton1State |= kHot;
            m_uButton2State |= kHot;
            if (::PtInRect(&m_rcThumb, pt))
                m_uThumbState |= kHot;
            Invalidate();
        }
        return;

    case EventMouseLeave:
        if (IsEnabled()) {
            m_uButton1State &= ~kHot;
            m_uButton2State &= ~kHot;
            m_uThumbState &= ~kHot;
            Invalidate();
        }
        return;

    default:
        break;
    }

    if (m_pOwner != nullptr)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

// --- attributes ---

void CScrollBarUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    // Image names are matched first from the table; the names below are parsed with ParseInt or
    // IsTrue, and anything else goes to the base class.
    for (const ImageAttribute& a : kImageAttributes) {
        if (Is(name, a.name)) {
            SetImage(a.part, a.state, value);
            return;
        }
    }
    if (Is(name, L"hor"))
        SetHorizontal(IsTrue(value));
    else if (Is(name, L"linesize"))
        SetLineSize(attr::ParseInt(value));
    else if (Is(name, L"range"))
        SetScrollRange(attr::ParseInt(value));
    else if (Is(name, L"value"))
        SetScrollPos(attr::ParseInt(value));
    else if (Is(name, L"showbutton1"))
        SetShowButton1(IsTrue(value));
    else if (Is(name, L"showbutton2"))
        SetShowButton2(IsTrue(value));
    else
        CControlUI::SetAttribute(name, value);
}

// --- painting ---

bool CScrollBarUI::DoPaint(HDC hDC, const RECT& /*rcPaint*/, CControlUI* /*stopControl*/)
{
    // The order sets the layering: background, then buttons and thumb, then the rail mark over the
    // thumb, then the border on top.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintBk(hDC);
    PaintButton1(hDC);
    PaintButton2(hDC);
    PaintThumb(hDC);
    PaintRail(hDC);
    PaintBorder(hDC);
    return true;
}

void CScrollBarUI::FormatDest(const RECT& rc)
{
    // A missing manager is treated as 100 percent scale.
    const int scale = m_pManager != nullptr ? m_pManager->GetDpiHelper()->GetScale() : 100;
    // DrawImage scales destinations again: hand it 96-dpi units.
    m_sImageModify.Empty();
    // Offsets are made relative to m_rcItem and divided by the scale: at 150 percent a part 24
    // pixels in becomes dest 16, which DrawImage scales back to 24.
    m_sImageModify.FormatShort(L"dest='%d,%d,%d,%d'", ::MulDiv(rc.left - m_rcItem.left, 100, scale),
                               ::MulDiv(rc.top - m_rcItem.top, 100, scale),
                               ::MulDiv(rc.right - m_rcItem.left, 100, scale),
                               ::MulDiv(rc.bottom - m_rcItem.top, 100, scale));
}

bool CScrollBarUI::DrawStateImage(HDC hDC, Part part, UINT state, LPCWSTR modify)
{
    // The state image is tried first, then the normal one when the state image is empty or fails
    // to draw; false when neither drew, and the caller then draws an outline.
    const int chosen = StateImage(state);
    if (chosen >= 0 && !m_images[part][chosen].IsEmpty() && DrawImage(hDC, m_images[part][chosen], modify))
        return true;
    const CUIString& normal = m_images[part][ImageNormal];
    return !normal.IsEmpty() && DrawImage(hDC, normal, modify);
}

bool CScrollBarUI::DrawPart(HDC hDC, Part part, UINT state, const RECT& rc)
{
    FormatDest(rc);
    return DrawStateImage(hDC, part, state, m_sImageModify);
}

void CScrollBarUI::PaintOutlinedPart(HDC hDC, Part part, UINT& state, const RECT& rc)
{
    // The state passed in is updated in place, so the part's stored state follows the enabled flag
    // from here on.
    SyncDisabled(state, IsEnabled());
    if (!DrawPart(hDC, part, state, rc))
        CUIRender::DrawRect(hDC, rc, 2, kOutlineColor);
}

void CScrollBarUI::PaintBk(HDC hDC)
{
    // The background takes the thumb's state, so it shows hot or pushed images along with the
    // thumb. A null modify draws it over the whole item.
    SyncDisabled(m_uThumbState, IsEnabled());
    (void)DrawStateImage(hDC, PartBk, m_uThumbState, nullptr);
}

void CScrollBarUI::PaintButton1(HDC hDC)
{
    if (m_bShowButton1)
        PaintOutlinedPart(hDC, PartButton1, m_uButton1State, m_rcButton1);
}

void CScrollBarUI::PaintButton2(HDC hDC)
{
    if (m_bShowButton2)
        PaintOutlinedPart(hDC, PartButton2, m_uButton2State, m_rcButton2);
}

void CScrollBarUI::PaintThumb(HDC hDC)
{
    if (!IsZero(m_rcThumb))
        PaintOutlinedPart(hDC, PartThumb, m_uThumbState, m_rcThumb);
}

void CScrollBarUI::PaintRail(HDC hDC)
{
    // No rail mark is drawn when SetPos left no room for a thumb.
    if (IsZero(m_rcThumb))
        return;
    // A mark of the stored (unscaled) thickness, centred on the thumb.
    const int f = m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx;
    // Example: a thumb from 20 to 54 has centre 37; a thickness of 16 gives a mark from 29 to 45.
    const int c = (AxisStart(m_rcThumb) + AxisEnd(m_rcThumb)) / 2;
    const int crossStart = m_bHorizontal ? m_rcThumb.top : m_rcThumb.left;
    const int crossEnd = m_bHorizontal ? m_rcThumb.bottom : m_rcThumb.right;
    (void)DrawPart(hDC, PartRail, m_uThumbState, AlongAxis(c - f / 2, c - f / 2 + f, crossStart, crossEnd));
}

} // namespace ZvUI
