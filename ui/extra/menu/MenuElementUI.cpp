// One row of a skinned menu: icon, text, expand arrow or a separator line; nested items form its sub-menu.
#include "menu/MenuElementUI.h"

#include <algorithm>
#include <cwchar>

#include "list/ListSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "menu/MenuObserver.h"
#include "menu/MenuUI.h"
#include "menu/MenuWnd.h"
#include "render/UIClipGuard.h"
#include "render/UIImageInfo.h"
#include "render/UIRender.h"
#include "utils/UIAttributeValues.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using list_support::Is;
using list_support::IsTrue;

namespace {

// "ischeck" yields to any entry of the table whose name matches without regard to case.
bool HasCheckEntry(const CUIStringMap& map, const CUIString& name)
{
    return map.FindKeyIf([&name](LPCWSTR key, LPVOID) { return _wcsicmp(key, name.GetData()) == 0; }) != nullptr;
}

bool IsMenuItem(CControlUI* control)
{
    return control != nullptr && control->GetInterface(L"MenuElement") != nullptr;
}

void CopyCut(wchar_t* target, size_t capacity, LPCWSTR text)
{
    wcsncpy(target, text != nullptr ? text : L"", capacity - 1);
    target[capacity - 1] = L'\0';
}

} // namespace

// Default size 150 by 30; SetLineType treats a height still at 30 as never set by the skin.
CMenuElementUI::CMenuElementUI()
{
    SetFixedWidth(150);
    SetFixedHeight(30);
}

CMenuElementUI::~CMenuElementUI()
{
    // An open sub-menu must not hand items back to a freed owner, nor the focus it hands back
    // on closing reach this one.
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->ForgetControl(this);
    // Destroys any sub-menu window still open, so that window does not outlive the row it was
    // opened from.
    CloseSubMenuNow();
}

LPCWSTR CMenuElementUI::GetClass() const
{
    return L"MenuElementUI";
}

LPVOID CMenuElementUI::GetInterface(LPCWSTR name)
{
    if (Is(name, L"MenuElement"))
        return this;
    return CListContainerElementUI::GetInterface(name);
}

// --- properties ---

void CMenuElementUI::SetLineType()
{
    m_bLineType = true;
    // A height still at 0 or at the constructor's 30 counts as unset and becomes 6. A height the
    // skin gave earlier is kept, and a later "height" attribute overrides the 6.
    if (m_cxyFixed.cy == 0 || m_cxyFixed.cy == 30)
        SetFixedHeight(6);
    // A separator takes no mouse input and is disabled, so hover, clicks and keys never choose it.
    SetMouseChildEnabled(false);
    SetMouseEnabled(false);
    SetEnabled(false);
}

RECT CMenuElementUI::GetLinePadding() const
{
    // Stored at 100 % and scaled on each read, so a DPI change takes effect without setting the
    // padding again.
    return ScaleRectValue(m_rcLinePadding);
}

SIZE CMenuElementUI::GetIconSize() const
{
    return ScaleSizeValue(m_szIcon);
}

bool CMenuElementUI::IsChecked() const
{
    // Without a name there is no key into the check-state table, so the row reads as unchecked.
    if (m_sName.IsEmpty())
        return false;
    const MenuCheckInfo* info = GetMenuCheckInfo(m_sName.GetData());
    return info != nullptr && info->checked;
}

void CMenuElementUI::SetChecked(bool checked)
{
    // SetMenuCheckState ignores an empty name or a missing table, so this call then changes
    // nothing.
    SetMenuCheckState(m_sName.GetData(), checked);
}

void CMenuElementUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    if (Is(name, L"icon")) {
        SetIcon(value);
    } else if (Is(name, L"iconsize")) {
        // Only the first two numbers are used: "20,20" gives a 20 by 20 icon.
        const RECT rc = list_support::ParseRect(value);
        SetIconSize(SIZE{rc.left, rc.top});
    } else if (Is(name, L"checkitem")) {
        SetCheckItem(IsTrue(value));
    } else if (Is(name, L"ischeck")) {
        // With no table the attribute is dropped. When the table already holds this name, in any
        // case, the stored state wins over the attribute.
        const CUIStringMap* table = GetMenuObserver().GetCheckStateMap();
        if (table != nullptr && !HasCheckEntry(*table, m_sName))
            SetChecked(IsTrue(value));
    } else if (Is(name, L"linetype")) {
        if (IsTrue(value))
            SetLineType();
    } else if (Is(name, L"expland")) {
        SetExpand(IsTrue(value));
    } else if (Is(name, L"linecolor")) {
        SetLineColor(list_support::ParseColor(value));
    } else if (Is(name, L"linepadding")) {
        SetLinePadding(list_support::ParseRect(value));
    } else if (Is(name, L"height")) {
        SetFixedHeight(attr::ParseInt(value));
    } else {
        CListContainerElementUI::SetAttribute(name, value);
    }
}

// --- sub-menu ---

bool CMenuElementUI::ShowNestedItems()
{
    // Sets both visibility flags of each nested menu row. Other children are left as they are.
    bool any = false;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!IsMenuItem(child))
            continue;
        child->SetVisible(true);
        child->SetInternVisible(true);
        any = true;
    }
    return any;
}

void CMenuElementUI::CreateMenuWnd()
{
    // A row has at most one sub-menu window at a time.
    if (m_pWindow != nullptr)
        return;
    // m_pWindow is set before Init runs, so a hover or key reaching this row during Init returns
    // at the test above.
    m_pWindow = new CMenuWnd;
    HWND own = m_pManager != nullptr ? m_pManager->GetWindowHandle() : nullptr;
    GetMenuObserver().Broadcast(MenuBroadcastParam{MenuCloseBelow, own});
    m_pWindow->Init(this, L"", POINT{0, 0}, nullptr, nullptr, 6);
}

void CMenuElementUI::CloseSubMenuNow()
{
    // The handle may already be gone. m_pWindow itself is cleared only in SubMenuClosed.
    if (m_pWindow != nullptr && ::IsWindow(m_pWindow->GetHandle()))
        ::DestroyWindow(m_pWindow->GetHandle());
}

// --- nested rows ---

void CMenuElementUI::RelayoutSubMenu()
{
    if (m_pWindow == nullptr || !::IsWindow(m_pWindow->GetHandle()))
        return;
    // NeedUpdate on the sub-menu's root makes it place the nested rows again before its next
    // paint.
    if (CControlUI* root = m_pWindow->GetManager().GetRoot())
        root->NeedUpdate();
}

void CMenuElementUI::SetPos(RECT rc, bool invalidate)
{
    // The base layout runs first because it may move the nested rows, which the sub-menu must then
    // place again.
    CListContainerElementUI::SetPos(rc, invalidate);
    RelayoutSubMenu();
}

void CMenuElementUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // The sub-menu's manager holds the items while it is open; closing it hands them back.
    if (manager != m_pManager)
        CloseSubMenuNow();
    CListContainerElementUI::SetManager(manager, parent, init);
}

void CMenuElementUI::SetVisible(bool visible)
{
    CListContainerElementUI::SetVisible(visible);
    // Tested after the base call, so the sub-menu closes whichever change hid the row.
    if (!IsVisible())
        CloseSubMenuNow();
}

void CMenuElementUI::SetInternVisible(bool visible)
{
    CListContainerElementUI::SetInternVisible(visible);
    if (!IsVisible())
        CloseSubMenuNow();
}

void CMenuElementUI::Move(SIZE offset, bool invalidate)
{
    CListContainerElementUI::Move(offset, invalidate);
    RelayoutSubMenu();
}

int CMenuElementUI::SubMenuIndexOf(CControlUI* control) const
{
    // Counts only menu rows before the control. With children label, A, label, B, row B gives 1. A
    // control that is not a child gives -1.
    int index = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (child == control)
            return index;
        if (IsMenuItem(child))
            ++index;
    }
    return -1;
}

