// List body: row placement under the header's width, scrolling that carries the columns, sorting.
#include "list/ListBodyUI.h"

#include <algorithm>

#include "layout/LayoutLimits.h"
#include "layout/ScrollBarServices.h"
#include "list/ListHeaderUI.h"
#include "list/ListInterfaces.h"
#include "list/ListRowPlacement.h"
#include "list/ListSupport.h"
#include "list/ListUI.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIClipGuard.h"
#include "utils/UIWorkMeter.h"

namespace ZvUI {

using layout_limits::Clamp;

// Drops the lazy-placement state (stacked rows, their placements, the rows last shown). Every
// change to the items calls this first, because m_stacked and m_places follow the item order of
// the last layout.
void CListBodyUI::Unstack()
{
    m_stacked.clear();
    m_places.clear();
    m_shown.clear();
    m_bCarrying = false;
}

// The rect last set on the row, read through the base class's GetPos. A row with a placement may
// amend it through IsBehind, so a row left pending can still report where it is due.
RECT CListBodyUI::DueRect(size_t at) const
{
    RECT due = m_stacked[at]->CControlUI::GetPos();
    if (m_places[at] != nullptr)
        m_places[at]->IsBehind(*m_stacked[at], due);
    return due;
}

// Lays the rows out in two passes: one measures them and one places them. Rows out of view may be
// left pending, and the rows stacked in that layout are kept for scrolling, hit tests and
// painting.
void CListBodyUI::SetPos(RECT rect, bool invalidate)
{
    CControlUI::SetPos(rect, invalidate);
    Unstack();
    m_bRowsBehind = false;
    RECT rc = GetInsetRect();
    // An attached bar lies outside the body and takes no room here.
    const bool keepBarRoom = m_pOwner != nullptr && m_pOwner->IsFixedScrollbar() && m_pVerticalScrollBar != nullptr;
    if (!m_bExternalVScroll && (keepBarRoom || IsVScrollVisible()))
        rc.right -= GetVScrollWidth();
    if (IsHScrollVisible())
        rc.bottom -= GetHScrollHeight();
    // With no items the bars are sized for no content and the owner is not told that rows moved.
    if (m_items.IsEmpty()) {
        if (m_bExternalVScroll)
            UpdateAttachedBars(rc, 0, 0);
        else
            UpdateScrollBars(rc, 0, 0);
        return;
    }

    SIZE avail = {rc.right - rc.left, rc.bottom - rc.top};
    if (IsHScrollVisible())
        avail.cx += GetHScrollRange();
    const int childPadding = GetChildPadding();

    // Measuring pass.
    int count = 0;
    int autoCount = 0;
    int fixedHeight = 0;
    int neededWidth = 0;
    CControlUI* firstRow = nullptr;
    // Rows are placed only where they are seen when every row stacks and can be placed later.
    bool lazy = true;
    std::vector<CListRowPlacement*> places;
    // A floating row, or any row that is not a CListRowPlacement, switches lazy off for good; the
    // rows after it get a null placement.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* row = static_cast<CControlUI*>(m_items[i]);
        if (!row->IsVisible())
            continue;
        if (row->IsFloat()) {
            lazy = false;
            continue;
        }
        if (firstRow == nullptr)
            firstRow = row;
        auto* place = lazy ? dynamic_cast<CListRowPlacement*>(row) : nullptr;
        lazy = place != nullptr;
        places.push_back(place);
        ++count;
        const RECT p = row->GetPadding();
        SIZE sz = row->EstimateSize(avail);
        // A height of 0 marks a row that shares the space left over; its padding still counts in
        // fixedHeight.
        if (sz.cy == 0)
            ++autoCount;
        else
            sz.cy = Clamp(sz.cy, row->GetMinHeight(), row->GetMaxHeight());
        fixedHeight += sz.cy + p.top + p.bottom;
        const int width = Clamp(std::max<int>(sz.cx, 0), row->GetMinWidth(), row->GetMaxWidth());
        neededWidth = std::max(neededWidth, width + static_cast<int>(p.left + p.right));
    }
    if (count > 1)
        fixedHeight += (count - 1) * childPadding;

