// Plain list rows: selection handshake, row events and the one-text row's painting.
#include "list/ListElementUI.h"

#include "list/ListSupport.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using list_support::Is;

// --- CListElementUI ---

LPCWSTR CListElementUI::GetClass() const
{
    return L"ListElementUI";
}

LPVOID CListElementUI::GetInterface(LPCWSTR name)
{
    if (Is(name, L"ListElement"))
        return this;
    return CListRowBase<CControlUI>::GetInterface(name);
}

// A plain row handles only activation itself; every other event, after mouse passing, goes to the
// owner.
void CListElementUI::DoEvent(UIControlEvent& event)
{
    if (PassMouseToOwner(event))
        return;
    // Double click or Return on an enabled row activates it; on a disabled row both reach the
    // owner.
    if ((event.type == EventDoubleClick || (event.type == EventKeyDown && event.keyChar == VK_RETURN)) &&
        IsEnabled()) {
        Activate();
        Invalidate();
        return;
    }
    PassToOwner(event);
}

// --- CListLabelElementUI ---

LPCWSTR CListLabelElementUI::GetClass() const
{
    return L"ListLabelElementUI";
}

LPVOID CListLabelElementUI::GetInterface(LPCWSTR name)
{
    if (Is(name, L"ListLabelElement"))
        return this;
    return CListElementUI::GetInterface(name);
}

void CListLabelElementUI::DoEvent(UIControlEvent& event)
{
    if (PassMouseToOwner(event))
        return;
    // The label row adds the shared mouse handling, then falls back to the plain row's activation
    // and owner passing.
    if (list_support::HandleRowMouse(*this, *this, m_uButtonState, event))
        return;
    CListElementUI::DoEvent(event);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available)
{
    // Counted even when the early return below measures nothing.
    work_count::Add(work_count::kMeasured);
    if (m_pOwner == nullptr || m_pOwner->GetListInfo() == nullptr)
        return SIZE{0, 0};
    const UIListInfo& info = *m_pOwner->GetListInfo();
    SIZE size = GetFixedSize();
    // Without a fixed height the row is the font height plus 8 scaled pixels plus the scaled
    // vertical text padding; e.g. tmHeight 16, with 8 unscaled and padding 2 top and bottom, gives
    // 16+8+4=28.
    if (size.cy == 0 && m_pManager != nullptr) {
        const RECT padding = list_support::ScaleRect(*this, info.textPadding);
        size.cy = m_pManager->GetFontInfo(info.font)->metrics.tmHeight + list_support::Scale(*this, 8) +
                  padding.top + padding.bottom;
    }
    // A row without a fixed width takes all the width offered.
    if (size.cx == 0)
        size.cx = available.cx;
    return size;
}

bool CListLabelElementUI::DoPaint(HDC hDC, const RECT& /*rcPaint*/, CControlUI* /*stopControl*/)
{
    // rcPaint and stopControl are ignored; the row always paints whole and reports that painting
    // may go on.
    DrawRowBk(hDC);
    DrawItemText(hDC, m_rcItem);
    return true;
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem)
{
    // Nothing is drawn for empty text or without the owner's list info.
    if (m_sText.IsEmpty() || m_pOwner == nullptr || m_pOwner->GetListInfo() == nullptr)
        return;
    const UIListInfo& info = *m_pOwner->GetListInfo();
    const DWORD color = list_support::RowTextColor(info, IsHot(), m_bSelected, IsEnabled());
    const RECT padding = list_support::ScaleRect(*this, info.textPadding);
    RECT rc = {rcItem.left + padding.left, rcItem.top + padding.top, rcItem.right - padding.right,
               rcItem.bottom - padding.bottom};
    // Html is drawn without link rectangles or texts, so this row keeps no links and its count is
    // discarded.
    if (info.showHtml) {
        int links = 0;
        CUIRender::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, nullptr, nullptr, links, info.font,
                                info.textStyle);
    } else {
        CUIRender::DrawText(hDC, m_pManager, rc, m_sText, color, info.font, info.textStyle);
    }
}

} // namespace ZvUI
