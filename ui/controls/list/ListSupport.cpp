// Helpers shared by the list family's sources.
#include "list/ListSupport.h"

#include <cwchar>

#include "control/ScrollBarUI.h"
#include "layout/ContainerUI.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"

namespace ZvUI::list_support {

// Each word is looked for anywhere in the value with wcsstr and applied in the order left, center,
// right, so a later word overrides an earlier one: "left right" ends with DT_RIGHT alone. Left is
// the absence of DT_CENTER and DT_RIGHT, so "left" only clears bits. The value must not be null;
// CListUI::SetAttribute turns a null value into an empty string before calling this.
UINT ApplyHorizontalAlign(UINT style, LPCWSTR value)
{
    if (wcsstr(value, L"left") != nullptr)
        style &= ~(DT_CENTER | DT_RIGHT);
    if (wcsstr(value, L"center") != nullptr) {
        style &= ~DT_RIGHT;
        style |= DT_CENTER;
    }
    if (wcsstr(value, L"right") != nullptr) {
        style &= ~DT_CENTER;
        style |= DT_RIGHT;
    }
    return style;
}

// Same scheme for top, vcenter and bottom, applied in that order: "vcenter bottom" ends with
// DT_BOTTOM and DT_SINGLELINE but without DT_VCENTER, and word breaking stays off.
UINT ApplyVerticalAlign(UINT style, LPCWSTR value)
{
    if (wcsstr(value, L"top") != nullptr)
        style &= ~(DT_VCENTER | DT_BOTTOM);
    // DrawText centres vertically only on a single line, so vcenter forces DT_SINGLELINE and drops
    // word breaking, which a single line cannot use.
    if (wcsstr(value, L"vcenter") != nullptr) {
        style &= ~(DT_BOTTOM | DT_WORDBREAK);
        style |= DT_VCENTER | DT_SINGLELINE;
    }
    if (wcsstr(value, L"bottom") != nullptr) {
        style &= ~DT_VCENTER;
        style |= DT_BOTTOM;
    }
    return style;
}


// With no manager yet, as for a control not attached to a window, the value comes back unscaled.
int Scale(const CControlUI& control, int value)
{
    CPaintManagerUI* manager = control.GetManager();
    return manager != nullptr ? manager->GetDpiHelper()->Scale(value) : value;
}

// The rectangle arrives by value and is scaled in place on that copy; without a manager it is
// returned unchanged.
RECT ScaleRect(const CControlUI& control, RECT rc)
{
    CPaintManagerUI* manager = control.GetManager();
    if (manager != nullptr)
        manager->GetDpiHelper()->ScaleRect(rc);
    return rc;
}

// Each later test overwrites the earlier one, giving disabled over selected over hot over normal:
// a hot, selected row is Selected, and a disabled row is Disabled whatever else holds.
int RowState(bool hot, bool selected, bool enabled)
{
    int state = ListItemStateNormal;
    if (hot)
        state = ListItemStateHot;
    if (selected)
        state = ListItemStateSelected;
    if (!enabled)
        state = ListItemStateDisabled;
    return state;
}

// Same precedence as RowState, applied to the list's colours; a state colour of zero is returned
// as it is, not skipped.
DWORD RowTextColor(const UIListInfo& info, bool hot, bool selected, bool enabled)
{
    DWORD color = info.textColor;
    if (hot)
        color = info.hotTextColor;
    if (selected)
        color = info.selectedTextColor;
    if (!enabled)
        color = info.disabledTextColor;
    return color;
}

void DrawRowBackground(HDC hDC, CControlUI& row, const UIListInfo& info, int index, bool hot, bool selected)
{
    // With alternate backgrounds, odd rows start with no colour and even rows with bkColor: row 3
    // gets no base fill, row 4 does. Zero means no colour here, so each state colour below takes
    // over only when it is set.
    const bool oddPlain = info.alternateBk && index % 2 != 0;
    DWORD color = oddPlain ? 0 : info.bkColor;
    if (hot && info.hotBkColor != 0)
        color = info.hotBkColor;
    if (selected && info.selectedBkColor != 0)
        color = info.selectedBkColor;
    if (!row.IsEnabled() && info.disabledBkColor != 0)
        color = info.disabledBkColor;
    // Nothing is filled when every candidate colour was zero.
    if (color != 0)
        CUIRender::DrawColor(hDC, row.GetPos(), row.GetAdjustColor(color));

    // A state image that draws replaces everything below it, grid lines included.
    if (!row.IsEnabled() && !info.disabledImage.IsEmpty() && row.DrawImage(hDC, info.disabledImage))
        return;
    if (selected && !info.selectedImage.IsEmpty() && row.DrawImage(hDC, info.selectedImage))
        return;
    if (hot && !info.hotImage.IsEmpty() && row.DrawImage(hDC, info.hotImage))
        return;

    // The row's own image beats the list's, but odd rows of an alternating list skip it; after the
    // own image the grid lines still draw, whereas a drawn list image returns before them.
    if (!row.GetBkImage().IsEmpty()) {
        if (!oddPlain)
            row.DrawImage(hDC, row.GetBkImage());
    } else if (!info.bkImage.IsEmpty() && row.DrawImage(hDC, info.bkImage)) {
        return;
    }

    // A zero line colour turns off both row and column lines.
    if (info.lineColor == 0)
        return;
    const RECT& rc = row.GetPos();
    // The row line is one pixel high on the row's last pixel row, inside the row's rectangle.
    if (info.showRowLine)
        CUIRender::DrawLine(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom - 1}, 1,
                            row.GetAdjustColor(info.lineColor));
    if (info.showColumnLine) {
        // columns holds the header items' rectangles that CListUI::RefreshColumns copies; each
        // line sits on the last pixel column of its header item and spans the row's height, with
        // at most kListMaxColumns lines.
        for (int i = 0; i < info.columnCount && i < kListMaxColumns; ++i) {
            const int x = info.columns[i].right - 1;
            CUIRender::DrawLine(hDC, RECT{x, rc.top, x, rc.bottom}, 1, row.GetAdjustColor(info.lineColor));
        }
    }
}

