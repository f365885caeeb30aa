// List text row: per-column texts and colours aligned to the header's columns, with links.
#include "list/ListTextElementUI.h"

#include <cwchar>

#include "list/ListSupport.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"
#include "resource/UIResourceTable.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using list_support::Is;

namespace {

// Colours are kept in the pointer slots themselves; this casts a slot back to its DWORD, and
// callers check the column against the array size first.
DWORD ColorAt(const CUIPtrArray& colors, int index)
{
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(colors.GetAt(index)));
}

// The inverse of ColorAt; a DWORD fits in UINT_PTR, so the round trip is exact.
LPVOID ColorSlot(DWORD color)
{
    return reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(color));
}

} // namespace

CListTextElementUI::~CListTextElementUI()
{
    // Only the texts are owned: colour slots hold values, not pointers, and need no freeing. Null
    // text entries are fine to delete.
    for (int i = 0; i < m_aTexts.GetSize(); ++i)
        delete static_cast<CUIString*>(m_aTexts[i]);
}

LPCWSTR CListTextElementUI::GetClass() const
{
    return L"ListTextElementUI";
}

LPVOID CListTextElementUI::GetInterface(LPCWSTR name)
{
    if (Is(name, L"ListTextElement"))
        return this;
    return CListLabelElementUI::GetInterface(name);
}

UINT CListTextElementUI::GetControlFlags() const
{
    // The set-cursor flag is added only while the row is enabled and the last paint recorded at
    // least one link.
    return IsEnabled() && m_links.GetCount() > 0 ? 4 | ControlFlagSetCursor : 4;
}

void CListTextElementUI::SetOwner(CControlUI* owner)
{
    CListElementUI::SetOwner(owner);
    // The base keeps m_pOwner for the owner calls; m_pListOwner is the owner's "IList" interface,
    // null for an owner that lacks it, and every column lookup below needs it.
    m_pListOwner = owner != nullptr ? static_cast<IListUI*>(owner->GetInterface(L"IList")) : nullptr;
}

bool CListTextElementUI::IsColumnOfOwner(int column) const
{
    // A column counts only inside the owner's header column count, which
    // CListUI::RefreshColumnCount caps at kListMaxColumns.
    return m_pListOwner != nullptr && column >= 0 && column < m_pListOwner->GetListInfo()->columnCount;
}

LPCWSTR CListTextElementUI::GetText(int column) const
{
    auto* text = static_cast<CUIString*>(m_aTexts.GetAt(column));
    if (text == nullptr)
        return nullptr;
    // A resource text is looked up again on every call into one mutable member, so the returned
    // pointer holds only until the next GetText on this row.
    if (!IsResourceText())
        return text->GetData();
    m_sResourceText = CUIResourceTable::Instance()->GetText(text->GetData(), nullptr);
    return m_sResourceText.GetData();
}

void CListTextElementUI::SetText(int column, LPCWSTR text)
{
    if (!IsColumnOfOwner(column))
        return;
    // The array is first padded with nulls up to the column count: with 3 columns and no texts
    // yet, SetText(2, L"x") leaves {null, null, "x"}.
    while (m_aTexts.GetSize() < m_pListOwner->GetListInfo()->columnCount)
        m_aTexts.Add(nullptr);
    auto* old = static_cast<CUIString*>(m_aTexts[column]);
    // An unchanged text, both null or equal, returns before deleting or repainting anything.
    if ((old == nullptr && text == nullptr) || (old != nullptr && text != nullptr && *old == text))
        return;
    delete old;
    m_aTexts.SetAt(column, text != nullptr ? new CUIString(text) : nullptr);
    Invalidate();
}

DWORD CListTextElementUI::GetTextColor(int column) const
{
    // Without an owner a fixed colour is used; a column outside the header, or one never given a
    // colour, gets the list's text colour.
    const DWORD fallback = m_pOwner != nullptr ? m_pOwner->GetListInfo()->textColor : 0xFF000000;
    if (!IsColumnOfOwner(column) || column >= m_aTextColors.GetSize())
        return fallback;
    return ColorAt(m_aTextColors, column);
}

void CListTextElementUI::SetTextColor(int column, DWORD color)
{
    if (!IsColumnOfOwner(column))
        return;
    const UIListInfo& info = *m_pListOwner->GetListInfo();
    // Padding uses the list's text colour, so columns never set keep the same default that
    // GetTextColor gives them.
    while (m_aTextColors.GetSize() < info.columnCount)
        m_aTextColors.Add(ColorSlot(info.textColor));
    m_aTextColors.SetAt(column, ColorSlot(color));
    Invalidate();
}

const CUIString* CListTextElementUI::GetLinkContent(int index) const
{
    return m_links.GetText(index);
}

