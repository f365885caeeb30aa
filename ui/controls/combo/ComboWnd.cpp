// The combo's drop-down: a top-level tool window with a paint manager of its own, lent the combo's rows.
#include "combo/ComboWnd.h"

#include "combo/ComboUI.h"
#include "control/ScrollBarUI.h"
#include "layout/VerticalLayoutUI.h"
#include "list/ListSupport.h"
#include "manager/DpiHelper.h"
#include "manager/UIControlServices.h"

#include <algorithm>

namespace ZvUI {

namespace {

// Background for the frame that OnCreate wraps around the rows when the drop-down style is 1.
constexpr wchar_t kFramedBackground[] =
    L"file='Velmora\\2.11.0.0\\drop-down menu\\table_bg_menu.png' corner='4,4,4,4'";
// Applied to the layout's vertical scroll bar in the framed style only, after the drop-box
// attribute list, so its values win wherever both set the same attribute.
constexpr wchar_t kFramedScrollBar[] =
    L"width=\"4\" showbutton1=\"false\" showbutton2=\"false\" "
    L"thumbnormalimage=\"file='Velmora\\2.11.0.0\\drop-down menu\\table_sliding_bar.png'  corner='0,5,0,5'\" "
    L"thumbhotimage=\"file='Velmora\\2.11.0.0\\drop-down menu\\table_sliding_bar.png'  corner='0,5,0,5'\" "
    L"thumbpushedimage=\"file='Velmora\\2.11.0.0\\drop-down menu\\table_sliding_bar.png'  corner='0,5,0,5'\"";

// A combo not yet placed in a window has no manager, so it gets the value unscaled.
int ScaleFor(CComboUI* owner, int value)
{
    CPaintManagerUI* manager = owner->GetManager();
    return manager != nullptr ? manager->GetDpiHelper()->Scale(value) : value;
}

// Below the field when it fits, else on the side with more room, the height cut to that room;
// moved sideways to stay inside the work area of the monitor the field is on.
RECT PlacePopup(const RECT& field, int width, int height)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // Used as the work area only when the monitor's information cannot be read.
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (::GetMonitorInfoW(::MonitorFromRect(&field, MONITOR_DEFAULTTONEAREST), &info))
        work = info.rcWork;

    RECT rc = {field.left, field.bottom, field.left + width, field.bottom + height};
    // Example: the field spans 680 to 700, the work area ends at 768 and the height is 150. The
    // bottom would be 850, so below is 68 and above is 680; the pop-up goes above, from 530 to
    // 680.
    if (rc.bottom > work.bottom) {
        const int below = std::max<int>(0, work.bottom - field.bottom);
        const int above = std::max<int>(0, field.top - work.top);
        if (above >= height || above > below) {
            rc.bottom = field.top;
            rc.top = field.top - std::min(height, above);
        } else {
            // Stays below but is cut to the room left: with 68 pixels below, the bottom becomes
            // 768.
            rc.bottom = field.bottom + below;
        }
    }
    // The right edge is pulled in first and the left edge second, so a pop-up wider than the work
    // area starts at its left edge and is then trimmed on the right.
    if (rc.right > work.right)
        ::OffsetRect(&rc, work.right - rc.right, 0);
    if (rc.left < work.left)
        ::OffsetRect(&rc, work.left - rc.left, 0);
    rc.right = std::min(rc.right, work.right);
    if (rc.top < work.top)
        ::OffsetRect(&rc, 0, work.top - rc.top);
    rc.bottom = std::min(rc.bottom, work.bottom);
    return rc;
}

} // namespace

// --- opening ---

