// List control: header and body, selection bookkeeping, keyboard and wheel, looks of the rows.
#include "list/ListUI.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "control/ScrollBarUI.h"
#include "list/ListHeaderItemUI.h"
#include "list/ListHeaderUI.h"
#include "list/ListSupport.h"
#include "manager/PaintManagerUI.h"

namespace ZvUI {

using list_support::Is;
using list_support::IsTrue;
using list_support::ParseColor;

namespace {

// Matches by class name substring, so any class whose name contains it counts as a header item.
bool IsHeaderItem(CControlUI* control)
{
    return wcsstr(control->GetClass(), L"ListHeaderItemUI") != nullptr;
}

} // namespace

CListUI::CListUI()
{
    // The header is added before the body, and CListUI::Add puts a header at position 0, so the
    // header lies above the rows in the vertical layout.
    m_pList = new CListBodyUI(this);
    m_pHeader = new CListHeaderUI;
    Add(m_pHeader);
    Add(m_pList);
}

LPCWSTR CListUI::GetClass() const
{
    return L"ListUI";
}

LPVOID CListUI::GetInterface(LPCWSTR name)
{
    // The list answers to its own name, to its IListUI side and to the IListOwnerUI side that rows
    // call back into.
    if (Is(name, L"List"))
        return this;
    if (Is(name, L"IList"))
        return static_cast<IListUI*>(this);
    if (Is(name, L"IListOwner"))
        return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

UINT CListUI::GetControlFlags() const
{
    return ControlFlagTabStop;
}

// --- rows ---

IListItemUI* CListUI::RowAt(int index) const
{
    CControlUI* row = m_pList->GetItemAt(index);
    // Null for an index outside the body or for a child that is not a list item.
    return row != nullptr ? static_cast<IListItemUI*>(row->GetInterface(L"ListItem")) : nullptr;
}

CControlUI* CListUI::GetItemAt(int index) const
{
    return m_pList->GetItemAt(index);
}

int CListUI::GetCount() const
{
    return m_pList->GetCount();
}

int CListUI::GetItemIndex(CControlUI* control) const
{
    // A header has its place among the list's own children, a header item its place in the header,
    // and anything else is looked for among the rows.
    if (control == nullptr)
        return -1;
    if (control->GetInterface(L"ListHeader") != nullptr)
        return CVerticalLayoutUI::GetItemIndex(control);
    if (IsHeaderItem(control) && m_pHeader != nullptr)
        return m_pHeader->GetItemIndex(control);
    return RowIndexOf(control);
}

int CListUI::RowIndexOf(CControlUI* control) const
{
    // A row of the body knows its place; anything else is looked for.
    if (auto* row = static_cast<IListItemUI*>(control->GetInterface(L"ListItem"))) {
        // The row's stored index is trusted only when the body agrees the row is there; otherwise
        // the body's own search answers, -1 for a control that is not a row.
        const int index = row->GetIndex();
        if (m_pList->GetItemAt(index) == control)
            return index;
    }
    return m_pList->GetItemIndex(control);
}

void CListUI::RefreshColumnCount()
{
    // No header gives zero columns; more header items than kListMaxColumns count as the maximum.
    m_ListInfo.columnCount = m_pHeader != nullptr ? std::min(m_pHeader->GetCount(), kListMaxColumns) : 0;
}

void CListUI::RefreshColumns()
{
    RefreshColumnCount();
    for (int i = 0; i < m_ListInfo.columnCount; ++i) {
        CControlUI* item = m_pHeader->GetItemAt(i);
        // Hidden and floating header items keep whatever rectangle their slot held before.
        if (!item->IsVisible() || item->IsFloat())
            continue;
        m_ListInfo.columns[i] = item->GetPos();
    }
}

void CListUI::AddHeaderItem(CControlUI* item, int index)
{
    // A negative index appends.
    if (index < 0)
        m_pHeader->Add(item);
    else
        m_pHeader->AddAt(item, index);
    RefreshColumnCount();
}

void CListUI::RenumberRows(int from)
{
    // Every row from `from` on gets its current position as its index; a negative `from` starts at
    // row 0.
    for (int i = std::max(from, 0); i < m_pList->GetCount(); ++i) {
        IListItemUI* row = RowAt(i);
        if (row != nullptr)
            row->SetIndex(i);
    }
}

// The callers' upper bound of INT_MAX - 1 keeps index + 1 in range. Example: a row inserted at 2
// calls this with (2, INT_MAX - 1, 1), and selected {1, 2, 5} becomes {1, 3, 6}.
void CListUI::RenumberSelection(int from, int to, int delta)
{
    // Rows in from..to (inclusive) moved by delta; the set keeps naming the same rows.
    m_selection.RenumberAll([from, to, delta](int index) { return index >= from && index <= to ? index + delta : index; });
}

bool CListUI::Add(CControlUI* control)
{
    if (control == nullptr)
        return false;
    if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
        // A new header replaces the current one only when there is none or it has no items;
        // otherwise m_pHeader stays as it was while the new one is still inserted.
        if (header != m_pHeader && (m_pHeader == nullptr || m_pHeader->GetCount() == 0)) {
            if (m_pHeader != nullptr)
                CVerticalLayoutUI::Remove(m_pHeader);
            m_pHeader = header;
        }
        RefreshColumnCount();
        // Headers always go in at position 0, above the body.
        return CVerticalLayoutUI::AddAt(control, 0);
    }
    if (IsHeaderItem(control)) {
        // A header item is refused when there is no header to take it.
        if (m_pHeader == nullptr)
            return false;
        AddHeaderItem(control, -1);
        return true;
    }
    if (auto* row = static_cast<IListItemUI*>(control->GetInterface(L"ListItem"))) {
        row->SetOwner(this);
        // The index is the row count before the add, the slot the row takes at the end.
        row->SetIndex(GetCount());
        return m_pList->Add(control);
    }
    // Anything else becomes a child of the list itself, beside the header and the body.
    return CVerticalLayoutUI::Add(control);
}

bool CListUI::AddAt(CControlUI* control, int index)
{
    if (control == nullptr)
        return false;
    // Headers, and header items while there is no header, go through Add, and the index is
    // ignored.
    if (control->GetInterface(L"ListHeader") != nullptr || (IsHeaderItem(control) && m_pHeader == nullptr))
        return Add(control);
    if (IsHeaderItem(control)) {
        if (!m_pHeader->AddAt(control, index))
            return false;
        RefreshColumnCount();
        return true;
    }
    // Any control, list item or not, goes into the body at index and shifts the rows after it.
    if (!m_pList->AddAt(control, index))
        return false;
    auto* row = static_cast<IListItemUI*>(control->GetInterface(L"ListItem"));
    if (row != nullptr) {
        row->SetOwner(this);
        row->SetIndex(index);
    }
    // Rows after the new one are renumbered, and the selection, current row, anchor and expanded
    // row at or after index move down one: with the current row at 4, an insert at 2 makes it 5.
    RenumberRows(index + 1);
    // Every selected row at or after the new one moved down by one.
    RenumberSelection(index, INT_MAX - 1, 1);
    if (m_iCurSel >= index)
        ++m_iCurSel;
    if (m_iAnchor >= index)
        ++m_iAnchor;
    if (m_iExpandedItem >= index)
        ++m_iExpandedItem;
    return true;
}

bool CListUI::Remove(CControlUI* control)
{
    if (control == nullptr)
        return false;
    if (control->GetInterface(L"ListHeader") != nullptr) {
        // The list forgets a header it no longer holds, so nothing reaches it once it is freed.
        const bool removed = CVerticalLayoutUI::Remove(control);
        if (removed && control == m_pHeader) {
            m_pHeader = nullptr;
            RefreshColumnCount();
        }
        return removed;
    }
    // A header item counts only when the current header holds it.
    if (IsHeaderItem(control) && m_pHeader != nullptr && m_pHeader->GetItemIndex(control) >= 0) {
        const bool removed = m_pHeader->Remove(control);
        RefreshColumnCount();
        return removed;
    }
    // -1 for a control that is not a row of the body, which is then refused.
    const int index = RowIndexOf(control);
    if (index < 0)
        return false;
    // The keys went to the row (or a part of it) that goes: the list must go on taking them.
    const bool hadFocus = list_support::HoldsFocus(*control);
    // When the body refuses the removal, indices, selection and focus are left as they were.
    if (!m_pList->RemoveAt(index))
        return false;
    RenumberRows(index);
    // Read before RemoveSelected, which sets m_iCurSel to -1 when it names this row.
    const bool wasCurrent = index == m_iCurSel;

    // The removed row leaves the set and every later row moves up by one.
    RemoveSelected(index);
    // After removing row 3, a selected row 5 becomes 4.
    RenumberSelection(index + 1, INT_MAX - 1, -1);
    // The anchor and the expanded row are dropped when they were the removed row and move up one
    // when they came after it.
    if (m_iAnchor == index)
        m_iAnchor = -1;
    else if (m_iAnchor > index)
        --m_iAnchor;
    if (m_iExpandedItem == index)
        m_iExpandedItem = -1;
    else if (m_iExpandedItem > index)
        --m_iExpandedItem;

    if (wasCurrent) {
        m_iCurSel = -1;
        // The row that moved into the removed place becomes current, or failing that the nearest
        // earlier selectable row: removing row 9 of 10 starts at 9, clamped to 8. Focus goes to it
        // only when the removed row held focus.
        SelectItem(FindSelectableRow(index, false), hadFocus);
    } else if (index < m_iCurSel) {
        // A removal before the current row moves it up one.
        --m_iCurSel;
    }
    TakeLostFocus(hadFocus);
    return true;
}

void CListUI::TakeLostFocus(bool lost)
{
    // The row selected in its place has it already; otherwise the list itself.
    if (lost && m_pManager != nullptr && m_pManager->GetFocus() == nullptr)
        SetFocus();
}

bool CListUI::RemoveAt(int index)
{
    // An index outside the body gives false.
    CControlUI* row = m_pList->GetItemAt(index);
    return row != nullptr && Remove(row);
}

void CListUI::RemoveAll()
{
    // Focus is tested on the whole body before its rows go.
    const bool hadFocus = list_support::HoldsFocus(*m_pList);
    m_iCurSel = -1;
    m_iAnchor = -1;
    m_iExpandedItem = -1;
    // The set is emptied without deselecting each row, since every row is removed next.
    m_selection.Empty();
    m_pList->RemoveAll();
    TakeLostFocus(hadFocus);
}

bool CListUI::SetItemIndex(CControlUI* control, int newIndex)
{
    if (control == nullptr)
        return false;
    // Each container refuses a place outside its children before it moves anything.
    if (control->GetInterface(L"ListHeader") != nullptr)
        return CVerticalLayoutUI::SetItemIndex(control, newIndex);
    // A header item moves only inside the header that holds it.
    if (IsHeaderItem(control) && m_pHeader != nullptr && m_pHeader->GetItemIndex(control) >= 0)
        return m_pHeader->SetItemIndex(control, newIndex);
    // The row is found by the body's search, not by its stored index.
    const int oldIndex = m_pList->GetItemIndex(control);
    if (oldIndex < 0)
        return false;
    // The same place counts as success, with nothing renumbered.
    if (oldIndex == newIndex)
        return true;
    if (!m_pList->SetItemIndex(control, newIndex))
        return false;
    // Only rows from the lower of the two places on change index.
    RenumberRows(std::min(oldIndex, newIndex));

    // The selection follows its rows: the moved one jumps, those between shift by one.
    const auto moved = [oldIndex, newIndex](int index) {
        // Moving row 1 to 4 maps 1 to 4 and 2, 3, 4 to 1, 2, 3; moving row 4 to 1 maps 4 to 1 and
        // 1, 2, 3 to 2, 3, 4.
        if (index == oldIndex)
            return newIndex;
        if (oldIndex < newIndex && index > oldIndex && index <= newIndex)
            return index - 1;
        if (newIndex < oldIndex && index >= newIndex && index < oldIndex)
            return index + 1;
        return index;
    };
    m_selection.RenumberAll(moved);
    // Each marker is mapped only when set, so -1 stays -1.
    if (m_iCurSel >= 0)
        m_iCurSel = moved(m_iCurSel);
    if (m_iAnchor >= 0)
        m_iAnchor = moved(m_iAnchor);
    if (m_iExpandedItem >= 0)
        m_iExpandedItem = moved(m_iExpandedItem);
    return true;
}

// --- selection ---

bool CListUI::HasSelected(int index) const
{
    return m_selection.Has(index);
}

void CListUI::RemoveSelected(int index)
{
    // Removing an index that is not selected changes only the current row when it matches.
    m_selection.Remove(index);
    if (m_iCurSel == index)
        m_iCurSel = -1;
}

bool CListUI::IsSelectableRow(int index) const
{
    CControlUI* row = m_pList->GetItemAt(index);
    // A row can be selected only when it is a list item, visible and enabled.
    return row != nullptr && row->GetInterface(L"ListItem") != nullptr && row->IsVisible() && row->IsEnabled();
}

int CListUI::FindSelectableRow(int index, bool forward) const
{
    const int count = m_pList->GetCount();
    if (count == 0)
        return -1;
    // The start is clamped into range first, then only one direction is searched: with 5 rows, a
    // forward search from 7 looks at row 4 alone.
    index = std::min(std::max(index, 0), count - 1);
    for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1) {
        if (IsSelectableRow(i))
            return i;
    }
    return -1;
}