    // Rows are as wide as the header's columns.
    CListHeaderUI* header = m_pOwner != nullptr ? m_pOwner->GetHeader() : nullptr;
    // The header's estimated width replaces the widest row. When it scrolls sideways it is shifted
    // so that its left edge sits at rc.left minus the horizontal scroll position, and widened to
    // at least that width.
    if (header != nullptr && header->GetCount() > 0) {
        neededWidth = std::max<int>(0, header->EstimateSize(SIZE{rc.right - rc.left, rc.bottom - rc.top}).cx);
        if (IsHScrollVisible() && header->IsVisible()) {
            RECT headerRc = header->GetPos();
            const int shift = (rc.left - GetHScrollPos()) - headerRc.left;
            if (shift != 0) {
                ::OffsetRect(&headerRc, shift, 0);
                headerRc.right = std::max<LONG>(headerRc.right, headerRc.left + neededWidth);
                header->SetPos(headerRc, false);
            }
        }
    }

    // Container rows of a fixed width lay themselves out as tiles.
    const int perLine = m_pOwner != nullptr && m_pOwner->GetListKind() == ListKindList && firstRow != nullptr &&
                                firstRow->GetFixedWidth() > 0
                            ? static_cast<int>(avail.cx) / firstRow->GetFixedWidth()
                            : 0;
    // Tiles per line, e.g. an avail.cx of 500 with 120-wide rows gives 4. Tiled rows are always
    // placed now, never left pending.
    if (perLine > 0)
        lazy = false;

    // Placing pass.
    const int expand = autoCount > 0 ? std::max<int>(0, (avail.cy - fixedHeight) / autoCount) : 0;
    int y = rc.top - (IsVScrollVisible() ? GetVScrollPos() : 0);
    const int x = rc.left - (IsHScrollVisible() ? GetHScrollPos() : 0);
    // Auto rows share what is left. With avail.cy 101, fixedHeight 40 and 3 auto rows, expand is
    // 20 and remaining goes 61, 41, 21, so the last row takes 21 and gets the rounding.
    int remaining = static_cast<int>(avail.cy) - fixedHeight;
    int autoDone = 0;
    int neededHeight = 0;
    const RECT view = GetViewRect();
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* row = static_cast<CControlUI*>(m_items[i]);
        if (IsPlacedApart(row, i))
            continue;
        // places is indexed by m_stacked.size(), so IsPlacedApart must skip exactly the rows the
        // measuring pass skipped (hidden and floating ones).
        CListRowPlacement* place = lazy ? places[m_stacked.size()] : nullptr;
        m_stacked.push_back(row);
        const RECT p = row->GetPadding();
        SIZE sz = row->EstimateSize(avail);
        if (sz.cy == 0) {
            ++autoDone;
            sz.cy = autoDone == autoCount ? std::max<int>(0, remaining) : expand;
            remaining -= expand;
        }
        sz.cy = Clamp(sz.cy, row->GetMinHeight(), row->GetMaxHeight());
        int width = std::max<int>(neededWidth, avail.cx - p.left - p.right);
        width = Clamp(width, row->GetMinWidth(), row->GetMaxWidth());
        const RECT placed = {x + p.left, y + p.top, x + p.left + width, y + p.top + sz.cy};
        // A row out of view, then and now, is left where it is until it is seen or asked for.
        RECT meet = {};
        // A row is only noted as pending when both its new rect and its current rect miss the
        // view. m_bRowsBehind then marks that a later scroll must lay out again if the rows
        // change.
        if (place != nullptr && !::IntersectRect(&meet, &placed, &view) &&
            !::IntersectRect(&meet, &row->CControlUI::GetPos(), &view)) {
            place->NotePending(*this, placed);
            m_bRowsBehind = true;
        } else {
            row->SetPos(placed, false);
            if (::IntersectRect(&meet, &placed, &view))
                m_shown.push_back(row);
        }
        y += sz.cy + p.top + p.bottom + childPadding;
        neededHeight += sz.cy + p.top + p.bottom;
    }
    if (count > 1)
        neededHeight += (count - 1) * childPadding;

    if (perLine > 0)
        neededHeight = ((count - 1) / perLine + 1) * firstRow->GetFixedHeight();
    if (lazy) {
        m_places = std::move(places);
        m_bCarrying = true;
    } else {
        // Every row was placed, one by one: what a scroll moves is moved one by one too.
        m_stacked.clear();
        m_shown.clear();
    }

    if (m_bExternalVScroll)
        UpdateAttachedBars(rc, neededWidth, neededHeight);
    else
        UpdateScrollBars(rc, neededWidth, neededHeight);
    if (m_pOwner != nullptr)
        m_pOwner->OnRowsMoved(false);
}