void CComboWnd::Init(CComboUI* owner)
{
    // Resets the press state so a press left over from an earlier drop-down cannot close this one.
    m_bHitItem = false;
    m_pOwner = owner;
    m_pLayout = nullptr;
    // Escape restores this selection.
    m_iOldSel = owner->GetCurSel();

    RECT rc = owner->GetPos();
    // Style 1 grows the field rectangle by 4 scaled pixels on every side, so the frame is counted
    // in both the pop-up's width and its placement.
    if (owner->GetDropDownStyle() == 1) {
        const int grow = ScaleFor(owner, 4);
        ::InflateRect(&rc, grow, grow);
    }
    const SIZE size = owner->GetDropBoxSize();
    // A drop-box width of 0 means the field's own width, taken after any growth.
    const SIZE offered = {size.cx > 0 ? size.cx : rc.right - rc.left, size.cy};

    // Height is the top inset plus each visible row's estimated height plus 4 scaled pixels.
    // Example at 100%: three 24-pixel rows give 0 + 72 + 4 = 76, which the default 150 cap leaves
    // as it is.
    int height = ScaleFor(owner, owner->GetDropBoxInset().top);
    for (int i = 0; i < owner->GetCount(); ++i) {
        CControlUI* item = owner->GetItemAt(i);
        if (item->IsVisible())
            height += item->EstimateSize(offered).cy;
    }
    height += ScaleFor(owner, 4);
    if (owner->GetDropDownStyle() == 1)
        height += ScaleFor(owner, 8);
    // The cap is the drop-box height, which GetDropBoxSize has already scaled.
    height = std::min<int>(height, size.cy);

    // Everything from here on is in screen pixels, mapped once.
    HWND ownerWindow = owner->GetManager() != nullptr ? owner->GetManager()->GetWindowHandle() : nullptr;
    ::MapWindowPoints(ownerWindow, HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
    const RECT rcPopup = PlacePopup(rc, offered.cx, height);
    // A failed Create has given the final message: the field is closed again and this is gone.
    if (Create(ownerWindow, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, rcPopup) == nullptr)
        return;
    ::ShowWindow(m_hWnd, SW_SHOW);
    // The main window keeps its active look while the pop-up has the focus.
    HWND top = m_hWnd;
    // Walks up to the outermost window in the chain.
    while (::GetParent(top) != nullptr)
        top = ::GetParent(top);
    ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
}

LRESULT CComboWnd::OnCreate()
{
    CPaintManagerUI* ownerManager = m_pOwner->GetManager();
    m_pm.SetUseSharedResources(true);
    m_pm.SetLayered(true);
    // Layout and the shared fonts at the field's DPI, also after a live change of the owner's.
    if (ownerManager != nullptr)
        m_pm.BorrowDpiOf(*ownerManager);
    m_pm.AttachWindow(m_hWnd);
    // The rows draw as in the field's window: its fonts by id and its default font, each scaled
    // once at the field's DPI; its class defaults and styles reach the pop-up's own scroll bar.
    // Kept in the pop-up's own set, not in the shared one that other windows read.
    if (ownerManager != nullptr)
        m_pm.CopyOwnResourcesOf(*ownerManager);

    m_pLayout = new CVerticalLayoutUI;
    m_pLayout->SetManager(&m_pm, nullptr, true);
    if (ownerManager != nullptr) {
        // The owner's defaults for vertical layouts go first, so the drop-box attributes applied
        // below can override them.
        LPCWSTR defaults = ownerManager->GetClassDefaults(L"VerticalLayout");
        if (defaults != nullptr && defaults[0] != L'\0')
            m_pLayout->ApplyAttributeList(defaults);
    }
    // The rows belong to the combo.
    m_pLayout->SetAutoDestroy(false);
    // Only a vertical scroll bar; rows wider than the box are not scrolled sideways.
    m_pLayout->EnableScrollBar(true, false);
    m_pLayout->ApplyAttributeList(m_pOwner->GetDropBoxAttributeList().GetData());
    for (int i = 0; i < m_pOwner->GetCount(); ++i)
        m_pLayout->Add(m_pOwner->GetItemAt(i));
    // While this is set, the rows sit in the pop-up's layout; ReturnItems and the lend and
    // take-back helpers act only then.
    m_bItemsLent = true;

    m_pm.SetRootControl(m_pLayout);
    // Needed for the windowinit notice that scrolls the selection into view.
    m_pm.AddNotifyListener(this);

    if (m_pOwner->GetDropDownStyle() == 1) {
        auto* frame = new CContainerUI;
        frame->SetBkImage(kFramedBackground);
        frame->SetInset(4, 4, 4, 4);
        m_pm.WrapRoot(frame);
        SIZE initial = m_pm.GetInitialSize();
        // Adds 8 scaled pixels each way to hold the frame's 4-pixel inset on both sides.
        m_pm.SetInitialSize(initial.cx + m_pm.GetDpiHelper()->Scale(8), initial.cy + m_pm.GetDpiHelper()->Scale(8));
        if (CScrollBarUI* bar = m_pLayout->GetVerticalScrollBar())
            bar->ApplyAttributeList(kFramedScrollBar);
    } else {
        const RECT inset = m_pLayout->GetInset();
        // The 1-pixel inset is given only when the attribute list set none, leaving room for the
        // 1-pixel border.
        if (inset.left == 0 && inset.top == 0 && inset.right == 0 && inset.bottom == 0)
            m_pLayout->SetInset(1, 1, 1, 1);
        m_pLayout->SetBkColor(0xFFFFFFFF);
        m_pLayout->SetBorderColor(0xFFC6C7D2);
        m_pLayout->SetBorderSize(1);
        if (ownerManager != nullptr) {
            // The shadow copies the owner window's settings, but the combo decides whether it is
            // enabled.
            ownerManager->GetShadow()->CopySettingsTo(m_pm.GetShadow());
            m_pm.GetShadow()->SetShadowEnabled(m_pOwner->IsShowShadow());
            m_pm.GetShadow()->Create(&m_pm);
        }
    }
    return 0;
}

// --- closing ---

void CComboWnd::ReturnItems()
{
    if (!m_bItemsLent || m_pOwner == nullptr)
        return;
    // Cleared first, so the second call, which OnFinalMessage makes after WM_CLOSE, does nothing.
    m_bItemsLent = false;
    if (m_pLayout != nullptr)
        m_pLayout->RemoveAll();
    m_pOwner->SetManager(m_pOwner->GetManager(), m_pOwner->GetParent(), false);
    const RECT empty = {0, 0, 0, 0};
    // Rows keep no position taken in the pop-up's coordinates.
    for (int i = 0; i < m_pOwner->GetCount(); ++i)
        m_pOwner->GetItemAt(i)->SetPos(empty, true);
}

void CComboWnd::LendItem(CControlUI* item, int index)
{
    if (!m_bItemsLent || m_pLayout == nullptr || item == nullptr)
        return;
    // An index the layout refuses puts the row at the end instead.
    if (!m_pLayout->AddAt(item, index))
        m_pLayout->Add(item);
}

void CComboWnd::TakeBackItem(CControlUI* item)
{
    if (m_bItemsLent && m_pLayout != nullptr)
        list_support::ReturnLentRow(*m_pLayout, m_pm, item, *m_pOwner);
}

void CComboWnd::TakeBackAllItems()
{
    if (!m_bItemsLent || m_pLayout == nullptr)
        return;
    // Backwards, so each removal does not shift the rows still to visit.
    for (int i = m_pLayout->GetCount() - 1; i >= 0; --i)
        TakeBackItem(m_pLayout->GetItemAt(i));
}

void CComboWnd::MoveItem(CControlUI* item, int index)
{
    if (m_bItemsLent && m_pLayout != nullptr && item != nullptr)
        m_pLayout->SetItemIndex(item, index);
}

void CComboWnd::OnFinalMessage(HWND /*window*/)
{
    ReturnItems();
    // The combo is told only while it still points at this window.
    if (m_pOwner != nullptr && m_pOwner->GetDropWindow() == this)
        m_pOwner->DropWindowClosed();
    DeleteWhenUnwound(this);
}

// --- messages ---

LRESULT CComboWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        return OnCreate();
    case WM_KILLFOCUS:
        // Posted, so the window closes after the current message. A focus change within this same
        // window does not close it.
        if (reinterpret_cast<HWND>(wParam) != m_hWnd)
            PostMessage(WM_CLOSE);
        break;
    case WM_CLOSE:
        // Rows go back before default handling destroys the window; then the field takes the
        // focus.
        ReturnItems();
        if (m_pOwner != nullptr && m_pOwner->GetDropWindow() == this)
            m_pOwner->SetFocus();
        break;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_RETURN:
            // The posted message carries a wParam of 0, which is never this window, so the
            // WM_KILLFOCUS case posts WM_CLOSE and the current selection stays.
            PostMessage(WM_KILLFOCUS);
            return 0;
        case VK_ESCAPE:
            m_pOwner->SelectItem(m_iOldSel, true);
            EnsureVisible(m_iOldSel);
            PostMessage(WM_KILLFOCUS);
            return 0;
        // Other keys reach the combo as if the field had focus; the list then follows the new
        // selection.
        default: {
            UIControlEvent event;
            event.type = EventKeyDown;
            event.keyChar = static_cast<wchar_t>(wParam);
            event.wParam = wParam;
            event.lParam = lParam;
            event.timestamp = ::GetTickCount();
            m_pOwner->DoEvent(event);
            EnsureVisible(m_pOwner->GetCurSel());
            return 0;
        }
        }
    case WM_LBUTTONDOWN: {
        const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // A press is remembered only when it lands on a row.
        m_bHitItem = IsHitItem(pt);
        break;
    }
    case WM_LBUTTONUP: {
        const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // Closes only when both the press and the release hit a row, so dragging the scroll bar
        // and releasing over a row keeps the list open.
        if (m_bHitItem && IsHitItem(pt))
            PostMessage(WM_KILLFOCUS);
        m_bHitItem = false;
        break;
    }
    case WM_MOUSEWHEEL: {
        UIControlEvent event;
        event.type = EventScrollWheel;
        // A negative wheel delta, a turn toward the user, becomes SB_LINEDOWN.
        event.wParam = MAKEWPARAM(static_cast<short>(HIWORD(wParam)) < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        event.lParam = lParam;
        event.timestamp = ::GetTickCount();
        // With scroll-select on, the wheel changes the selection; otherwise it only scrolls the
        // list.
        if (m_pOwner->IsScrollSelect()) {
            m_pOwner->DoEvent(event);
            EnsureVisible(m_pOwner->GetCurSel());
        } else if (m_pLayout != nullptr) {
            event.sender = m_pLayout;
            m_pLayout->DoEvent(event);
        }
        return 0;
    }
    default:
        break;
    }
    LRESULT result = 0;
    if (m_pm.HandleWindowMessage(msg, wParam, lParam, result))
        return result;
    return CWindowWnd::OnMessage(msg, wParam, lParam);
}