void CListUI::RaiseItemSelect(int index, int anchor)
{
    // The selected index travels in wParam and the anchor in lParam; callers pass 0 as anchor when
    // no Shift range was made.
    if (m_pManager != nullptr)
        m_pManager->RaiseNotify(this, L"itemselect", static_cast<WPARAM>(index), static_cast<LPARAM>(anchor));
}

int CListUI::GetCurSel() const
{
    // The first row in selection order, not m_iCurSel: after Ctrl adds rows 5 and then 2, this
    // gives 5 while m_iCurSel is 2.
    return m_selection.IsEmpty() ? -1 : m_selection.At(0);
}

int CListUI::GetNextSelItem(int after) const
{
    // Follows the selection order, not row order, and gives -1 at the end.
    return m_selection.Next(after);
}

bool CListUI::SelectItem(int index, bool takeFocus)
{
    // A plain selection ends any Shift range, and every other row is deselected first, even for a
    // negative index, which so clears the selection and returns false.
    m_iAnchor = -1;
    UnSelectItem(index, true);
    if (index < 0)
        return false;
    // An already selected row returns true with no notification, the others now deselected.
    if (HasSelected(index))
        return true;
    CControlUI* control = m_pList->GetItemAt(index);
    IListItemUI* row = RowAt(index);
    if (row == nullptr || !row->Select(true))
        return false;
    // The row's Select comes back here and raises "itemselect", whose handler may have removed
    // or moved the row: then it is not ours to add or focus.
    if (m_pList->GetItemAt(index) != control)
        return false;
    // Only a change of current row raises "itemselect"; the nested call from the row's Select has
    // already set m_iCurSel, so this outer call does not raise it a second time.
    const int previous = m_iCurSel;
    m_iCurSel = index;
    m_selection.Add(index);
    EnsureVisible(index);
    if (takeFocus)
        control->SetFocus();
    // No notification when the current row was already index.
    if (previous != m_iCurSel)
        RaiseItemSelect(index, 0);
    return true;
}

