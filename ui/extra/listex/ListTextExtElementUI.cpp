// A text row of the extended list: one text per column, links, per-column backgrounds and a check box.
#include "listex/ListTextExtElementUI.h"

#include "list/ListSupport.h"
#include "list/ListUI.h"
#include "listex/ListExUI.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

LPCWSTR CListTextExtElementUI::GetClass() const
{
    return L"ListTextExElementUI";
}

LPVOID CListTextExtElementUI::GetInterface(LPCWSTR name)
{
    if (list_support::Is(name, L"ListTextExElement"))
        return this;
    return CListLabelElementUI::GetInterface(name);
}

UINT CListTextExtElementUI::GetControlFlags() const
{
    // kWantReturn always. The set-cursor flag only when enabled with links, so DoEvent receives
    // EventSetCursor to show the hand.
    return kWantReturn | (IsEnabled() && m_links.GetCount() > 0 ? ControlFlagSetCursor : 0);
}

void CListTextExtElementUI::SetOwner(CControlUI* owner)
{
    CListLabelElementUI::SetOwner(owner);
    // Null when the owner does not answer "List", which also leaves OwnerListEx null.
    m_pOwnerList = owner != nullptr ? static_cast<CListUI*>(owner->GetInterface(L"List")) : nullptr;
}

CListExUI* CListTextExtElementUI::OwnerListEx() const
{
    // Rows may sit in a plain list: the extended operations exist only on an extended one.
    return m_pOwnerList != nullptr ? static_cast<CListExUI*>(m_pOwnerList->GetInterface(L"ListEx")) : nullptr;
}

int CListTextExtElementUI::ColumnCount() const
{
    if (m_pOwner == nullptr || m_pOwner->GetListInfo() == nullptr)
        return 0;
    // Capped at kListMaxColumns; zero without an owner or list info.
    return std::min(m_pOwner->GetListInfo()->columnCount, kListMaxColumns);
}

bool CListTextExtElementUI::HasCheckableColumn() const
{
    CListExUI* list = OwnerListEx();
    if (list == nullptr)
        return false;
    // Walks the columns on every call; true as soon as one is checkable.
    for (int i = 0; i < ColumnCount(); ++i) {
        if (list->IsColumnCheckable(i))
            return true;
    }
    return false;
}

// --- texts, checks and backgrounds ---

CUIString CListTextExtElementUI::GetText(int column) const
{
    // An index beyond the stored texts reads as empty, since texts are stored only once they are
    // set.
    if (column < 0 || column >= static_cast<int>(m_texts.size()))
        return CUIString();
    return m_texts[static_cast<size_t>(column)];
}

void CListTextExtElementUI::SetText(int column, LPCWSTR text)
{
    if (m_pOwner == nullptr || column < 0 || column >= ColumnCount())
        return;
    // The text vector grows lazily to the column count. Setting the same text again does not
    // invalidate.
    if (static_cast<int>(m_texts.size()) < ColumnCount())
        m_texts.resize(static_cast<size_t>(ColumnCount()));
    CUIString& entry = m_texts[static_cast<size_t>(column)];
    if (entry == (text != nullptr ? text : L""))
        return;
    entry = text != nullptr ? text : L"";
    Invalidate();
}

void CListTextExtElementUI::SetCheck(bool checked)
{
    if (m_checkBox.SetChecked(checked))
        Invalidate();
}

void CListTextExtElementUI::SetColumnBkColor(int column, DWORD color)
{
    if (column < 0 || column >= static_cast<int>(m_columnBk.size()))
        return;
    // Out-of-range columns are ignored; only marked entries are painted or reported by
    // GetColumnBkColor.
    m_columnBk[static_cast<size_t>(column)] = {true, color};
    Invalidate();
}

bool CListTextExtElementUI::GetColumnBkColor(int column, DWORD& color) const
{
    if (column < 0 || column >= static_cast<int>(m_columnBk.size()) || !m_columnBk[static_cast<size_t>(column)].set)
        return false;
    color = m_columnBk[static_cast<size_t>(column)].color;
    return true;
}

const CUIString* CListTextExtElementUI::GetLinkContent(int index) const
{
    return m_links.GetText(index);
}

// --- geometry ---

RECT CListTextExtElementUI::GetCheckBoxRect() const
{
    return m_checkBox.GetRect(*this, m_rcItem);
}

RECT CListTextExtElementUI::GetColumnRect(int column) const
{
    if (m_pOwner == nullptr || m_pOwnerList == nullptr || column < 0 || column >= ColumnCount())
        return RECT{0, 0, 0, 0};
    const RECT& col = m_pOwner->GetListInfo()->columns[column];
    // Gives the rect relative to the list's top-left, inset by 1 px, as ShowCellEditor expects.
    // Column 100..200, row top 250 and height 30, list at (10,200): {101,1,199,29} becomes
    // {91,51,189,79}.
    RECT rc = {col.left + 1, 1, col.right - 1, m_rcItem.bottom - m_rcItem.top - 1};
    const RECT& list = m_pOwnerList->GetPos();
    ::OffsetRect(&rc, -list.left, m_rcItem.top - list.top);
    return rc;
}

int CListTextExtElementUI::HitTestColumn(POINT pt) const
{
    if (m_pOwner == nullptr)
        return -1;
    const UIListInfo& info = *m_pOwner->GetListInfo();
    const RECT padding = list_support::ScaleRect(*this, info.textPadding);
    // A point on a column's padding hits nothing, giving -1; ShowCellEditor then hides the
    // editors.
    for (int i = 0; i < ColumnCount(); ++i) {
        RECT rc = {info.columns[i].left + padding.left, m_rcItem.top + padding.top,
                   info.columns[i].right - padding.right, m_rcItem.bottom - padding.bottom};
        if (::PtInRect(&rc, pt))
            return i;
    }
    return -1;
}