void CMenuElementUI::JoinSubMenu(CControlUI* control)
{
    if (!IsMenuItem(control))
        return;
    // With no sub-menu open, a new nested row is hidden so this row's own menu never draws it.
    if (m_pWindow == nullptr) {
        control->SetInternVisible(false);
        return;
    }
    // The row is lent to the window at its place among the nested rows, and the window is then
    // resized to fit.
    m_pWindow->LendItem(control, SubMenuIndexOf(control));
    m_pWindow->FitSubMenu();
}

bool CMenuElementUI::Add(CControlUI* control)
{
    if (!CListContainerElementUI::Add(control))
        return false;
    JoinSubMenu(control);
    return true;
}

bool CMenuElementUI::AddAt(CControlUI* control, int index)
{
    if (!CListContainerElementUI::AddAt(control, index))
        return false;
    JoinSubMenu(control);
    return true;
}

bool CMenuElementUI::Remove(CControlUI* control)
{
    // Out of the open sub-menu first: its list would go on painting a deleted row.
    const bool lent = m_pWindow != nullptr && IsMenuItem(control) && GetItemIndex(control) >= 0;
    if (lent)
        m_pWindow->TakeBackItem(control);
    if (!CListContainerElementUI::Remove(control))
        return false;
    // m_pWindow is read again here rather than relying on the earlier test.
    if (lent && m_pWindow != nullptr)
        m_pWindow->FitSubMenu();
    return true;
}

void CMenuElementUI::RemoveAll()
{
    const bool open = m_pWindow != nullptr;
    if (open) {
        // Every child goes back, not only menu rows, from the last to the first.
        for (int i = GetCount() - 1; i >= 0; --i)
            m_pWindow->TakeBackItem(GetItemAt(i));
    }
    CListContainerElementUI::RemoveAll();
    if (open && m_pWindow != nullptr)
        m_pWindow->FitSubMenu();
}

bool CMenuElementUI::SetItemIndex(CControlUI* control, int newIndex)
{
    if (!CListContainerElementUI::SetItemIndex(control, newIndex))
        return false;
    // Only menu rows are moved in the open sub-menu, to their new place among the nested rows.
    if (m_pWindow != nullptr && IsMenuItem(control))
        m_pWindow->MoveItem(control, SubMenuIndexOf(control));
    return true;
}

void CMenuElementUI::SubMenuClosed()
{
    // Forgetting the window lets the next hover, Right key or click open a new one. The state bit
    // is cleared and the row repainted.
    m_pWindow = nullptr;
    m_uButtonState &= ~0x10u;
    Invalidate();
}

void CMenuElementUI::PostCommand()
{
    CPaintManagerUI* owner = GetMenuObserver().GetOwnerManager();
    // No command is posted without a live window for this row and an owner manager.
    if (m_pManager == nullptr || !::IsWindow(m_pManager->GetWindowHandle()) || owner == nullptr)
        return;
    // Only the nearest enclosing menu is checked. If its window is already closing, the click is
    // dropped.
    for (CControlUI* up = m_pParent; up != nullptr; up = up->GetParent()) {
        if (auto* menu = static_cast<CMenuUI*>(up->GetInterface(L"Menu"))) {
            if (menu->GetMenuWnd() != nullptr && menu->GetMenuWnd()->IsClosing())
                return;
            break;
        }
    }
    // Fields are cut to 256, 1024 and 1024 characters. Choose toggles the state before calling
    // this, so checked reports the new state.
    auto* info = new MenuCommandInfo{};
    CopyCut(info->name, 256, m_sName.GetData());
    CopyCut(info->userData, 1024, GetUserData().GetData());
    CopyCut(info->text, 1024, GetText().GetData());
    info->checked = IsChecked() ? 1 : 0;
    // The receiver frees the record; when the post fails nobody will.
    if (!::PostMessageW(owner->GetWindowHandle(), WM_MENUCLICK, reinterpret_cast<WPARAM>(info),
                        reinterpret_cast<LPARAM>(this)))
        delete info;
}

