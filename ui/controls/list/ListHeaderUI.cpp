// List header: measures and places its items left to right; the list copies their rectangles.
#include "list/ListHeaderUI.h"

#include <algorithm>

#include "control/ScrollBarUI.h"
#include "list/ListHeaderItemUI.h"
#include "list/ListSupport.h"
#include "list/ListUI.h"
#include "manager/PaintManagerUI.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using list_support::Is;

namespace {

int ClampTo(int value, int lo, int hi)
{
    // max is taken before min, so hi wins when lo exceeds hi.
    return std::min(std::max(value, lo), hi);
}

} // namespace

LPCWSTR CListHeaderUI::GetClass() const
{
    return L"ListHeaderUI";
}

LPVOID CListHeaderUI::GetInterface(LPCWSTR name)
{
    if (Is(name, L"ListHeader"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE available)
{
    work_count::Add(work_count::kMeasured);
    // Each item is asked once: a header nested in a header asked twice doubled with each level.
    const bool measureHeight = GetFixedHeight() == 0 && m_pManager != nullptr;
    SIZE size = {0, 0};
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const SIZE item = static_cast<CControlUI*>(m_items[i])->EstimateSize(available);
        size.cx += item.cx;
        size.cy = std::max<LONG>(size.cy, item.cy);
    }
    // Without a fixed height the header is at least the default font height plus 6 scaled pixels,
    // even over shorter items; with one, the fixed height replaces the tallest item.
    if (measureHeight) {
        const int least = m_pManager->GetDefaultFontInfo()->metrics.tmHeight + list_support::Scale(*this, 6);
        size.cy = std::max<LONG>(size.cy, least);
    } else {
        size.cy = GetFixedHeight();
    }
    // Never narrower than the width offered, even when the items sum to less.
    size.cx = std::max<LONG>(size.cx, available.cx);
    return size;
}

CListUI* CListHeaderUI::OwnerList() const
{
    // Only a parent list whose header is this control counts; a header placed elsewhere in a list
    // gets null.
    auto* list = m_pParent != nullptr ? static_cast<CListUI*>(m_pParent->GetInterface(L"List")) : nullptr;
    return list != nullptr && list->GetHeader() == this ? list : nullptr;
}

// Items added through the header itself, as a list built in code does, are columns at once: the
// rows take their texts before any layout.
bool CListHeaderUI::Add(CControlUI* control)
{
    // The column count is refreshed whether or not the base accepted the control.
    const bool added = CHorizontalLayoutUI::Add(control);
    if (CListUI* list = OwnerList())
        list->RefreshColumnCount();
    return added;
}

bool CListHeaderUI::AddAt(CControlUI* control, int index)
{
    const bool added = CHorizontalLayoutUI::AddAt(control, index);
    if (CListUI* list = OwnerList())
        list->RefreshColumnCount();
    return added;
}

bool CListHeaderUI::Remove(CControlUI* control)
{
    const bool removed = CHorizontalLayoutUI::Remove(control);
    if (CListUI* list = OwnerList())
        list->RefreshColumnCount();
    return removed;
}

void CListHeaderUI::RemoveAll()
{
    CHorizontalLayoutUI::RemoveAll();
    if (CListUI* list = OwnerList())
        list->RefreshColumnCount();
}

void CListHeaderUI::SetPos(RECT rc, bool invalidate)
{
    PlaceItems(rc, invalidate);
    // They are also placed here alone, without the list's layout: the list's columns follow
    // every placing, so its rows never read a column it has not seen.
    if (CListUI* list = OwnerList())
        list->RefreshColumns();
}

void CListHeaderUI::PlaceItems(RECT rc, bool invalidate)
{
    // The header's own rectangle is set first; items are then placed inside its inset rectangle.
    CControlUI::SetPos(rc, invalidate);
    rc = GetInsetRect();
    if (m_items.IsEmpty())
        return;

    SIZE avail = {rc.right - rc.left, rc.bottom - rc.top};
    const int childPadding = GetChildPadding();

    int adjustable = 0;
    int fixed = 0;
    int count = 0;
    // The first pass sums what fixed items, paddings and gaps take; an item estimating zero width
    // shares what is left. Example: avail 400, items 100, 0 and 0, no padding or gap: fixed 100,
    // two adjustable, share 150.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* item = static_cast<CControlUI*>(m_items[i]);
        if (!item->IsVisible() || item->IsFloat())
            continue;
        const SIZE sz = item->EstimateSize(avail);
        const RECT p = item->GetPadding();
        if (sz.cx == 0)
            ++adjustable;
        else
            fixed += ClampTo(sz.cx, item->GetMinWidth(), item->GetMaxWidth());
        fixed += p.left + p.right;
        ++count;
    }
    if (count > 1)
        fixed += (count - 1) * childPadding;

    // The rows lose the width of the body's vertical bar; the header follows them.
    int scaleWidth = avail.cx;
    auto* parentContainer = m_pParent != nullptr ? static_cast<CContainerUI*>(m_pParent->GetInterface(L"Container")) : nullptr;
    if (parentContainer != nullptr) {
        // Both the width shared out and the base for percentages lose the visible bar's fixed
        // width.
        CScrollBarUI* bar = parentContainer->GetVerticalScrollBar();
        if (bar != nullptr && bar->IsVisible()) {
            avail.cx -= bar->GetFixedWidth();
            scaleWidth -= bar->GetFixedWidth();
        }
    }
    // The share never goes negative when fixed items overflow the width.
    const int share = adjustable > 0 ? std::max<int>(0, (avail.cx - fixed) / adjustable) : 0;

    int x = rc.left;
    int remaining = avail.cx;
    int adjustableDone = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* item = static_cast<CControlUI*>(m_items[i]);
        if (IsPlacedApart(item, i))
            continue;
        const RECT p = item->GetPadding();
        remaining -= p.left;
        int width = 0;
        auto* headerItem = static_cast<CListHeaderItemUI*>(item->GetInterface(L"ListHeaderItem"));
        // With scaleheader on, a header item takes its percent of scaleWidth: 380 wide at scale 25
        // gives 95.
        if (m_bScaleHeader && headerItem != nullptr)
            width = scaleWidth * headerItem->GetScale() / 100;
        else
            width = item->EstimateSize(SIZE{remaining, avail.cy}).cx;
        if (width == 0) {
            ++adjustableDone;
            // The last adjustable item takes all that remains, less its right padding, absorbing
            // rounding: in the example the third item gets 400-100-150=150.
            width = adjustableDone == adjustable ? std::max<int>(0, remaining - static_cast<int>(p.right)) : share;
        }
        if (width != 0)
            width = ClampTo(width, item->GetMinWidth(), item->GetMaxWidth());
        int height = item->GetFixedHeight();
        // Unless fixed, an item fills the inset height less its vertical padding.
        if (height == 0)
            height = std::max<int>(0, rc.bottom - rc.top - p.top - p.bottom);
        height = ClampTo(height, item->GetMinHeight(), item->GetMaxHeight());
        const RECT placed = {x + p.left, rc.top + p.top, x + p.left + width + p.right, rc.top + p.top + height};
        item->SetPos(placed, false);
        // x moves past the width, both paddings and the gap; remaining already lost the left
        // padding above.
        x += width + p.left + p.right + childPadding;
        remaining -= width + childPadding + p.right;
    }
}

void CListHeaderUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    // A value IsTrue accepts turns scaling on and any other turns it off; every other attribute
    // goes to the horizontal layout.
    if (Is(name, L"scaleheader"))
        m_bScaleHeader = list_support::IsTrue(value);
    else
        CHorizontalLayoutUI::SetAttribute(name, value);
}

} // namespace ZvUI