// Used when the vertical bar is external to the body: each bar is shown or hidden to match the
// overflow of the content over rc.
void CListBodyUI::UpdateAttachedBars(RECT rc, int requiredWidth, int requiredHeight)
{
    const auto follow = [](CControlUI* bar, IScrollBarServicesUI* services, int overflow) {
        // Returns +1 when the bar appeared, -1 when it went, 0 otherwise.
        if (bar == nullptr || services == nullptr)
            return 0;
        if (overflow > 0) {
            if (!bar->IsVisible()) {
                bar->SetVisible(true);
                services->SetScrollRange(overflow);
                services->SetScrollPos(0);
                return 1;
            }
            if (services->GetScrollRange() != overflow)
                services->SetScrollRange(overflow);
            return 0;
        }
        if (!bar->IsVisible())
            return 0;
        bar->SetVisible(false);
        services->SetScrollRange(0);
        services->SetScrollPos(0);
        return -1;
    };
    // follow returns non-zero only for a non-null bar, so the bar is repositioned along rc's
    // bottom edge whenever it changed or is visible.
    if (follow(m_pHorizontalScrollBar, m_pHorizontalBar, requiredWidth - (rc.right - rc.left)) != 0 ||
        (m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible())) {
        const int height = GetHScrollHeight();
        m_pHorizontalScrollBar->SetPos(RECT{rc.left, rc.bottom, rc.right, rc.bottom + height}, true);
    }
    const int change = follow(m_pVerticalScrollBar, m_pVerticalBar, requiredHeight - (rc.bottom - rc.top));
    // The padding and the bar width are both unscaled when a manager is there, then the bar's
    // width is added (+1) or taken back (-1) on the right. The result never goes below 0.
    if (change != 0 && m_pOwner != nullptr) {
        // The list makes room beside itself for the bar that now shows, and gives it back.
        RECT padding = m_pOwner->GetPadding();
        int width = GetVScrollWidth();
        if (m_pManager != nullptr) {
            m_pManager->GetDpiHelper()->UnscaleRect(padding);
            width = m_pManager->GetDpiHelper()->Unscale(width);
        }
        padding.right = std::max<LONG>(0, padding.right + change * width);
        m_pOwner->SetPadding(padding);
    }
}

// dx comes from the clamped target: with a range of 300, a position of 250 and a request of 400,
// the target is 300 and dx is 50.
void CListBodyUI::SetScrollPos(SIZE pos, bool notify)
{
    // The header moves first, so container rows that align to it see its new columns.
    const SIZE before = GetScrollPos();
    const int range = GetScrollRange().cx;
    const int dx = std::min(std::max<int>(pos.cx, 0), range) - before.cx;
    if (dx != 0)
        ShiftColumns(dx);
    CVerticalLayoutUI::SetScrollPos(pos, notify);
    // Told whether or not anyone listens to the "scroll" notification.
    const SIZE after = GetScrollPos();
    if (m_pOwner != nullptr && (after.cx != before.cx || after.cy != before.cy))
        m_pOwner->OnRowsMoved(true);
}