bool CListUI::SelectMultiItem(int index, bool takeFocus)
{
    // Without multiple selection this is a plain SelectItem.
    if (!m_bMultiSel)
        return SelectItem(index, takeFocus);
    if (index < 0) {
        UnSelectAllItems();
        return true;
    }
    // The anchor is set once, at the first multiple step, to the current row or else to index; a
    // plain SelectItem resets it to -1.
    if (m_iAnchor == -1)
        m_iAnchor = m_iCurSel >= 0 ? m_iCurSel : index;
    CControlUI* control = m_pList->GetItemAt(index);
    IListItemUI* row = RowAt(index);
    // A row that is disabled or not a list item is refused without touching the selection.
    if (row == nullptr || !control->IsEnabled())
        return false;

    // Makes index the latest entry in the order and the current row; the notification carries 0 as
    // anchor.
    const auto addOne = [&] {
        if (!row->SelectMulti(true))
            return false;
        m_iCurSel = index;
        m_selection.Add(index);
        EnsureVisible(index);
        if (takeFocus)
            control->SetFocus();
        RaiseItemSelect(index, 0);
        return true;
    };

    if (::GetKeyState(VK_CONTROL) < 0) {
        // Ctrl toggles: an unselected row is added, a selected one is taken out, which also clears
        // the current row when it was this one.
        if (!row->IsSelected())
            return addOne();
        if (!row->SelectMulti(false))
            return false;
        RemoveSelected(index);
        return true;
    }
    if (::GetKeyState(VK_SHIFT) < 0) {
        const int anchor = m_iAnchor;
        UnSelectAllItems();
        m_iAnchor = anchor;
        // Every enabled list item between anchor and index inclusive is selected, in ascending
        // order whichever way the range runs: anchor 2 and index 5 select 2, 3, 4, 5, so GetCurSel
        // gives 2 while m_iCurSel is 5.
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i) {
            CControlUI* each = m_pList->GetItemAt(i);
            IListItemUI* eachRow = RowAt(i);
            if (eachRow == nullptr || !each->IsEnabled() || !eachRow->SelectMulti(true))
                continue;
            m_selection.Add(i);
        }
        m_iCurSel = index;
        EnsureVisible(index);
        if (takeFocus)
            control->SetFocus();
        RaiseItemSelect(index, anchor);
        return true;
    }
    // With neither key held the row is added and the rest stay selected.
    return addOne();
}