// Returns false only for a disabled row; true also when nothing changed.
bool SelectRow(CControlUI& row, IListOwnerUI* owner, int index, bool& selected, bool select)
{
    if (!row.IsEnabled())
        return false;
    // Other rows are deselected even when this row's flag already matches, so pressing the
    // selected row still clears the rest.
    if (owner != nullptr)
        owner->UnSelectItem(index, true);
    if (select == selected)
        return true;
    // The flag changes before the owner hears of it, so an owner that calls back into this
    // function for the same row finds select == selected and returns at the check above.
    selected = select;
    if (owner != nullptr) {
        if (select)
            owner->SelectItem(index, false);
        else
            owner->UnSelectItem(index, false);
    }
    InvalidateRow(row);
    return true;
}

// False for a disabled row; otherwise only the flag changes and the row repaints, with no owner
// call and no other row touched.
bool SelectRowMulti(CControlUI& row, bool& selected, bool select)
{
    if (!row.IsEnabled())
        return false;
    if (select == selected)
        return true;
    selected = select;
    InvalidateRow(row);
    return true;
}

namespace {

// True when the row's parent is a container that still counts the row among its items; false for a
// row without a parent.
bool IsListed(CControlUI& row)
{
    CControlUI* parent = row.GetParent();
    auto* rows = parent != nullptr ? static_cast<IContainerUI*>(parent->GetInterface(L"IContainer")) : nullptr;
    return rows != nullptr && rows->GetItemIndex(&row) >= 0;
}

} // namespace

bool HandleRowMouse(CControlUI& row, IListItemUI& item, UINT& state, UIControlEvent& event)
{
    // The hot bit lives in the caller's state word; only this bit is set or cleared here.
    constexpr UINT hot = 0x08;
    IListOwnerUI* owner = item.GetOwner();
    CPaintManagerUI* manager = row.GetManager();
    const bool rightSelects = owner != nullptr && owner->GetListInfo() != nullptr && owner->GetListInfo()->rightSelects;
    switch (event.type) {
    case EventRButtonDown:
        // Without rightSelects the right press is left to the caller; with it, the right press
        // takes the same path as the left one.
        if (!rightSelects)
            return false;
        [[fallthrough]];
    case EventButtonDown:
        // A disabled row uses up the press without selecting.
        if (!row.IsEnabled())
            return true;
        // "buttondown" is raised only for the left button, even when the right one selects.
        if (event.type == EventButtonDown && row.IsRichEvent() && manager != nullptr) {
            manager->RaiseNotify(&row, L"buttondown", 0, 0);
            // A handler that took the row out leaves its index naming the row now in its place.
            if (!IsListed(row))
                return true;
        }
        // GetKeyState is negative while a key is down: with neither Ctrl nor Shift held the row
        // selects itself alone, otherwise the owner's SelectMultiItem works out the multiple
        // selection from the keys; without an owner nothing selects.
        if (::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0)
            item.Select(true);
        else if (owner != nullptr)
            owner->SelectMultiItem(item.GetIndex(), false);
        return true;
    case EventButtonUp:
        // No "itemclick" for a disabled row, but the release is still used up.
        if (row.IsEnabled() && manager != nullptr)
            manager->RaiseNotify(&row, L"itemclick", 0, 0);
        return true;
    case EventMouseEnter:
        // Only an enabled row turns hot, but leaving clears the bit whenever it is set, so a row
        // disabled while hot still loses it.
        if (row.IsEnabled()) {
            state |= hot;
            InvalidateRow(row);
            if (row.IsRichEvent() && manager != nullptr)
                manager->RaiseNotify(&row, L"mouseenter", 0, 0);
        }
        return true;
    case EventMouseLeave:
        if ((state & hot) != 0) {
            state &= ~hot;
            InvalidateRow(row);
            if (row.IsRichEvent() && manager != nullptr)
                manager->RaiseNotify(&row, L"mouseleave", 0, 0);
        }
        return true;
    // Other events are not used up, so the row's own handler goes on with them.
    default:
        return false;
    }
}