// --- events ---

void CListTextExtElementUI::DoEvent(UIControlEvent& event)
{
    if (PassMouseToOwner(event))
        return;
    // Index of the link under the pointer, or -1 for none.
    const int link = m_links.At(event.mousePoint);
    if (event.type == EventSetCursor && link >= 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    }
    // A link click raises "link" with the link's index and returns, so no cell editor opens.
    if (event.type == EventButtonUp && IsEnabled() && link >= 0) {
        if (m_pManager != nullptr)
            m_pManager->RaiseNotify(this, L"link", static_cast<WPARAM>(link), 0);
        return;
    }
    if (m_links.GetCount() > 0 && event.type == EventMouseMove) {
        const int hover = link;
        if (hover != m_nHoverLink) {
            m_nHoverLink = hover;
            Invalidate();
        }
    }
    if (m_links.GetCount() > 0 && event.type == EventMouseLeave && m_nHoverLink != -1) {
        m_nHoverLink = -1;
        Invalidate();
    }
    CListExUI* list = OwnerListEx();
    const RECT box = GetCheckBoxRect();
    const bool onBox = HasCheckableColumn() && ::PtInRect(&box, event.mousePoint);
    // A click on the check box ticks it; an editor opened there would cover the box.
    if (event.type == EventButtonUp && IsEnabled() && list != nullptr && !onBox &&
        (list->IsFocused() || IsFocused())) {
        const int column = HitTestColumn(event.mousePoint);
        const RECT rc = column >= 0 ? GetColumnRect(column) : RECT{0, 0, 0, 0};
        // A missed column passes -1 with an empty rect, which closes any open editor.
        list->ShowCellEditor(m_iIndex, column, rc, GetText(column).GetData());
    }
    // One box per row, however many columns are checkable: a click toggles it once.
    if (HasCheckableColumn() && m_checkBox.HandleEvent(*this, event, GetCheckBoxRect()) && m_pManager != nullptr)
        m_pManager->RaiseNotify(this, L"listitemchecked", MAKEWPARAM(m_iIndex, 0), m_checkBox.IsChecked() ? 1 : 0);
    CListLabelElementUI::DoEvent(event);
}

void CListTextExtElementUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    if (!m_checkBox.SetAttribute(name, value))
        CListLabelElementUI::SetAttribute(name, value);
}

// --- size and painting ---

SIZE CListTextExtElementUI::EstimateSize(SIZE available)
{
    work_count::Add(work_count::kMeasured);
    SIZE size = {GetFixedWidth(), GetFixedHeight()};
    if (size.cy == 0 && m_pManager != nullptr && m_pOwner != nullptr && m_pOwner->GetListInfo() != nullptr) {
        const UIListInfo& info = *m_pOwner->GetListInfo();
        const RECT padding = list_support::ScaleRect(*this, info.textPadding);
        // With no fixed height, the height is the font's tmHeight plus the vertical padding plus 8
        // scaled units. The width stays the fixed width.
        size.cy = m_pManager->GetFontInfo(info.font)->metrics.tmHeight + padding.top + padding.bottom + ScaleValue(8);
    }
    (void)available;
    return size;
}

bool CListTextExtElementUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* /*stopControl*/)
{
    RECT rcTemp = {};
    // Rows outside the paint area draw nothing but still report true.
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem))
        return true;
    DrawRowBk(hDC);
    PaintStatusImage(hDC);
    DrawItemText(hDC, m_rcItem);
    return true;
}

void CListTextExtElementUI::PaintStatusImage(HDC hDC)
{
    if (HasCheckableColumn())
        m_checkBox.Paint(hDC, *this, GetCheckBoxRect());
}

void CListTextExtElementUI::DrawItemText(HDC hDC, const RECT& rcItem)
{
    if (m_pOwner == nullptr || m_pOwner->GetListInfo() == nullptr)
        return;
    const UIListInfo& info = *m_pOwner->GetListInfo();
    const DWORD color = list_support::RowTextColor(info, IsHot(), m_bSelected, IsEnabled());
    IListTextCallbackUI* callback = m_pOwnerList != nullptr ? m_pOwnerList->GetTextCallback() : nullptr;
    CListExUI* list = OwnerListEx();
    const RECT padding = list_support::ScaleRect(*this, info.textPadding);
    m_links.Begin();
    for (int i = 0; i < ColumnCount(); ++i) {
        RECT cell = {info.columns[i].left, rcItem.top, info.columns[i].right, rcItem.bottom};
        // The column background fills the whole cell before the padding is taken off.
        if (m_columnBk[static_cast<size_t>(i)].set)
            CUIRender::DrawColor(hDC, cell, m_columnBk[static_cast<size_t>(i)].color);
        cell.left += padding.left;
        cell.top += padding.top;
        cell.right -= padding.right;
        cell.bottom -= padding.bottom;
        // Checkable columns move their text right by the box width, so the text does not run under
        // the box.
        if (list != nullptr && list->IsColumnCheckable(i))
            cell.left += m_checkBox.GetScaledWidth(*this);
        // A text callback on the owner list takes precedence over the row's stored text.
        const CUIString text = callback != nullptr ? callback->GetItemText(this, m_iIndex, i) : GetText(i);
        if (info.showHtml) {
            m_links.DrawHtml(hDC, m_pManager, cell, text.GetData(), color, info.font, info.textStyle | DT_SINGLELINE);
        } else {
            CUIRender::DrawText(hDC, m_pManager, cell, text.GetData(), color, info.font,
                                info.textStyle | DT_SINGLELINE);
        }
    }
    m_links.End();
}

} // namespace ZvUI