bool CListUI::UnSelectItem(int index, bool others)
{
    // For one row: only an enabled, selected list item is deselected, and anything else gives
    // false.
    if (!others) {
        if (index < 0)
            return false;
        CControlUI* control = m_pList->GetItemAt(index);
        IListItemUI* row = RowAt(index);
        if (row == nullptr || !control->IsEnabled() || !HasSelected(index) || !row->SelectMulti(false))
            return false;
        RemoveSelected(index);
        return true;
    }
    // Walks the order from the back, so RemoveAt never shifts a position still to be visited;
    // disabled rows and the row at index keep their selection, and the result is true whatever was
    // deselected.
    for (int i = m_selection.GetSize() - 1; i >= 0; --i) {
        const int selected = m_selection.At(i);
        if (selected == index)
            continue;
        CControlUI* control = m_pList->GetItemAt(selected);
        IListItemUI* row = RowAt(selected);
        if (row == nullptr || !control->IsEnabled() || !row->SelectMulti(false))
            continue;
        m_selection.RemoveAt(i);
        if (m_iCurSel == selected)
            m_iCurSel = -1;
    }
    return true;
}

void CListUI::SelectAllItems()
{
    // Visible, enabled list items are added in row order, so the current row ends as the last of
    // them; rows already selected keep their place in the order.
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        CControlUI* control = m_pList->GetItemAt(i);
        IListItemUI* row = RowAt(i);
        if (row == nullptr || !control->IsVisible() || !control->IsEnabled() || !row->SelectMulti(true))
            continue;
        m_selection.Add(i);
        m_iCurSel = i;
    }
}

