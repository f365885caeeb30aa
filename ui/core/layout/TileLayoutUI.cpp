// Tile layout: rows of equal-width tiles, row height from the tallest member, vertical scrolling only.
#include "layout/TileLayoutUI.h"

#include <cwchar>
#include <cstdlib>

#include "control/ScrollBarUI.h"
#include "layout/LayoutLimits.h"
#include "utils/UIAttributeValues.h"

namespace ZvUI {

using layout_limits::Clamp;

CTileLayoutUI::CTileLayoutUI() = default;
CTileLayoutUI::~CTileLayoutUI() = default;

LPCWSTR CTileLayoutUI::GetClass() const
{
    return L"TileLayoutUI";
}

LPVOID CTileLayoutUI::GetInterface(LPCWSTR name)
{
    if (_wcsicmp(name, L"TileLayout") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

SIZE CTileLayoutUI::GetItemSize() const
{
    // The size is stored unscaled and scaled on each read, so it follows DPI changes.
    return ScaleSizeValue(m_szItem);
}

void CTileLayoutUI::SetItemSize(int cx, int cy)
{
    // Compares the stored, unscaled values, so setting the same size again causes no relayout.
    if (m_szItem.cx == cx && m_szItem.cy == cy)
        return;
    m_szItem = SIZE{cx, cy};
    NeedUpdate();
}

void CTileLayoutUI::SetColumns(int columns)
{
    // A count of 0 or less is ignored and the previous count stays.
    if (columns <= 0)
        return;
    m_nColumns = columns;
    NeedUpdate();
}

void CTileLayoutUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    if (_wcsicmp(name, L"itemsize") == 0) {
        const SIZE size = attr::ParseSize(value);
        SetItemSize(size.cx, size.cy);
    } else if (_wcsicmp(name, L"columns") == 0) {
        SetColumns(attr::ParseInt(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CTileLayoutUI::SetPos(RECT rcPos, bool invalidate)
{
    // Fills rows left to right, one tile width per column. Each new row is first measured for its
    // tallest member. Only the needed height is reported to the bars.
    CControlUI::SetPos(rcPos, invalidate);
    RECT rc = GetInsetRect();
    if (GetCount() == 0) {
        UpdateScrollBars(rc, 0, 0);
        return;
    }

    CScrollBarUI* vbar = GetVerticalScrollBar();
    CScrollBarUI* hbar = GetHorizontalScrollBar();
    const bool vVisible = vbar != nullptr && vbar->IsVisible();
    const bool hVisible = hbar != nullptr && hbar->IsVisible();
    if (vVisible)
        rc.right -= vbar->GetFixedWidth();
    if (hVisible)
        rc.bottom -= hbar->GetFixedHeight();

    const SIZE item = GetItemSize();
    // A set item width decides the column count from the view width, for example 350 / 100 gives
    // 3. A view narrower than one item still gets 1. Without an item width, the count from
    // SetColumns stays.
    if (item.cx > 0) {
        m_nColumns = (rc.right - rc.left) / item.cx;
        if (m_nColumns == 0)
            m_nColumns = 1;
    }
    const int columns = m_nColumns;
    int width = rc.right - rc.left;
    if (hVisible)
        width += hbar->GetScrollRange();
    // All tiles share the scrolled width evenly. For example, 350 / 3 gives 116, and the 2 left
    // over stay unused at the right.
    const int w = width / columns;

    const int x0 = rc.left - (hVisible ? hbar->GetScrollPos() : 0);
    int x = x0;
    int y = rc.top - (vVisible ? vbar->GetScrollPos() : 0);
    const int childPadding = GetChildPadding();
    // Inner columns lose half the padding on each side. The first and last columns lose half only
    // on their inner side, so the outer edges stay flush.
    const int half = childPadding / 2;
    int placed = 0;
    int rowHeight = 0;
    int heightNeeded = 0;

    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (IsPlacedApart(child, i))
            continue;

        // At the start of each row, the next columns' worth of visible, non-floating children are
        // measured to fix the row height before any of them is placed.
        if (placed % columns == 0) {
            // The row is as tall as its tallest member at the width it will get.
            int j = 0;
            for (int k = i; k < GetCount() && j < columns; ++k) {
                CControlUI* member = GetItemAt(k);
                if (!member->IsVisible() || member->IsFloat())
                    continue;
                const RECT p = member->GetPadding();
                const int gap = (j == 0 || j + 1 == columns) ? half : childPadding;
                // The width offered to each member is its column width less paddings and its gap,
                // clamped to its own min and max.
                const int available =
                    Clamp(w - p.left - p.right - gap, member->GetMinWidth(), member->GetMaxWidth());
                SIZE sz = member->EstimateSize(SIZE{available, 9999});
                sz.cy = Clamp(sz.cy, member->GetMinHeight(), member->GetMaxHeight());
                if (sz.cy + p.top + p.bottom > rowHeight)
                    rowHeight = sz.cy + p.top + p.bottom;
                ++j;
            }
        }

        const int column = placed % columns;
        const RECT p = child->GetPadding();
        RECT tile = {x + p.left + half, y + p.top, x + w - p.right - half, y + rowHeight};
        if (column == 0)
            tile.left = x + p.left;
        if (column + 1 == columns)
            tile.right = x + w - p.right;

        // An estimate of 0 in either direction fills the tile.
        SIZE sz = child->EstimateSize(SIZE{tile.right - tile.left, tile.bottom - tile.top});
        if (sz.cx == 0)
            sz.cx = tile.right - tile.left;
        if (sz.cy == 0)
            sz.cy = tile.bottom - tile.top;
        sz.cx = Clamp(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        sz.cy = Clamp(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        // The child is centered in its tile. For example, a tile from 0 to 116 with a child 80
        // wide gives left 18.
        const int left = (tile.left + tile.right - sz.cx) / 2;
        const int top = (tile.top + tile.bottom - sz.cy) / 2;
        child->SetPos(RECT{left, top, left + sz.cx, top + sz.cy}, true);

        ++placed;
        // A full row sends x back to the row start and moves y down by the row height and padding.
        // rowHeight is reset so the next row measures itself again.
        if (placed % columns == 0) {
            x = x0;
            y += rowHeight + childPadding;
            rowHeight = 0;
        } else {
            x += w;
        }
        // Measured from the unscrolled top: rc.top 10, scroll 40 and tile bottom 300 give 330.
        heightNeeded = tile.bottom - rc.top + (vVisible ? vbar->GetScrollPos() : 0);
    }

    // The width needed is passed as 0, so the horizontal bar is never asked to show overflow.
    UpdateScrollBars(rc, 0, heightNeeded);
}

} // namespace ZvUI