void CComboWnd::Notify(UINotifyMessage& msg)
{
    // Row positions are valid only after the first layout, so the scroll waits for this notice.
    if (msg.type == L"windowinit")
        EnsureVisible(m_pOwner->GetCurSel());
}

// --- hit testing and scrolling ---

bool CComboWnd::IsHitItem(POINT pt) const
{
    CControlUI* control = m_pm.FindControl(pt);
    // Scroll-bar parts never count as a row.
    if (control == nullptr || control->GetInterface(L"ScrollBar") != nullptr)
        return false;
    // A control nested inside a row counts as hitting that row.
    for (; control != nullptr; control = control->GetParent()) {
        if (control->GetInterface(kListItemInterface) != nullptr)
            return true;
    }
    return false;
}

void CComboWnd::EnsureVisible(int index)
{
    // Nothing is scrolled while the combo has no selection.
    if (m_pOwner->GetCurSel() < 0 || m_pLayout == nullptr)
        return;
    CControlUI* item = m_pOwner->GetItemAt(index);
    if (item == nullptr)
        return;
    const RECT rcItem = item->GetPos();
    RECT rcList = m_pLayout->GetPos();
    CScrollBarUI* hbar = m_pLayout->GetHorizontalScrollBar();
    // A visible horizontal bar covers the list's bottom, so its height is taken off.
    if (hbar != nullptr && hbar->IsVisible())
        rcList.bottom -= hbar->GetFixedHeight();
    if (rcItem.top >= rcList.top && rcItem.bottom < rcList.bottom)
        return;
    int dy = 0;
    // Example: with the item top at 10 and the list top at 30, dy is -20. When both edges stick
    // out, the bottom-edge result below wins.
    if (rcItem.top < rcList.top)
        dy = rcItem.top - rcList.top;
    if (rcItem.bottom > rcList.bottom)
        dy = rcItem.bottom - rcList.bottom;
    Scroll(0, dy);
}

void CComboWnd::Scroll(int dx, int dy)
{
    // Zero offsets leave the scroll position and painting untouched.
    if (dx == 0 && dy == 0)
        return;
    SIZE pos = m_pLayout->GetScrollPos();
    pos.cx += dx;
    pos.cy += dy;
    m_pLayout->SetScrollPos(pos, true);
}

} // namespace ZvUI
