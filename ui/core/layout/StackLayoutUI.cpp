// Stacking along one axis: fixed children keep their extent, auto children share what is left.
#include "layout/StackLayoutUI.h"

#include <algorithm>
#include <cwchar>

#include "layout/LayoutLimits.h"
#include "utils/UIAttributeValues.h"

namespace ZvUI {

using layout_limits::Clamp;
using layout_limits::LimitToChild;

namespace {

// Names the stacking axis "main" and the other one "cross", so one routine serves both layouts.
struct Axis {
    bool vertical;

    LONG Main(const SIZE& s) const { return vertical ? s.cy : s.cx; }
    LONG Cross(const SIZE& s) const { return vertical ? s.cx : s.cy; }
    LONG& Main(SIZE& s) const { return vertical ? s.cy : s.cx; }
    LONG& Cross(SIZE& s) const { return vertical ? s.cx : s.cy; }
    // Edges of a rectangle, or the paddings of a padding rectangle.
    LONG MainStart(const RECT& r) const { return vertical ? r.top : r.left; }
    LONG MainEnd(const RECT& r) const { return vertical ? r.bottom : r.right; }
    LONG CrossStart(const RECT& r) const { return vertical ? r.left : r.top; }
    LONG CrossEnd(const RECT& r) const { return vertical ? r.right : r.bottom; }
    LONG MainPadding(const RECT& p) const { return MainStart(p) + MainEnd(p); }
    LONG CrossPadding(const RECT& p) const { return CrossStart(p) + CrossEnd(p); }

    int MinMain(const CControlUI& c) const { return vertical ? c.GetMinHeight() : c.GetMinWidth(); }
    int MaxMain(const CControlUI& c) const { return vertical ? c.GetMaxHeight() : c.GetMaxWidth(); }
    int MinCross(const CControlUI& c) const { return vertical ? c.GetMinWidth() : c.GetMinHeight(); }
    int MaxCross(const CControlUI& c) const { return vertical ? c.GetMaxWidth() : c.GetMaxHeight(); }