void CListUI::UnSelectAllItems()
{
    for (int i = 0; i < m_selection.GetSize(); ++i) {
        const int selected = m_selection.At(i);
        CControlUI* control = m_pList->GetItemAt(selected);
        IListItemUI* row = RowAt(selected);
        // Disabled rows keep their flag, but the set is emptied all the same.
        if (row != nullptr && control->IsEnabled())
            row->SelectMulti(false);
    }
    m_selection.Empty();
    m_iCurSel = -1;
}

void CListUI::SetMultiSelect(bool multiSelect)
{
    m_bMultiSel = multiSelect;
    // Turning multiple selection off deselects every row, not all but one.
    if (!multiSelect)
        UnSelectAllItems();
}

bool CListUI::ExpandItem(int index, bool expand)
{
    // With single expansion the expanded row collapses first, even when the call only collapses:
    // ExpandItem(i, false) collapses whichever row was expanded, not row i. With multi-expansion
    // m_iExpandedItem records only the latest row.
    if (m_iExpandedItem >= 0 && !m_ListInfo.multiExpandable) {
        IListItemUI* expanded = RowAt(m_iExpandedItem);
        if (expanded != nullptr)
            expanded->Expand(false);
        m_iExpandedItem = -1;
    }
    if (expand) {
        CControlUI* control = m_pList->GetItemAt(index);
        IListItemUI* row = RowAt(index);
        if (row == nullptr || !control->IsVisible())
            return false;
        // Recorded before the row's Expand runs and reset to -1 when the row refuses.
        m_iExpandedItem = index;
        if (!row->Expand(true)) {
            m_iExpandedItem = -1;
            return false;
        }
    }
    NeedUpdate();
    return true;
}

void CListUI::EnsureVisible(int index)
{
    // Nothing scrolls while m_iCurSel is negative, whatever index asks for.
    if (m_iCurSel < 0)
        return;
    CControlUI* row = m_pList->GetItemAt(index);
    if (row == nullptr)
        return;
    RECT item = row->GetPos();
    // The vertical bar is not subtracted, since only the area's top and bottom are used.
    const RECT area = list_support::ShownArea(*m_pList, false);
    // The smallest scroll that brings the row's nearer edge into view: a row with top 40 under an
    // area starting at 60 scrolls by -20; a row with bottom 130 over an area ending at 100 scrolls
    // by 30.
    int dy = 0;
    if (item.top < area.top)
        dy = item.top - area.top;
    else if (item.bottom > area.bottom)
        dy = item.bottom - area.bottom;
    if (dy == 0)
        return;
    SIZE pos = m_pList->GetScrollPos();
    pos.cy += dy;
    m_pList->SetScrollPos(pos);
}

bool CListUI::SortItems(ListCompareFn compare, UINT_PTR context)
{
    // A refused sort, or a missing body, leaves the selection and markers as they were.
    if (m_pList == nullptr || !m_pList->SortItems(compare, context))
        return false;
    // Every row was deselected and renumbered: nothing in the set names a row any more.
    m_selection.Empty();
    m_iCurSel = -1;
    m_iAnchor = -1;
    m_iExpandedItem = -1;
    return true;
}

// The list itself has no editable or combo columns; these are its answers for every column.
bool CListUI::IsColumnEditable(int /*column*/)
{
    return false;
}

CControlUI* CListUI::GetCellEditor()
{
    return nullptr;
}

bool CListUI::IsColumnComboable(int /*column*/)
{
    return false;
}

CControlUI* CListUI::GetCellCombo()
{
    return nullptr;
}

void CListUI::OnRowsMoved(bool /*scrolled*/) {}

// --- layout ---

void CListUI::SetPos(RECT rc, bool invalidate)
{
    // The base lays out header and body first; the columns are read afterwards.
    CVerticalLayoutUI::SetPos(rc, invalidate);
    if (m_pHeader == nullptr)
        return;
    // A hidden header is still laid out, flat, so that the rows get their columns.
    const bool hidden = !m_pHeader->IsVisible();
    if (hidden) {
        // Items are marked visible inside the header so it lays them out in a zero-height strip at
        // the top, the columns are read, then the items are hidden again.
        for (int i = 0; i < m_pHeader->GetCount(); ++i)
            m_pHeader->GetItemAt(i)->SetInternVisible(true);
        m_pHeader->SetPos(RECT{rc.left, rc.top, rc.right, rc.top}, false);
    }
    RefreshColumns();
    if (hidden) {
        for (int i = 0; i < m_pHeader->GetCount(); ++i)
            m_pHeader->GetItemAt(i)->SetInternVisible(false);
    }
    // The body is laid out again at its own rectangle so its rows are placed against the columns
    // just read.
    m_pList->SetPos(m_pList->GetPos(), invalidate);
}

