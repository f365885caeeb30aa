#pragma once
// The scrolling body of a list: stacks the rows, keeps the header in step with horizontal scrolling, sorts.

#include <vector>

#include "layout/VerticalLayoutUI.h"

namespace ZvUI {

class CListUI;

// Negative, zero or positive, like strcmp; context is the caller's value.
using ListCompareFn = int (*)(CControlUI* first, CControlUI* second, UINT_PTR context);

class CListRowPlacement;

class CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* owner) : m_pOwner(owner) {}

    // A row added, removed or moved ends what the last layout knew of the rows' order.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    bool SetItemIndex(CControlUI* control, int newIndex) override;

    void SetPos(RECT rc, bool invalidate = true) override;
    void SetScrollPos(SIZE pos, bool notify = true) override;
    int GetScrollStepSize() const override;
    void DoEvent(UIControlEvent& event) override;
    // Paints only the rows that reach into the paint rectangle, found by bisection.
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

    // Renumbers every row and clears the selection; false without a compare function.
    bool SortItems(ListCompareFn compare, UINT_PTR context);
    CListUI* GetOwner() const { return m_pOwner; }
    // How far every row has been scrolled in all, for rows that are placed only when they are seen.
    LONGLONG GetCarriedShiftX() const { return m_carriedX; }
    LONGLONG GetCarriedShiftY() const { return m_carriedY; }

protected:
    // Rows in view before or after the scroll are placed; every other row is only told that it
    // is due further on, and goes there when it is seen or asked for.
    void ScrollChildren(SIZE offset) override;
    // A point lies in one stacked row at most: the rows around it are asked, not every row.
    CControlUI* FindInChildren(FindControlProc proc, LPVOID data, UINT flags) override;

private:
    // An attached bar is shown, ranged and hidden here rather than by the container.
    void UpdateAttachedBars(RECT rc, int requiredWidth, int requiredHeight);
    // Moves the header's items with the rows and copies their rectangles into the columns.
    void ShiftColumns(int dx);

    // Forgets the order the last layout found; rows it left behind are placed by the next one.
    void Unstack();
    // The rectangle the row at m_stacked[at] is due at, whether or not it has been moved there.
    RECT DueRect(size_t at) const;
    // The first stacked row whose due bottom lies below top.
    size_t FirstDueBelow(int top) const;

    CListUI* m_pOwner = nullptr;
    // The rows the last layout stacked, top to bottom, and where each can be told its place; only
    // while m_bCarrying. Otherwise the rows were placed otherwise (floating rows, tiles, a child
    // that is no list row) or have changed since, and every child is painted as a container does.
    std::vector<CControlUI*> m_stacked;
    std::vector<CListRowPlacement*> m_places;
    bool m_bCarrying = false;
    // Some row has been left behind since the last layout.
    bool m_bRowsBehind = false;
    // The rows last placed where they are seen.
    std::vector<CControlUI*> m_shown;
    LONGLONG m_carriedX = 0;
    LONGLONG m_carriedY = 0;
    ListCompareFn m_pCompare = nullptr;
    UINT_PTR m_compareContext = 0;
};

} // namespace ZvUI