// --- events ---

void CMenuElementUI::Choose()
{
    // A row whose sub-menu is already open ignores the click.
    if (m_pWindow != nullptr)
        return;
    // A row with nested items opens its sub-menu and posts no command.
    if (ShowNestedItems()) {
        CreateMenuWnd();
        return;
    }
    HWND own = m_pManager != nullptr ? m_pManager->GetWindowHandle() : nullptr;
    // An owner that takes no input (a modal box of its own is up) is given no command and no
    // changed check: the menu closes as after any choice.
    CPaintManagerUI* owner = GetMenuObserver().GetOwnerManager();
    const HWND ownerWindow = owner != nullptr ? owner->GetWindowHandle() : nullptr;
    // A missing or destroyed owner still gets the toggle; PostCommand then posts nothing, because
    // it needs a live owner.
    if (ownerWindow == nullptr || !::IsWindow(ownerWindow) || ::IsWindowEnabled(ownerWindow)) {
        SetChecked(!IsChecked());
        PostCommand();
    }
    // Every menu is told to close in all cases, including when the owner is disabled.
    GetMenuObserver().Broadcast(MenuBroadcastParam{MenuCloseAll, own});
}

void CMenuElementUI::DoEvent(UIControlEvent& event)
{
    HWND own = m_pManager != nullptr ? m_pManager->GetWindowHandle() : nullptr;
    switch (event.type) {
    case EventMouseEnter: {
        // The base handles the event first, so the row's hot state is set before any sub-menu
        // opens.
        CListContainerElementUI::DoEvent(event);
        // A disabled item opens no sub-menu and tells of no hover.
        if (m_pWindow != nullptr || !IsEnabled())
            return;
        // A hovered leaf closes the deeper sub-menus, becomes the selected row and raises
        // "menuhoverenter". A row with nested items is selected and opens its own sub-menu.
        const bool hasSub = ShowNestedItems();
        if (!hasSub)
            GetMenuObserver().Broadcast(MenuBroadcastParam{MenuCloseBelow, own});
        if (m_pOwner != nullptr)
            m_pOwner->SelectItem(m_iIndex, true);
        if (!hasSub) {
            if (m_pManager != nullptr)
                m_pManager->RaiseNotify(this, L"menuhoverenter");
        } else {
            CreateMenuWnd();
        }
        return;
    }
    case EventMouseLeave: {
        // A row counts as a leaf when no child is a menu row. A row with a sub-menu keeps its
        // selection as the mouse moves into that sub-menu.
        bool leaf = true;
        for (int i = 0; i < GetCount() && leaf; ++i)
            leaf = !IsMenuItem(GetItemAt(i));
        if (leaf) {
            if (m_pOwner != nullptr)
                m_pOwner->SelectItem(-1, true);
            if (m_pManager != nullptr)
                m_pManager->RaiseNotify(this, L"menuhoverleave");
        }
        CListContainerElementUI::DoEvent(event);
        return;
    }
    case EventKeyDown:
        // Return chooses the row as a click does.
        if (event.keyChar == VK_RETURN && IsEnabled()) {
            Choose();
            return;
        }
        // Keys other than Return and Right, and any key on a disabled row, go to the base handler.
        if (event.keyChar != VK_RIGHT || !IsEnabled())
            break;
        // Right opens the sub-menu as a hover does. On a leaf it only closes deeper menus and
        // selects the row.
        if (m_pWindow != nullptr)
            return;
        if (ShowNestedItems()) {
            if (m_pOwner != nullptr)
                m_pOwner->SelectItem(m_iIndex, true);
            CreateMenuWnd();
        } else {
            GetMenuObserver().Broadcast(MenuBroadcastParam{MenuCloseBelow, own});
            if (m_pOwner != nullptr)
                m_pOwner->SelectItem(m_iIndex, true);
        }
        return;
    case EventButtonUp:
        // Button-up on a disabled row is swallowed and never reaches the base handler.
        if (!IsEnabled())
            return;
        CListContainerElementUI::DoEvent(event);
        Choose();
        return;
    default:
        break;
    }
    CListContainerElementUI::DoEvent(event);
}