// For a container at {0,0,200,100} with an inset of 2 on each side and a visible 10-pixel vertical
// bar left out, the result is {2,2,188,98}. The bars' fixed sizes are used, not their positions.
RECT ShownArea(CContainerUI& container, bool lessVerticalBar)
{
    RECT area = container.GetPos();
    const RECT inset = container.GetInset();
    area.left += inset.left;
    area.top += inset.top;
    area.right -= inset.right;
    area.bottom -= inset.bottom;
    CScrollBarUI* vertical = container.GetVerticalScrollBar();
    if (lessVerticalBar && vertical != nullptr && vertical->IsVisible())
        area.right -= vertical->GetFixedWidth();
    CScrollBarUI* horizontal = container.GetHorizontalScrollBar();
    if (horizontal != nullptr && horizontal->IsVisible())
        area.bottom -= horizontal->GetFixedHeight();
    return area;
}

namespace {

// The manager arrives as the untyped context of FindControl; the callback always returns null, so
// it never reports a match.
CControlUI* ForgetInManager(CControlUI* control, LPVOID manager)
{
    static_cast<CPaintManagerUI*>(manager)->ForgetControl(control);
    return nullptr;
}

} // namespace

void ReturnLentRow(IContainerUI& popupList, CPaintManagerUI& popupManager, CControlUI* row, CControlUI& owner)
{
    // A row the pop-up's list does not hold, such as one already returned, is left alone, so a
    // second call does nothing.
    if (row == nullptr || popupList.GetItemIndex(row) < 0)
        return;
    // The row leaves the pop-up's list first, then the pop-up's manager forgets it and every
    // control inside it, and only then is it bound to the owner's manager with the owner as
    // parent.
    popupList.Remove(row);
    row->FindControl(ForgetInManager, &popupManager, 0);
    row->SetManager(owner.GetManager(), &owner, false);
}

// Walks from the focused control up through its parents and is true when control is met on the
// way; no manager or no focus gives false.
bool HoldsFocus(const CControlUI& control)
{
    CPaintManagerUI* manager = control.GetManager();
    for (CControlUI* focus = manager != nullptr ? manager->GetFocus() : nullptr; focus != nullptr;
         focus = focus->GetParent()) {
        if (focus == &control)
            return true;
    }
    return false;
}

void InvalidateRow(CControlUI& row)
{
    // A hidden row needs no paint.
    if (!row.IsVisible())
        return;
    CControlUI* parent = row.GetParent();
    auto* container = parent != nullptr ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
    // Outside a container the row's own Invalidate is used, without any clipping.
    if (container == nullptr) {
        row.Invalidate();
        return;
    }
    const RECT client = ShownArea(*container, true);
    // The base class's GetPos is called by qualified name, so no override can answer with a place
    // the row has not reached yet; rc comes out empty when the row lies outside the shown area.
    RECT rc = {};
    // Where the row lies now: one its body has not moved yet lies out of view and needs no paint.
    if (!::IntersectRect(&rc, &row.CControlUI::GetPos(), &client))
        return;
    // Each ancestor from the grandparent up narrows the rectangle again, and any empty
    // intersection stops the repaint: a row at {0,90,100,120} under a shown area of {0,0,100,100}
    // repaints only {0,90,100,100}.
    for (CControlUI* ancestor = parent->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (!::IntersectRect(&rc, &rc, &ancestor->GetPos()))
            return;
    }
    if (row.GetManager() != nullptr)
        row.GetManager()->Invalidate(rc);
}

} // namespace ZvUI::list_support