// The fast path needs the carried state of an up-to-date layout. Otherwise rows left pending force
// a full SetPos at m_rcItem, which reads the new scroll position; without pending rows the base
// class moves every row.
void CListBodyUI::ScrollChildren(SIZE offset)
{
    if (!m_bCarrying || IsUpdateNeeded()) {
        // Rows changed since the layout that left some behind: lay out again, at the new position.
        if (m_bRowsBehind) {
            SetPos(m_rcItem, false);
            return;
        }
        CVerticalLayoutUI::ScrollChildren(offset);
        return;
    }
    // Every row is due offset further; only those seen before or after the scroll are moved.
    m_carriedX += offset.cx;
    m_carriedY += offset.cy;
    std::vector<CControlUI*> seen;
    seen.swap(m_shown);
    for (CControlUI* row : seen)
        (void)row->GetPos();
    const RECT view = GetViewRect();
    size_t at = FirstDueBelow(view.top);
    for (; at < m_stacked.size(); ++at) {
        const RECT due = DueRect(at);
        if (due.top >= view.bottom)
            break;
        RECT meet = {};
        if (!::IntersectRect(&meet, &due, &view))
            continue;
        (void)m_stacked[at]->GetPos();
        m_shown.push_back(m_stacked[at]);
    }
    // The work counted is the rows touched, not all rows.
    work_meter::Count(seen.size() + m_shown.size());
}

// The fast hit test runs only for FindHitTest with a point while carrying. Any other search walks
// every child in the base class.
CControlUI* CListBodyUI::FindInChildren(FindControlProc proc, LPVOID data, UINT flags)
{
    if ((flags & FindHitTest) == 0 || !m_bCarrying || IsUpdateNeeded() || data == nullptr)
        return CVerticalLayoutUI::FindInChildren(proc, data, flags);
    // Every child stacks (no floating one), so a hit outside the view finds none.
    const POINT pt = *static_cast<const POINT*>(data);
    const RECT view = GetViewRect();
    if (!::PtInRect(&view, pt))
        return nullptr;
    // The rows whose due rects span pt.y. With 20-high rows at 0, 20 and 40 and a pt.y of 25,
    // first is 1 and end is 2, so only the second row is asked.
    size_t first = FirstDueBelow(pt.y);
    size_t end = first;
    while (end < m_stacked.size() && DueRect(end).top <= pt.y)
        ++end;
    // Rows that overlap (a negative child padding) answer in the container's order.
    const bool topFirst = (flags & FindTopFirst) != 0;
    for (size_t n = first; n < end; ++n) {
        CControlUI* row = m_stacked[topFirst ? end - 1 - (n - first) : n];
        if (CControlUI* found = row->FindControl(proc, data, flags))
            return found;
    }
    return nullptr;
}

// Returns the first index whose due bottom lies below top, or the stacked count when there is
// none. This relies on due bottoms rising with the index.
size_t CListBodyUI::FirstDueBelow(int top) const
{
    // Rows keep their stacked order through every scroll: bisect their due places.
    size_t low = 0;
    size_t high = m_stacked.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        work_meter::Count(1);
        if (DueRect(mid).bottom <= top)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Shifts each visible, non-floating header column left by dx and records the new rect in the list
// info. RefreshColumnCount runs first so that columnCount matches the header.
void CListBodyUI::ShiftColumns(int dx)
{
    if (m_pOwner == nullptr)
        return;
    m_pOwner->RefreshColumnCount();
    CListHeaderUI* header = m_pOwner->GetHeader();
    if (header == nullptr)
        return;
    UIListInfo* info = m_pOwner->GetListInfo();
    const bool hidden = !header->IsVisible();
    for (int i = 0; i < info->columnCount; ++i) {
        CControlUI* item = header->GetItemAt(i);
        // Under a hidden header each item is made visible internally for the move, so IsVisible
        // lets it through, and is hidden again after.
        if (hidden)
            item->SetInternVisible(true);
        if (item->IsVisible() && !item->IsFloat()) {
            RECT rc = item->GetPos();
            ::OffsetRect(&rc, -dx, 0);
            item->SetPos(rc, false);
            info->columns[i] = rc;
        }
        if (hidden)
            item->SetInternVisible(false);
    }
    header->Invalidate();
}

// The fast path paints the body itself, then the rows in the view and the bars. It always returns
// true, including when rcPaint misses the body.
bool CListBodyUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    // A pending layout may have left rows that are gone; a stop control needs the full walk.
    if (!m_bCarrying || IsUpdateNeeded() || stopControl != nullptr)
        return CVerticalLayoutUI::DoPaint(hDC, rcPaint, stopControl);
    RECT temp = {};
    if (!::IntersectRect(&temp, &rcPaint, &m_rcItem))
        return true;
    CUIClipGuard clip;
    CUIClipGuard::GenerateClip(hDC, temp, clip);
    CControlUI::DoPaint(hDC, rcPaint, stopControl);

    RECT inner = {};
    const RECT view = GetViewRect();
    if (::IntersectRect(&inner, &rcPaint, &view)) {
        CUIClipGuard rowClip;
        CUIClipGuard::GenerateClip(hDC, inner, rowClip);
        // Scrolling moves every row by the same amount, so the stacked order holds.
        for (size_t at = FirstDueBelow(inner.top); at < m_stacked.size(); ++at) {
            CControlUI* row = m_stacked[at];
            if (DueRect(at).top >= inner.bottom)
                break;
            const RECT& pos = row->GetPos();
            RECT meet = {};
            if (row->IsVisible() && ::IntersectRect(&meet, &pos, &inner))
                row->Paint(hDC, rcPaint, nullptr);
        }
    }
    for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        RECT meet = {};
        if (bar != nullptr && bar->IsVisible() && ::IntersectRect(&meet, &bar->GetPos(), &rcPaint))
            bar->Paint(hDC, rcPaint, nullptr);
    }
    return true;
}