    RECT Make(int mainStart, int mainEnd, int crossStart, int crossEnd) const
    {
        return vertical ? RECT{crossStart, mainStart, crossEnd, mainEnd} : RECT{mainStart, crossStart, mainEnd, crossEnd};
    }
};

} // namespace

// Asks for set-cursor handling only while the control is enabled and the separator has a nonzero
// extent, so a stack without a separator never gets cursor messages for it.
UINT CStackLayoutUI::GetControlFlags() const
{
    return IsEnabled() && m_separator.GetExtent() != 0 ? ControlFlagSetCursor : 0;
}

// Works in two passes over the children. The first pass measures fixed extents, counts auto
// children and finds the widest cross need. The second pass places each child along the main axis.
// The totals then go to UpdateScrollBars so the bars can cover any overflow.
void CStackLayoutUI::SetPos(RECT rect, bool invalidate)
{
    const Axis axis{m_bVertical};
    // The bar that scrolls along each axis.
    const auto mainBar = [this] { return m_bVertical ? IsVScrollVisible() : IsHScrollVisible(); };
    const auto crossBar = [this] { return m_bVertical ? IsHScrollVisible() : IsVScrollVisible(); };
    const auto mainBarPos = [this] { return m_bVertical ? GetVScrollPos() : GetHScrollPos(); };
    const auto crossBarPos = [this] { return m_bVertical ? GetHScrollPos() : GetVScrollPos(); };
    const auto crossBarRange = [this] { return m_bVertical ? GetHScrollRange() : GetVScrollRange(); };

    CControlUI::SetPos(rect, invalidate);
    RECT rc = GetInsetRect();
    // An attached vertical bar takes no room in the vertical layout, but does in the horizontal one.
    if (IsVScrollVisible() && !(m_bVertical && m_bExternalVScroll))
        rc.right -= GetVScrollWidth();
    if (IsHScrollVisible())
        rc.bottom -= GetHScrollHeight();
    if (m_items.IsEmpty()) {
        UpdateScrollBars(rc, 0, 0);
        return;
    }

    // The room is widened by the scroll ranges, so children are laid out across the whole scrolled
    // content, not only its visible part.
    SIZE avail = {rc.right - rc.left, rc.bottom - rc.top};
    // The horizontal layout never widens its room by its own bar's range.
    if (m_bVertical && IsHScrollVisible())
        avail.cx += GetHScrollRange();
    if (IsVScrollVisible())
        avail.cy += GetVScrollRange();
    const int availMain = axis.Main(avail);
    const int childPadding = GetChildPadding();

    // Measuring pass.
    int count = 0;
    int autoCount = 0;
    int fixedTotal = 0;
    int crossNeeded = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible() || child->IsFloat())
            continue;
        ++count;
        const RECT p = child->GetPadding();
        SIZE room = avail;
        axis.Cross(room) -= axis.CrossPadding(p);
        SIZE sz = child->EstimateSize(LimitToChild(room, *child));
        LONG& main = axis.Main(sz);
        LONG& cross = axis.Cross(sz);
        // An estimate of 0 along the main axis marks an auto child. It adds only its paddings to
        // fixedTotal and later gets a share of what is left.
        if (main == 0)
            ++autoCount;
        else
            main = Clamp(main, axis.MinMain(*child), axis.MaxMain(*child));
        fixedTotal += main + axis.MainPadding(p);
        cross = Clamp(std::max<LONG>(cross, 0), axis.MinCross(*child), axis.MaxCross(*child));
        crossNeeded = std::max<int>(crossNeeded, cross + axis.CrossPadding(p));
    }
    fixedTotal += (count - 1) * childPadding;
    // For example, availMain 300, fixedTotal 100 and 3 auto children give 66 each, and integer
    // division leaves 2 for the last one. When fixed children already overflow, the share is 0,
    // not negative.
    const int expand = autoCount > 0 ? std::max(0, (availMain - fixedTotal) / autoCount) : 0;

    int pos = axis.MainStart(rc);
    // A scrolled layout starts above its view by the scroll position. Alignment applies only when
    // no bar shows and no auto child exists, since auto children fill the room anyway. For
    // example, centering fixedTotal 200 in 300 moves pos by 50.
    if (mainBar()) {
        pos -= mainBarPos();
    } else if (autoCount == 0) {
        const UINT align = m_bVertical ? m_iChildVAlign : m_iChildAlign;
        if (align == (m_bVertical ? DT_VCENTER : DT_CENTER))
            pos += (availMain - fixedTotal) / 2;
        else if (align == (m_bVertical ? DT_BOTTOM : DT_RIGHT))
            pos += availMain - fixedTotal;
    }

    // Placing pass.
    int remaining = availMain;
    // remaining is the main room from the current child's start to the end. fixedLeft is what the
    // fixed children, paddings and gaps still ahead will need, so the last auto child can leave
    // room for them.
    int fixedLeft = fixedTotal;
    int mainNeeded = 0;
    int placed = 0;
    int autoDone = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        // Skips the same hidden and floating children the measuring pass left out, so placed
        // counts up to count.
        if (IsPlacedApart(child, i))
            continue;
        ++placed;
        const RECT p = child->GetPadding();
        remaining -= axis.MainStart(p);
        SIZE room = avail;
        axis.Cross(room) -= axis.CrossPadding(p);
        // The estimate sees only the room left from here to the end, not the whole available
        // length.
        axis.Main(room) = remaining;
        const SIZE available = LimitToChild(room, *child);
        fixedLeft -= axis.MainPadding(p);
        if (placed > 1)
            fixedLeft -= childPadding;
        SIZE sz = child->EstimateSize(available);
        LONG& main = axis.Main(sz);
        LONG& cross = axis.Cross(sz);
        if (main == 0) {
            ++autoDone;
            main = expand;
            // The last auto child takes the rounding remainder and what others gave up.
            if (autoDone == autoCount)
                main = std::max(0, remaining - static_cast<int>(axis.MainEnd(p)) - fixedLeft);
            main = Clamp(main, axis.MinMain(*child), axis.MaxMain(*child));
        } else {
            main = Clamp(main, axis.MinMain(*child), axis.MaxMain(*child));
            fixedLeft -= main;
        }

        // crossFill is the whole cross room less this child's paddings: the size a child gets when
        // it asks for none.
        const int crossFill = axis.Cross(avail) - axis.CrossPadding(p);
        if (m_bVertical) {
            cross = std::max<LONG>(cross, 0);
            if (cross == 0)
                cross = crossFill;
        } else {
            // The cross size comes from the maximum height, so children fill the row by default.
            cross = child->GetMaxHeight();
            if (cross == 0)
                cross = crossFill;
            cross = std::max<LONG>(cross, 0);
        }
        // The available cross room caps the size, but the child's minimum is applied last and wins
        // over it.
        cross = std::min(cross, axis.Cross(available));
        cross = std::max<LONG>(cross, axis.MinCross(*child));

        const UINT align = m_bVertical ? m_iChildAlign : m_iChildVAlign;
        int crossStart = 0;
        int crossEnd = 0;
        if (align == (m_bVertical ? DT_CENTER : DT_VCENTER)) {
            // Centering runs over the midpoint of the view, which a cross bar moves to the middle
            // of the scrolled content. Paddings are not used here. For an odd size such as 51, the
            // child spans c-25 to c+26.
            int c = (axis.CrossStart(rc) + axis.CrossEnd(rc)) / 2;
            if (crossBar())
                c += crossBarRange() / 2 - crossBarPos();
            crossStart = c - cross / 2;
            crossEnd = c + cross - cross / 2;
        } else if (align == (m_bVertical ? DT_RIGHT : DT_BOTTOM)) {
            // End alignment anchors the child at the far edge, or the far edge of the scrolled
            // content, less its end padding.
            int e = axis.CrossEnd(rc);
            if (crossBar())
                e += crossBarRange() - crossBarPos();
            crossEnd = e - axis.CrossEnd(p);
            crossStart = crossEnd - cross;
        } else {
            int s = axis.CrossStart(rc);
            if (crossBar())
                s -= crossBarPos();
            crossStart = s + axis.CrossStart(p);
            crossEnd = crossStart + cross;
        }
        const int mainStart = pos + axis.MainStart(p);
        // Passes false for invalidation, because the container's own SetPos above already handles
        // it.
        child->SetPos(axis.Make(mainStart, mainStart + main, crossStart, crossEnd), false);

        // Start padding was taken off remaining at the loop top. Here the child's extent, the gap
        // and its end padding come off.
        pos += main + childPadding + axis.MainPadding(p);
        mainNeeded += main + axis.MainPadding(p);
        remaining -= main + childPadding + axis.MainEnd(p);
    }
    mainNeeded += (count - 1) * childPadding;
    // UpdateScrollBars takes width first, so the main and cross totals swap with the axis.
    if (m_bVertical)
        UpdateScrollBars(rc, crossNeeded, mainNeeded);
    else
        UpdateScrollBars(rc, mainNeeded, crossNeeded);
}

void CStackLayoutUI::DoEvent(UIControlEvent& event)
{
    // The separator gets the event first. When it handles a drag on m_rcItem and m_cxyFixed, the
    // container never sees the event.
    if (m_separator.HandleEvent(*this, m_rcItem, m_cxyFixed, event))
        return;
    CContainerUI::DoEvent(event);
}

void CStackLayoutUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    // The extent attribute's name is held in m_extentAttribute rather than fixed here. A null name
    // or value falls through to the container's handling.
    if (name != nullptr && value != nullptr && _wcsicmp(name, m_extentAttribute) == 0)
        SetSepExtent(attr::ParseInt(value));
    else if (name != nullptr && value != nullptr && _wcsicmp(name, L"sepimm") == 0)
        SetSepImmediate(attr::IsTrue(value));
    else
        CContainerUI::SetAttribute(name, value);
}

void CStackLayoutUI::DoPostPaint(HDC hDC, const RECT& /*rcPaint*/)
{
    // Runs after the children have painted, so the separator is drawn on top of them.
    m_separator.PostPaint(hDC, m_rcItem);
}

} // namespace ZvUI
