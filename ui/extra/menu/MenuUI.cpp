// The list of a menu window: takes menu items only, and sizes itself to its widest item.
#include "menu/MenuUI.h"

#include <algorithm>

#include "list/ListHeaderUI.h"
#include "list/ListSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "menu/MenuElementUI.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

namespace {

// A control is a menu row when it answers the "MenuElement" interface; null is never one, so the
// add and remove paths can pass on what they were given unchecked.
bool IsMenuItem(CControlUI* control)
{
    return control != nullptr && control->GetInterface(L"MenuElement") != nullptr;
}

// Nested items belong to the sub-menu and stay out of this menu until it opens.
void HideNestedItems(CControlUI* control)
{
    // A control without the "IContainer" interface has no nested rows; only its menu-item children
    // are hidden, and other children keep their visibility.
    auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
    if (container == nullptr)
        return;
    for (int i = 0; i < container->GetCount(); ++i) {
        CControlUI* child = container->GetItemAt(i);
        if (IsMenuItem(child))
            child->SetInternVisible(false);
    }
}

} // namespace

CMenuUI::CMenuUI()
{
    // A menu list shows no column header; the check guards a list that has none.
    if (GetHeader() != nullptr)
        GetHeader()->SetVisible(false);
}

LPCWSTR CMenuUI::GetClass() const
{
    return L"MenuUI";
}

LPVOID CMenuUI::GetInterface(LPCWSTR name)
{
    if (list_support::Is(name, L"Menu"))
        return this;
    return CListUI::GetInterface(name);
}

SIZE CMenuUI::EstimateSize(SIZE available)
{
    work_count::Add(work_count::kMeasured);
    int width = 0;
    int height = 0;
    // Hidden rows add nothing: height is the sum of the visible rows' heights, width their
    // maximum, so rows of 120x20 and 90x24 give {120, 44}.
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* item = GetItemAt(i);
        if (!item->IsVisible())
            continue;
        const SIZE sz = item->EstimateSize(available);
        width = std::max<int>(width, sz.cx);
        height += sz.cy;
    }
    // Without a manager the scale counts as 100; each visible row gets the widest width through
    // MulDiv(width, 100, scale), so at scale 150 a widest row of 300 sets 200, and a scale of zero
    // or below leaves it unchanged.
    const int scale = m_pManager != nullptr ? m_pManager->GetDpiHelper()->GetScale() : 100;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* item = GetItemAt(i);
        if (item->IsVisible())
            item->SetFixedWidth(scale > 0 ? ::MulDiv(width, 100, scale) : width);
    }
    return {width, height};
}

void CMenuUI::DoEvent(UIControlEvent& event)
{
    if (event.type == EventKeyDown && IsEnabled()) {
        // Down searches for a selectable row from index 0 forward, Up from the last row backward;
        // the key is consumed even when no row is selectable.
        if (GetCurSel() < 0 && (event.keyChar == VK_DOWN || event.keyChar == VK_UP)) {
            const bool down = event.keyChar == VK_DOWN;
            const int first = GetList()->FindSelectable(down ? 0 : GetCount() - 1, down);
            if (first >= 0)
                SelectItem(first, true);
            return;
        }
    }
    CListUI::DoEvent(event);
}

int CMenuUI::GetItemIndex(CControlUI* control) const
{
    // Controls that are not menu rows report -1, as if absent from the menu.
    return IsMenuItem(control) ? CListUI::GetItemIndex(control) : -1;
}

bool CMenuUI::SetItemIndex(CControlUI* control, int newIndex)
{
    return IsMenuItem(control) && CListUI::SetItemIndex(control, newIndex);
}

bool CMenuUI::Add(CControlUI* control)
{
    if (!IsMenuItem(control))
        return false;
    HideNestedItems(control);
    return CListUI::Add(control);
}

bool CMenuUI::AddAt(CControlUI* control, int index)
{
    if (!IsMenuItem(control))
        return false;
    HideNestedItems(control);
    return CListUI::AddAt(control, index);
}

// A row that leaves the menu takes its open sub-menu down with it, rather than leave it listing
// the row's nested rows until the row is deleted.
void CMenuUI::CloseSubMenuOf(CControlUI* control)
{
    static_cast<CMenuElementUI*>(control->GetInterface(L"MenuElement"))->CloseSubMenuNow();
}

bool CMenuUI::Remove(CControlUI* control)
{
    // The index check keeps a row from another list from having its sub-menu closed here.
    if (!IsMenuItem(control) || GetItemIndex(control) < 0)
        return false;
    CloseSubMenuOf(control);
    return CListUI::Remove(control);
}

void CMenuUI::RemoveAll()
{
    // Sub-menus close before the base class empties the list, while each row can still be reached
    // by index.
    for (int i = 0; i < GetCount(); ++i) {
        if (IsMenuItem(GetItemAt(i)))
            CloseSubMenuOf(GetItemAt(i));
    }
    CListUI::RemoveAll();
}

} // namespace ZvUI