// Scroll steps come from the owning list when there is one.
int CListBodyUI::GetScrollStepSize() const
{
    return m_pOwner != nullptr ? m_pOwner->GetScrollStepSize() : CVerticalLayoutUI::GetScrollStepSize();
}

void CListBodyUI::DoEvent(UIControlEvent& event)
{
    // A body that ignores the mouse passes mouse events to the owning list rather than to its
    // parent.
    if (!IsMouseEnabled() && IsMouseEvent(event.type) && m_pOwner != nullptr) {
        m_pOwner->DoEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

bool CListBodyUI::Add(CControlUI* control)
{
    Unstack();
    return CVerticalLayoutUI::Add(control);
}

bool CListBodyUI::AddAt(CControlUI* control, int index)
{
    Unstack();
    return CVerticalLayoutUI::AddAt(control, index);
}

bool CListBodyUI::Remove(CControlUI* control)
{
    Unstack();
    return CVerticalLayoutUI::Remove(control);
}

// An index out of range gives false with nothing changed. The layout is marked dirty before the
// item leaves the array.
bool CListBodyUI::RemoveAt(int index)
{
    // The place is known: the row is not looked for again, as Remove would.
    Unstack();
    CControlUI* control = GetItemAt(index);
    if (control == nullptr)
        return false;
    NeedUpdate();
    m_items.Remove(index);
    ReleaseChild(control);
    return true;
}

void CListBodyUI::RemoveAll()
{
    Unstack();
    CVerticalLayoutUI::RemoveAll();
}

bool CListBodyUI::SetItemIndex(CControlUI* control, int newIndex)
{
    Unstack();
    return CVerticalLayoutUI::SetItemIndex(control, newIndex);
}

// A null compare function gives false with the order unchanged. The function and its context are
// stored in members for the lambda to read.
bool CListBodyUI::SortItems(ListCompareFn compare, UINT_PTR context)
{
    if (compare == nullptr)
        return false;
    Unstack();
    m_pCompare = compare;
    m_compareContext = context;
    auto** first = reinterpret_cast<CControlUI**>(m_items.GetData());
    // stable_sort keeps rows that compare equal in their order, and a null entry never orders
    // before anything.
    std::stable_sort(first, first + m_items.GetSize(), [this](CControlUI* a, CControlUI* b) {
        if (a == nullptr || b == nullptr)
            return false;
        return m_pCompare(a, b, m_compareContext) < 0;
    });
    // Each list item gets its new index and is deselected, and then the owner's selection is
    // cleared with -1.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* row = static_cast<IListItemUI*>(static_cast<CControlUI*>(m_items[i])->GetInterface(L"ListItem"));
        if (row != nullptr) {
            row->SetIndex(i);
            row->Select(false);
        }
    }
    if (m_pOwner != nullptr)
        m_pOwner->SelectItem(-1, false);
    // The rows are laid out again only when attached to a manager.
    if (m_pManager != nullptr) {
        SetPos(GetPos(), true);
        Invalidate();
    }
    return true;
}

} // namespace ZvUI