void CListUI::Move(SIZE offset, bool invalidate)
{
    CVerticalLayoutUI::Move(offset, invalidate);
    // A hidden header is moved along too, without repainting, so its column rectangles keep
    // matching the list.
    if (m_pHeader != nullptr && !m_pHeader->IsVisible())
        m_pHeader->Move(offset, false);
}

// --- events ---

void CListUI::DoEvent(UIControlEvent& event)
{
    // With the mouse turned off, mouse events go to the parent, or to the base when there is none.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->DoEvent(event);
        else
            CVerticalLayoutUI::DoEvent(event);
        return;
    }
    // A disabled list neither selects nor scrolls; the wheel goes on to what holds it.
    if (!IsEnabled() && (event.type == EventKeyDown || event.type == EventScrollWheel)) {
        // A disabled list lets the base handle keys and the wheel.
        CVerticalLayoutUI::DoEvent(event);
        return;
    }
    switch (event.type) {
    case EventSetFocus:
        m_bFocused = true;
        return;
    case EventKillFocus:
        m_bFocused = false;
        return;
    case EventKeyDown:
        switch (event.keyChar) {
        case VK_RETURN:
            // Enter activates m_iCurSel, the latest selected row, not the first one GetCurSel
            // reports.
            if (m_iCurSel >= 0 && m_pList->GetItemAt(m_iCurSel) != nullptr)
                m_pList->GetItemAt(m_iCurSel)->Activate();
            return;
        case VK_PRIOR:
            // Page keys scroll the body without changing the selection.
            m_pList->PageUp();
            return;
        case VK_NEXT:
            m_pList->PageDown();
            return;
        // Home and End go to the very first or last row only; a hidden or disabled end row clears
        // the selection instead of stepping inward.
        case VK_HOME:
            // Only the first row itself, when it can be selected; else the selection clears.
            SelectItem(IsSelectableRow(0) ? 0 : -1, true);
            return;
        case VK_END:
            // End mirrors Home with the last row.
            SelectItem(IsSelectableRow(GetCount() - 1) ? GetCount() - 1 : -1, true);
            return;
        case VK_UP:
        case VK_DOWN: {
            const bool down = event.keyChar == VK_DOWN;
            // Up and Down collapse any multiple selection to one row.
            if (m_selection.IsEmpty()) {
                // As a list box: with nothing selected Down takes the first row, Up the last.
                const int target = FindSelectableRow(down ? 0 : GetCount() - 1, down);
                if (target >= 0)
                    SelectItem(target, true);
            } else {
                // The edge is the lowest selected row for Up and the highest for Down: with {3, 7}
                // selected, Down starts looking at row 8.
                int edge = m_selection.At(0);
                for (int i = 1; i < m_selection.GetSize(); ++i)
                    edge = down ? std::max(edge, m_selection.At(i)) : std::min(edge, m_selection.At(i));
                // Hidden rows (a collapsed branch of a tree) and disabled ones are stepped over; at
                // either end the selection stays on the edge row.
                int target = FindSelectableRow(down ? edge + 1 : edge - 1, down);
                // FindSelectableRow clamps its start, so past the last row it returns that row
                // itself: with 10 rows and edge 9, Down looks from 10, clamped to 9, and the edge
                // stays selected.
                if (target < 0 || (down ? target <= edge : target >= edge))
                    target = edge;
                // The whole selection collapses to the one target row.
                UnSelectAllItems();
                SelectItem(target, true);
            }
            return;
        }
        case L'A':
            // Ctrl+A selects all only in multiple selection; otherwise the key goes on to the
            // base.
            if (m_bMultiSel && ::GetKeyState(VK_CONTROL) < 0) {
                SelectAllItems();
                return;
            }
            break;
        default:
            break;
        }
        break;
    case EventScrollWheel:
        // With scroll-select in single selection the wheel moves the selection instead of
        // scrolling: code 0 steps back and 1 forward, as with LineUp and LineDown below. With no
        // current row, forward starts at row 0 and backward from -2, clamped to 0.
        if (m_bScrollSelect && !m_bMultiSel) {
            const int current = m_iCurSel;
            if (LOWORD(event.wParam) == 0)
                SelectItem(FindSelectableRow(current - 1, false), true);
            else if (LOWORD(event.wParam) == 1)
                SelectItem(FindSelectableRow(current + 1, true), true);
            // Other wheel codes are used up without any effect.
            return;
        }
        // Without scroll-select the wheel scrolls the body a line and leaves the selection alone.
        if (LOWORD(event.wParam) == 0)
            m_pList->LineUp();
        else if (LOWORD(event.wParam) == 1)
            m_pList->LineDown();
        return;
    default:
        break;
    }
    CVerticalLayoutUI::DoEvent(event);
}

// --- passed to the body ---

SIZE CListUI::GetScrollPos() const
{
    // The body does the scrolling, so scroll positions, bars, child padding and delayed destroy
    // belong to the body and are passed straight through.
    return m_pList->GetScrollPos();
}

SIZE CListUI::GetScrollRange() const
{
    return m_pList->GetScrollRange();
}

