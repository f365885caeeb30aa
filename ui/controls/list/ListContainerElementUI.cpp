// List container row: the selection handshake of a row on a horizontal container, tiles and columns.
#include "list/ListContainerElementUI.h"

#include "list/ListHeaderUI.h"
#include "list/ListSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"

namespace ZvUI {

using list_support::Is;

LPCWSTR CListContainerElementUI::GetClass() const
{
    return L"ListContainerElementUI";
}

// Answers "ListContainerElement" with the row itself; every other name goes to the row base, which
// answers the list-item interface name before the horizontal layout is asked.
LPVOID CListContainerElementUI::GetInterface(LPCWSTR name)
{
    if (Is(name, L"ListContainerElement"))
        return this;
    return CListRowBase<CHorizontalLayoutUI>::GetInterface(name);
}

void CListContainerElementUI::SetValue(int value)
{
    // A value outside m_nMin..m_nMax is dropped, not clamped, and an unchanged value skips the
    // repaint; DrawValueBar still clamps at paint time.
    if (value == m_nValue || value < m_nMin || value > m_nMax)
        return;
    m_nValue = value;
    Invalidate();
}

// Order matters: the mouse events of a row without mouse input go to the owner first, then the
// shared row handler takes the mouse events it handles; only what both leave reaches the switch.
void CListContainerElementUI::DoEvent(UIControlEvent& event)
{
    if (PassMouseToOwner(event))
        return;
    if (list_support::HandleRowMouse(*this, *this, m_uButtonState, event))
        return;
    switch (event.type) {
    case EventDoubleClick:
        // A disabled row's double click falls through to the owner like any other event.
        if (IsEnabled()) {
            Activate();
            Invalidate();
            // itemdbclick is raised whether or not Activate succeeded and raised itemactivate.
            if (m_pManager != nullptr)
                m_pManager->RaiseNotify(this, L"itemdbclick", 0, 0);
            return;
        }
        break;
    case EventKeyDown:
        // Return activates like a double click but raises no itemdbclick.
        if (event.keyChar == VK_RETURN && IsEnabled()) {
            Activate();
            Invalidate();
            return;
        }
        break;
    case EventTimer:
    case EventContextMenu:
        // The control base raises "timer", and "menu" when the row uses a context menu.
        if (event.type == EventTimer || IsContextMenuUsed()) {
            CControlUI::DoEvent(event);
            return;
        }
        break;
    default:
        break;
    }
    // A context menu on a row that uses none, and every event not consumed above, goes to the
    // owner.
    PassToOwner(event);
}

void CListContainerElementUI::SetPos(RECT rc, bool invalidate)
{
    // -1 when there is no owner, so neither the tile step nor the column step runs.
    const int kind = m_pOwner != nullptr ? m_pOwner->GetListKind() : -1;
    const int tileWidth = GetFixedWidth();
    if (kind == ListKindList && tileWidth > 0) {
        const int perLine = (rc.right - rc.left) / tileWidth;
        // Narrower than one tile, the row keeps rc as given.
        if (perLine > 0) {
            const int height = rc.bottom - rc.top;
            rc.left += tileWidth * (m_iIndex % perLine);
            rc.right = rc.left + tileWidth;
            const int up = (m_iIndex - m_iIndex / perLine) * height;
            rc.top -= up;
            rc.bottom -= up;
        }
    }
    CListRowBase<CHorizontalLayoutUI>::SetPos(rc, invalidate);
    // Only list and tree rows align their cells with the header's columns.
    if (kind != ListKindList && kind != ListKindTree)
        return;

    // The cells follow the header's columns.
    auto* list = dynamic_cast<IListUI*>(m_pOwner);
    CListHeaderUI* header = list != nullptr ? list->GetHeader() : nullptr;
    if (header == nullptr || !header->IsVisible())
        return;
    // Cell i follows column i; cells past the header's item count keep their place.
    for (int i = 0; i < m_items.GetSize() && i < header->GetCount(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        const RECT& column = header->GetItemAt(i)->GetPos();
        // A column whose left and right are both zero is skipped, and the cell keeps the span the
        // layout gave it.
        if (column.left == 0 && column.right == 0)
            continue;
        const RECT& own = child->GetPos();
        // Only the horizontal span follows the column; top and bottom stay as the row's layout set
        // them.
        child->SetPos(RECT{column.left, own.top, column.right, own.bottom}, false);
    }
}

bool CListContainerElementUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    DrawItemBk(hDC, m_rcItem);
    // When the layout's paint returns false, this paint ends before the value bar is drawn.
    if (!CHorizontalLayoutUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    // The value bar lies over the children.
    DrawValueBar(hDC);
    return true;
}

void CListContainerElementUI::PaintBkImage(HDC /*hDC*/)
{
    // The row background already drew it (or left it out for an odd row under alternateBk).
}

void CListContainerElementUI::PaintForeImage(HDC /*hDC*/)
{
    // Drawn as the value bar after the children.
}

void CListContainerElementUI::DrawItemBk(HDC hDC, const RECT& /*rcItem*/)
{
    DrawRowBk(hDC);
}

void CListContainerElementUI::DrawValueBar(HDC hDC)
{
    if (m_sForeImage.IsEmpty())
        return;
    // Bounds are repaired in place so that the divisions below never divide by zero: a max not
    // above min becomes min+1.
    if (m_nMax <= m_nMin)
        m_nMax = m_nMin + 1;
    if (m_nValue < m_nMin)
        m_nValue = m_nMin;
    if (m_nValue > m_nMax)
        m_nValue = m_nMax;
    const int width = m_rcItem.right - m_rcItem.left;
    const int height = m_rcItem.bottom - m_rcItem.top;
    RECT bar = {0, 0, width, height};
    // A horizontal bar grows from the left and a vertical one from the bottom. Example: min 0, max
    // 100, value 25, 200 wide gives right 50; 80 high gives top 80*75/100=60.
    if (m_bHorizontal)
        bar.right = (m_nValue - m_nMin) * width / (m_nMax - m_nMin);
    else
        bar.top = height * (m_nMax - m_nValue) / (m_nMax - m_nMin);
    // Descriptor rectangles are read at 96 dpi and scaled when drawn.
    if (m_pManager != nullptr)
        m_pManager->GetDpiHelper()->UnscaleRect(bar);
    const int l = bar.left;
    const int t = bar.top;
    const int r = bar.right;
    const int b = bar.bottom;
    // Stretched, only dest is given; otherwise source equals dest, so the image is cut to the bar
    // rather than scaled into it.
    if (m_bStretchForeImage)
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d'", l, t, r, b);
    else
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", l, t, r, b, l, t, r, b);
    DrawImage(hDC, m_sForeImage, m_sForeImageModify);
}

} // namespace ZvUI