// --- size and painting ---

int CMenuElementUI::Unscale(int value) const
{
    // Converts a scaled value back to 100 %: at a scale of 150, 30 becomes 20. A scale of 0 or
    // less returns the value unchanged.
    const int scale = m_pManager != nullptr ? m_pManager->GetDpiHelper()->GetScale() : 100;
    return scale > 0 ? ::MulDiv(value, 100, scale) : value;
}

SIZE CMenuElementUI::EstimateSize(SIZE available)
{
    work_count::Add(work_count::kMeasured);
    const SIZE fixed = {GetFixedWidth(), GetFixedHeight()};
    int width = 0;
    int height = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        // Nested rows are the sub-menu's, shown while it is open, at its scale: not this row's size.
        if (!child->IsVisible() || IsMenuItem(child))
            continue;
        const SIZE sz = child->EstimateSize(available);
        width = std::max<int>(width, sz.cx);
        height += sz.cy;
    }
    // The row's own text is measured only when no child gave any height.
    if (height == 0 && m_pOwner != nullptr && m_pOwner->GetListInfo() != nullptr && m_pManager != nullptr) {
        const UIListInfo& info = *m_pOwner->GetListInfo();
        const RECT padding = list_support::ScaleRect(*this, info.textPadding);
        // The width is at least the fixed width. The height of 9999 only bounds the DT_CALCRECT
        // measure.
        RECT rc = {0, 0, std::max<int>(available.cx, m_cxyFixed.cx), 9999};
        rc.left += padding.left;
        rc.right -= padding.right;
        HDC dc = m_pManager->GetWindowDC();
        if (info.showHtml) {
            int links = 0;
            CUIRender::DrawHtmlText(dc, m_pManager, rc, m_sText, 0, nullptr, nullptr, links, info.font,
                                    info.textStyle | DT_CALCRECT);
        } else {
            CUIRender::DrawText(dc, m_pManager, rc, m_sText, 0, info.font, info.textStyle | DT_CALCRECT);
        }
        // Padding is added back: text 80 wide with left and right padding of 30 and 10 gives 120.
        width = rc.right - rc.left + padding.left + padding.right;
        height = rc.bottom - rc.top + padding.top + padding.bottom;
    }
    // A fixed height replaces the measured one, while a fixed width is only a minimum.
    if (fixed.cy != 0)
        height = fixed.cy;
    width = std::max<int>(width, fixed.cx);
    return {width, height};
}

bool CMenuElementUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    RECT rcTemp = {};
    // Returns true when the row is outside the paint area, so painting of the rest goes on.
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem))
        return true;
    if (m_bLineType) {
        const RECT padding = GetLinePadding();
        // The line sits at half the fixed height, 3 px down for a height of 6. It is inset by the
        // scaled line padding, which defaults to 29 on the left and 7 on the right.
        const int y = m_rcItem.top + GetFixedHeight() / 2;
        const RECT line = {m_rcItem.left + padding.left, y, m_rcItem.right - padding.right, y};
        CUIRender::DrawLine(hDC, line, 1, m_dwLineColor);
        return true;
    }
    CUIClipGuard clip;
    CUIClipGuard::GenerateClip(hDC, rcTemp, clip);
    // Background, then text, icon and arrow, then non-menu children on top.
    DrawItemBk(hDC, m_rcItem);
    DrawItemText(hDC, m_rcItem);
    DrawIcon(hDC);
    DrawExpandArrow(hDC);
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        // Nested rows belong to the sub-menu, which paints them itself.
        if (IsMenuItem(child) || !child->IsVisible())
            continue;
        // Returning false at stopControl ends the whole paint pass, not just this row.
        if (child == stopControl)
            return false;
        if (!child->Paint(hDC, rcPaint, stopControl))
            return false;
    }
    return true;
}