void CListUI::SetScrollPos(SIZE pos, bool notify)
{
    m_pList->SetScrollPos(pos, notify);
}

void CListUI::LineUp()
{
    m_pList->LineUp();
}

void CListUI::LineDown()
{
    m_pList->LineDown();
}

void CListUI::PageUp()
{
    m_pList->PageUp();
}

void CListUI::PageDown()
{
    m_pList->PageDown();
}

void CListUI::HomeUp()
{
    m_pList->HomeUp();
}

void CListUI::EndDown()
{
    m_pList->EndDown();
}

void CListUI::LineLeft()
{
    m_pList->LineLeft();
}

void CListUI::LineRight()
{
    m_pList->LineRight();
}

void CListUI::PageLeft()
{
    m_pList->PageLeft();
}

void CListUI::PageRight()
{
    m_pList->PageRight();
}

void CListUI::HomeLeft()
{
    m_pList->HomeLeft();
}

void CListUI::EndRight()
{
    m_pList->EndRight();
}

void CListUI::EnableScrollBar(bool vertical, bool horizontal)
{
    m_pList->EnableScrollBar(vertical, horizontal);
}

void CListUI::AttachVerticalScrollBar(CControlUI* bar)
{
    m_pList->AttachVerticalScrollBar(bar);
}

CScrollBarUI* CListUI::GetVerticalScrollBar() const
{
    return m_pList->GetVerticalScrollBar();
}

CScrollBarUI* CListUI::GetHorizontalScrollBar() const
{
    return m_pList->GetHorizontalScrollBar();
}

int CListUI::GetChildPadding() const
{
    return m_pList->GetChildPadding();
}

void CListUI::SetChildPadding(int padding)
{
    m_pList->SetChildPadding(padding);
}

bool CListUI::IsDelayedDestroy() const
{
    return m_pList->IsDelayedDestroy();
}

void CListUI::SetDelayedDestroy(bool delayed)
{
    m_pList->SetDelayedDestroy(delayed);
}

// --- looks of the rows ---

void CListUI::SetFixedScrollbar(bool fixed)
{
    m_bFixedScrollbar = fixed;
    // A repaint only; nothing is laid out again.
    Invalidate();
}

void CListUI::SetItemTextStyle(UINT style)
{
    // Text style and padding change how rows lay out, padding entering the row height in
    // CListTextElementUI::EstimateSize, so these ask for a layout where colours and images only
    // repaint.
    m_ListInfo.textStyle = style;
    NeedUpdate();
}

void CListUI::SetItemTextPadding(RECT padding)
{
    m_ListInfo.textPadding = padding;
    NeedUpdate();
}

namespace {

template <class T>
void Store(CListUI& list, T& field, const T& value)
{
    // An equal value returns without repainting.
    if (field == value)
        return;
    field = value;
    list.Invalidate();
}

} // namespace

void CListUI::SetItemTextColor(DWORD color)
{
    Store(*this, m_ListInfo.textColor, color);
}

void CListUI::SetItemBkColor(DWORD color)
{
    Store(*this, m_ListInfo.bkColor, color);
}

void CListUI::SetItemBkImage(LPCWSTR descriptor)
{
    // The descriptor is compared as a string, so setting the same text again causes no repaint.
    Store(*this, m_ListInfo.bkImage, CUIString(descriptor));
}

void CListUI::SetAlternateBk(bool alternate)
{
    Store(*this, m_ListInfo.alternateBk, alternate);
}

void CListUI::SetSelectedItemTextColor(DWORD color)
{
    Store(*this, m_ListInfo.selectedTextColor, color);
}

void CListUI::SetSelectedItemBkColor(DWORD color)
{
    Store(*this, m_ListInfo.selectedBkColor, color);
}

void CListUI::SetSelectedItemImage(LPCWSTR descriptor)
{
    Store(*this, m_ListInfo.selectedImage, CUIString(descriptor));
}

void CListUI::SetHotItemTextColor(DWORD color)
{
    Store(*this, m_ListInfo.hotTextColor, color);
}

void CListUI::SetHotItemBkColor(DWORD color)
{
    Store(*this, m_ListInfo.hotBkColor, color);
}

void CListUI::SetHotItemImage(LPCWSTR descriptor)
{
    Store(*this, m_ListInfo.hotImage, CUIString(descriptor));
}

void CListUI::SetDisabledItemTextColor(DWORD color)
{
    Store(*this, m_ListInfo.disabledTextColor, color);
}

void CListUI::SetDisabledItemBkColor(DWORD color)
{
    Store(*this, m_ListInfo.disabledBkColor, color);
}

void CListUI::SetDisabledItemImage(LPCWSTR descriptor)
{
    Store(*this, m_ListInfo.disabledImage, CUIString(descriptor));
}

void CListUI::SetItemLineColor(DWORD color)
{
    Store(*this, m_ListInfo.lineColor, color);
}