void CListTextElementUI::DoEvent(UIControlEvent& event)
{
    // With the mouse turned off, mouse events go to the list owner, or to the label's own handling
    // when there is no list owner.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pListOwner != nullptr)
            m_pListOwner->DoEvent(event);
        else
            CListLabelElementUI::DoEvent(event);
        return;
    }
    const auto linkAt = [this](POINT pt) { return m_links.At(pt); };
    switch (event.type) {
    case EventSetCursor:
        // Over a link the hand cursor is set and the event ends here.
        if (linkAt(event.mousePoint) >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventButtonUp:
        if (IsEnabled()) {
            const int link = linkAt(event.mousePoint);
            // A release on a link raises "link" with the link's index in wParam and is used up, so
            // the base never raises "itemclick" for that release.
            if (link >= 0) {
                if (m_pManager != nullptr)
                    m_pManager->RaiseNotify(this, L"link", static_cast<WPARAM>(link), 0);
                return;
            }
        }
        break;
    case EventMouseMove:
        if (m_links.GetCount() > 0) {
            const int hover = linkAt(event.mousePoint);
            // The row repaints only when the hovered link changes, and only then is the move used
            // up; other moves reach the base.
            if (hover != m_nHoverLink) {
                m_nHoverLink = hover;
                Invalidate();
                return;
            }
        }
        break;
    case EventMouseLeave:
        // The hover is cleared, but the leave still goes on to the base so the row's hot bit is
        // cleared as well.
        if (m_links.GetCount() > 0 && m_nHoverLink != -1) {
            m_nHoverLink = -1;
            Invalidate();
        }
        break;
    default:
        break;
    }
    CListLabelElementUI::DoEvent(event);
}

SIZE CListTextElementUI::EstimateSize(SIZE /*available*/)
{
    work_count::Add(work_count::kMeasured);
    // A fixed height wins; without an owner even a zero fixed height is returned as it is.
    SIZE size = GetFixedSize();
    if (m_pOwner == nullptr)
        return size;
    if (size.cy == 0 && m_pManager != nullptr) {
        const UIListInfo& info = *m_pOwner->GetListInfo();
        const RECT padding = list_support::ScaleRect(*this, info.textPadding);
        // The height is the list font's height plus 8 scaled, plus the scaled top and bottom
        // padding: a 16-pixel font at a scale that leaves 8 as 8, with padding 2 and 2, gives 28.
        size.cy = m_pManager->GetFontInfo(info.font)->metrics.tmHeight + list_support::Scale(*this, 8) +
                  padding.top + padding.bottom;
    }
    return size;
}

void CListTextElementUI::DrawItemText(HDC hDC, const RECT& rcItem)
{
    if (m_pListOwner == nullptr)
        return;
    const UIListInfo& info = *m_pListOwner->GetListInfo();
    IListTextCallbackUI* callback = m_pListOwner->GetTextCallback();
    const bool hot = IsHot();
    const int state = list_support::RowState(hot, m_bSelected, IsEnabled());
    const RECT padding = list_support::ScaleRect(*this, info.textPadding);
    // Begin and End bracket the paint, so the links recorded are those of this paint;
    // GetLinkContent and the hit tests in DoEvent use them.
    m_links.Begin();
    for (int column = 0; column < info.columnCount && column < kListMaxColumns; ++column) {
        // Each cell takes its horizontal extent from the header column and its vertical one from
        // the row, both less the scaled padding.
        RECT cell = {info.columns[column].left + padding.left, rcItem.top + padding.top,
                     info.columns[column].right - padding.right, rcItem.bottom - padding.bottom};
        CUIString text;
        DWORD color = 0;
        // A text callback supplies both the text and the colour and gets the row state to choose
        // the colour; the row's own texts and colours are then not used.
        if (callback != nullptr) {
            text = callback->GetItemText(this, m_iIndex, column);
            color = callback->GetItemTextColor(this, m_iIndex, column, state);
        } else {
            LPCWSTR own = GetText(column);
            text = own != nullptr ? own : L"";
            color = GetTextColor(column);
            // Without a callback, the state colours override the column colour in the same order
            // as RowTextColor, disabled last.
            if (hot)
                color = info.hotTextColor;
            if (m_bSelected)
                color = info.selectedTextColor;
            if (!IsEnabled())
                color = info.disabledTextColor;
        }
        // Only the HTML path draws through the links, so plain text records none and the row then
        // has no clickable links.
        if (info.showHtml) {
            m_links.DrawHtml(hDC, m_pManager, cell, text, color, info.font, info.textStyle);
        } else {
            CUIRender::DrawText(hDC, m_pManager, cell, text, color, info.font, info.textStyle);
        }
    }
    m_links.End();
}

} // namespace ZvUI