void CMenuElementUI::DrawItemText(HDC hDC, const RECT& rcItem)
{
    if (m_sText.IsEmpty() || m_pOwner == nullptr || m_pOwner->GetListInfo() == nullptr)
        return;
    const UIListInfo& info = *m_pOwner->GetListInfo();
    // The later tests win: disabled beats selected, and selected beats hot.
    DWORD color = info.textColor;
    if (IsHot())
        color = info.hotTextColor;
    if (IsSelected())
        color = info.selectedTextColor;
    if (!IsEnabled())
        color = info.disabledTextColor;
    const RECT padding = list_support::ScaleRect(*this, info.textPadding);
    RECT rc = {rcItem.left + padding.left, rcItem.top + padding.top, rcItem.right - padding.right,
               rcItem.bottom - padding.bottom};
    if (info.showHtml) {
        int links = 0;
        CUIRender::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, nullptr, nullptr, links, info.font,
                                info.textStyle);
    } else {
        CUIRender::DrawText(hDC, m_pManager, rc, m_sText, color, info.font, info.textStyle);
    }
}

void CMenuElementUI::DrawIcon(HDC hDC)
{
    // On a check item the icon acts as the check mark and is drawn only while the item is checked.
    if (m_sIcon.IsEmpty() || (m_bCheckItem && !IsChecked()))
        return;
    const SIZE size = GetIconSize();
    int padLeft = 0;
    if (m_pOwner != nullptr && m_pOwner->GetListInfo() != nullptr)
        padLeft = list_support::ScaleRect(*this, m_pOwner->GetListInfo()->textPadding).left;
    // The icon is centred in the left text padding: padding 30 and icon 16 give x = 7. It is
    // centred vertically in the fixed height.
    const int x = (padLeft - size.cx) / 2;
    const int y = (GetFixedHeight() - size.cy) / 2;
    wchar_t modify[96] = {};
    // Coordinates are given relative to the row and converted back to 100 % with Unscale.
    swprintf(modify, 96, L"dest='%d,%d,%d,%d'", Unscale(x), Unscale(y), Unscale(x + size.cx), Unscale(y + size.cy));
    DrawImage(hDC, m_sIcon.GetData(), modify);
}

void CMenuElementUI::DrawExpandArrow(HDC hDC)
{
    if (!m_bExpand || m_pManager == nullptr)
        return;
    LPCWSTR image = m_pManager->GetClassDefaults(L"ExplandIcon");
    LPCWSTR alternative = nullptr;
    // Hot beats selected, and selected beats disabled. Without an alternative image, the plain one
    // is used.
    if (IsHot())
        alternative = m_pManager->GetClassDefaults(L"HotExplandIcon");
    else if (IsSelected())
        alternative = m_pManager->GetClassDefaults(L"SelectExplandIcon");
    else if (!IsEnabled())
        alternative = m_pManager->GetClassDefaults(L"DisableExplandIcon");
    if (alternative != nullptr)
        image = alternative;
    if (image == nullptr || image[0] == L'\0')
        return;
    const UIImageInfo* info = m_pManager->GetImageByDrawString(image);
    if (info == nullptr)
        return;
    // At 100 % this gives 20 / 3 = 6 px.
    const int margin = m_pManager->GetDpiHelper()->Scale(20) / 3;
    const int width = GetFixedWidth();
    const int height = GetFixedHeight();
    // The file's own size is its size at 100 %: the arrow grows with the rows it sits in.
    const SIZE arrow = ScaleSizeValue(SIZE{info->width, info->height});
    // The arrow is right-aligned, leaving margin: width 150, arrow 8 and margin 6 put it from x
    // 136 to 144, centred vertically.
    const int top = (height - arrow.cy) / 2;
    wchar_t modify[96] = {};
    swprintf(modify, 96, L"dest='%d,%d,%d,%d'", Unscale(width - arrow.cx - margin), Unscale(top),
             Unscale(width - margin), Unscale(top + arrow.cy));
    DrawImage(hDC, image, modify);
}

} // namespace ZvUI