void CListUI::SetItemShowRowLine(bool show)
{
    Store(*this, m_ListInfo.showRowLine, show);
}

void CListUI::SetItemShowColumnLine(bool show)
{
    Store(*this, m_ListInfo.showColumnLine, show);
}

void CListUI::SetItemShowHtml(bool showHtml)
{
    // HTML changes how row texts are drawn and whether links exist, so it asks for a layout, not
    // only a repaint.
    if (m_ListInfo.showHtml == showHtml)
        return;
    m_ListInfo.showHtml = showHtml;
    NeedUpdate();
}

void CListUI::SetRightSelects(bool rightSelects)
{
    // An unchanged value returns before the layout request.
    if (m_ListInfo.rightSelects == rightSelects)
        return;
    m_ListInfo.rightSelects = rightSelects;
    NeedUpdate();
}

// --- attributes ---

void CListUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    if (name == nullptr)
        return;
    // A null value reads as empty, so the string matchers below never see null.
    if (value == nullptr)
        value = L"";
    // These two names and their value are matched exactly.
    if (wcscmp(name, L"multiselect") == 0) {
        SetMultiSelect(wcscmp(value, L"true") == 0);
        return;
    }
    if (wcscmp(name, L"itemrselected") == 0) {
        SetRightSelects(wcscmp(value, L"true") == 0);
        return;
    }
    if (Is(name, L"header")) {
        // Any value but "hidden", compared without regard to case, shows the header.
        if (m_pHeader != nullptr)
            m_pHeader->SetVisible(_wcsicmp(value, L"hidden") != 0);
    } else if (Is(name, L"headerbkimage")) {
        // Without a header the image is dropped.
        if (m_pHeader != nullptr)
            m_pHeader->SetBkImage(value);
    } else if (Is(name, L"scrollselect"))
        SetScrollSelect(IsTrue(value));
    else if (Is(name, L"fixedscrollbar"))
        SetFixedScrollbar(IsTrue(value));
    else if (Is(name, L"multiexpanding"))
        SetMultiExpanding(IsTrue(value));
    else if (Is(name, L"itemfont"))
        SetItemFont(_wtoi(value));
    else if (Is(name, L"itemalign"))
        SetItemTextStyle(list_support::ApplyHorizontalAlign(m_ListInfo.textStyle, value));
    else if (Is(name, L"itemvalign"))
        SetItemTextStyle(list_support::ApplyVerticalAlign(m_ListInfo.textStyle, value));
    else if (Is(name, L"itemendellipsis"))
        SetItemTextStyle(IsTrue(value) ? (m_ListInfo.textStyle | DT_END_ELLIPSIS)
                                       : (m_ListInfo.textStyle & ~DT_END_ELLIPSIS));
    else if (Is(name, L"itemtextpadding"))
        SetItemTextPadding(list_support::ParseRect(value));
    else if (Is(name, L"itemtextcolor"))
        SetItemTextColor(ParseColor(value));
    else if (Is(name, L"itembkcolor"))
        SetItemBkColor(ParseColor(value));
    else if (Is(name, L"itembkimage"))
        SetItemBkImage(value);
    else if (Is(name, L"itemaltbk"))
        SetAlternateBk(IsTrue(value));
    else if (Is(name, L"itemselectedtextcolor"))
        SetSelectedItemTextColor(ParseColor(value));
    else if (Is(name, L"itemselectedbkcolor"))
        SetSelectedItemBkColor(ParseColor(value));
    else if (Is(name, L"itemselectedimage"))
        SetSelectedItemImage(value);
    else if (Is(name, L"itemhottextcolor"))
        SetHotItemTextColor(ParseColor(value));
    else if (Is(name, L"itemhotbkcolor"))
        SetHotItemBkColor(ParseColor(value));
    else if (Is(name, L"itemhotimage"))
        SetHotItemImage(value);
    else if (Is(name, L"itemdisabledtextcolor"))
        SetDisabledItemTextColor(ParseColor(value));
    else if (Is(name, L"itemdisabledbkcolor"))
        SetDisabledItemBkColor(ParseColor(value));
    else if (Is(name, L"itemdisabledimage"))
        SetDisabledItemImage(value);
    else if (Is(name, L"itemlinecolor"))
        SetItemLineColor(ParseColor(value));
    else if (Is(name, L"itemshowrowline"))
        SetItemShowRowLine(IsTrue(value));
    else if (Is(name, L"itemshowcolumnline"))
        SetItemShowColumnLine(IsTrue(value));
    else if (Is(name, L"itemshowhtml"))
        SetItemShowHtml(IsTrue(value));
    else if (Is(name, L"vscrollbar") || Is(name, L"hscrollbar") || Is(name, L"vscrollbarstyle") ||
             Is(name, L"hscrollbarstyle"))
        m_pList->SetAttribute(name, value);  // the body scrolls, so the body has the bars
    else
        CVerticalLayoutUI::SetAttribute(name, value);
}

} // namespace ZvUI
