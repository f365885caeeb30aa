// Paint manager message handling and input: window messages to control events,
// hover and tooltip, the keyboard preview, PreTranslate and the message loop.
#include "manager/PaintManagerUI.h"
#include "manager/UIListWalk.h"

#include <cwchar>
#include <cwctype>

#include "control/ControlUI.h"
#include "manager/UIControlServices.h"
#include "render/UIRender.h"
#include "richedit/RichEditUI.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

namespace {

// Posted to the window to run queued work. HandleWindowMessage runs that work and still returns
// false, so the window's default handling goes on.
constexpr UINT kAsyncMessage = WM_APP + 1;
// Child windows get their own WM_NOTIFY, WM_COMMAND and WM_CTLCOLOR* back at this offset.
constexpr UINT kReflectBase = 0x2000;

POINT PointFromLParam(LPARAM lParam)
{
    // Coordinates are signed 16-bit values: the cast through short keeps a point left of the
    // client area at -20 instead of 65516.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The screen point of a context-menu or wheel message, in the window's client coordinates.
POINT ClientPointFromScreen(HWND hwnd, LPARAM lParam)
{
    POINT pt = PointFromLParam(lParam);
    ::ScreenToClient(hwnd, &pt);
    return pt;
}

// Mouse button events take their key state from the message's MK_ bits.
UIControlEvent MakeButtonEvent(int type, CControlUI* sender, POINT pt, WPARAM wParam, LPARAM lParam)
{
    UIControlEvent event = MakeEvent(type, sender);
    event.mousePoint = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    // The low word of a mouse message's wParam holds its MK_ button and key flags.
    event.keyState = LOWORD(wParam);
    return event;
}

bool ClassContains(CControlUI* control, LPCWSTR part)
{
    // A substring test: any class whose name contains part matches.
    LPCWSTR name = control->GetClass();
    return name != nullptr && wcsstr(name, part) != nullptr;
}

// State of one shortcut search. ch is the upper-cased key; matched turns true at the first visible
// control with that shortcut and stays true for the rest of the walk.
struct ShortcutSearch {
    wchar_t ch = 0;
    bool matched = false;
};

// Find callback that returns the first visible non-label control met from the matching one onward.
// Returning null lets the search go on, and an invisible control neither matches nor is returned.
CControlUI* ShortcutProc(CControlUI* control, LPVOID data)
{
    if (!control->IsVisible())
        return nullptr;
    auto* search = static_cast<ShortcutSearch*>(data);
    if (search->ch == static_cast<wchar_t>(::towupper(control->GetShortcut())))
        search->matched = true;
    // Labels never take focus: a label's shortcut selects the next control that is not one.
    if (ClassContains(control, L"LabelUI"))
        return nullptr;
    return search->matched ? control : nullptr;
}

} // namespace

WORD CPaintManagerUI::GetKeyStateFlags()
{
    WORD state = 0;
    // A negative GetKeyState value means the key is down as of the message being processed.
    if (::GetKeyState(VK_LBUTTON) < 0)
        state |= KeyStateLButton;
    if (::GetKeyState(VK_RBUTTON) < 0)
        state |= KeyStateRButton;
    if (::GetKeyState(VK_SHIFT) < 0)
        state |= KeyStateShift;
    if (::GetKeyState(VK_CONTROL) < 0)
        state |= KeyStateControl;
    if (::GetKeyState(VK_MENU) < 0)
        state |= KeyStateAlt;
    return state;
}

void CPaintManagerUI::SendControlEvent(CControlUI* control, UIControlEvent& event)
{
    if (control != nullptr)
        control->Event(event);
}

// --- the window procedure's part ---

bool CPaintManagerUI::HandleWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // True means the message was handled and result holds the answer; false leaves it to the
    // window's own processing. Nothing is done before a window is attached.
    if (m_hWndPaint == nullptr)
        return false;
    // Revoked before any filter runs, so this happens even when a filter claims WM_DESTROY.
    if (msg == WM_DESTROY)
        RevokeDropTarget();

    // Message filters first; the first that sets handled ends the message.
    LRESULT answer = 0;
    const bool filtered = WalkListSnapshot<IMessageFilterUI>(
        m_aMessageFilters,
        [&](IMessageFilterUI* filter) {
            bool handled = false;
            answer = filter->MessageHandler(msg, wParam, lParam, handled);
            return handled;
        },
        ManagerAlive(this));
    // A filtered mouse message still updates the last mouse position, which later events report as
    // their point.
    if (filtered) {
        result = answer;
        switch (msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            m_ptLastMousePos = PointFromLParam(lParam);
            break;
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL: {
            // Context-menu and wheel messages carry screen coordinates; the button messages above
            // carry client ones.
            POINT pt = PointFromLParam(lParam);
            ::ScreenToClient(m_hWndPaint, &pt);
            m_ptLastMousePos = pt;
            break;
        }
        default:
            break;
        }
        return true;
    }

    // A layered window draws no frame of its own.
    if (m_bLayered) {
        switch (msg) {
        case WM_NCACTIVATE:
            // Answered here so the default handler never paints a caption. For a deactivation
            // (wParam 0) TRUE lets it proceed, and for an activation the answer is ignored. A
            // minimised window gets default handling.
            if (!::IsIconic(m_hWndPaint)) {
                result = wParam == 0 ? TRUE : FALSE;
                return true;
            }
            break;
        // Answering WM_NCCALCSIZE with 0 leaves the client area the whole window, and WM_NCPAINT
        // paints nothing.
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            result = 0;
            return true;
        default:
            break;
        }
    }

    switch (msg) {
    case kAsyncMessage:
        ProcessAsyncWork();
        return false;

    case WM_CLOSE: {
        // A pending hover and press end before the window goes: the hovered control gets a leave
        // and the pressed one a button-up. Both events carry the last mouse point and the current
        // key state, and one event record is reused with only type and sender changed.
        UIControlEvent event = MakeEvent(0, nullptr);
        event.mousePoint = m_ptLastMousePos;
        event.keyState = GetKeyStateFlags();
        if (m_pEventHover != nullptr) {
            event.type = EventMouseLeave;
            event.sender = m_pEventHover;
            m_pEventHover->Event(event);
        }
        if (m_pEventClick != nullptr) {
            event.type = EventButtonUp;
            event.sender = m_pEventClick;
            m_pEventClick->Event(event);
        }
        // The controls lose the focus; the window takes the keyboard only to let it go. Taken
        // here from another window (a menu opened from this one's command), it would go to the
        // owner with this window instead of staying where it was.
        const HWND focus = ::GetFocus();
        // With the keyboard in this window or a child, focus is cleared through the manager's
        // SetFocus. Otherwise only the control is told it lost focus, and the native focus
        // elsewhere is left where it is.
        if (focus == m_hWndPaint || (focus != nullptr && ::IsChild(m_hWndPaint, focus))) {
            SetFocus(nullptr);
        } else if (CControlUI* old = m_pFocus) {
            UIControlEvent lost = MakeEvent(EventKillFocus, nullptr);
            old->Event(lost);
            RaiseNotify(old, L"killfocus");
            m_pFocus = nullptr;
        }
        // Hand the keyboard back to the owner before this window goes.
        if (::GetActiveWindow() == m_hWndPaint) {
            HWND owner = ::GetWindow(m_hWndPaint, GW_OWNER);
            if (owner != nullptr)
                ::SetFocus(owner);
        }
        // The tooltip is destroyed and its handle cleared, so OnMouseHover makes a new one if the
        // window stays. WM_CLOSE itself still goes on to default handling.
        if (m_hwndTooltip != nullptr) {
            ::DestroyWindow(m_hwndTooltip);
            m_hwndTooltip = nullptr;
        }
        return false;
    }

    case WM_ERASEBKGND:
        // Erasing is reported done so the background is not cleared before the paint covers it.
        result = 1;
        return true;

    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_DPICHANGED:
        return OnPaintMessage(msg, wParam, lParam, result);

    case WM_GETMINMAXINFO: {
        // The stored values are used as stored (the window base scales its own copy).
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info == nullptr)
            return false;
        // A stored value of zero or less keeps the system's: a minimum of {0, 300} limits only the
        // height. The maximum also caps ptMaxSize, so a maximised window is no larger than a
        // dragged one.
        if (m_szMinWindow.cx > 0)
            info->ptMinTrackSize.x = m_szMinWindow.cx;
        if (m_szMinWindow.cy > 0)
            info->ptMinTrackSize.y = m_szMinWindow.cy;
        if (m_szMaxWindow.cx > 0) {
            info->ptMaxTrackSize.x = m_szMaxWindow.cx;
            info->ptMaxSize.x = m_szMaxWindow.cx;
        }
        if (m_szMaxWindow.cy > 0) {
            info->ptMaxTrackSize.y = m_szMaxWindow.cy;
            info->ptMaxSize.y = m_szMaxWindow.cy;
        }
        return false;
    }

    case WM_SIZE: {
        // The focused control hears of the resize first. The layout is then marked for update and
        // the paint path runs for the new size, and the message counts as handled.
        if (m_pFocus != nullptr) {
            UIControlEvent event = MakeEvent(EventWindowSize, m_pFocus);
            m_pFocus->Event(event);
        }
        if (m_pRoot != nullptr)
            m_pRoot->NeedUpdate();
        LRESULT ignored = 0;
        OnPaintMessage(msg, wParam, lParam, ignored);
        return true;
    }

    case WM_TIMER:
        // The timer list can hold timers of other windows, so the window is matched as well as the
        // id. Only the low 16 bits of wParam are compared with the id. The first live match gets
        // an event carrying the caller's own id in wParam, and ends the search.
        for (int i = 0; i < m_aTimers.GetSize(); ++i) {
            auto* timer = static_cast<UITimerInfo*>(m_aTimers[i]);
            if (timer->window == m_hWndPaint && timer->windowTimerId == LOWORD(wParam) && !timer->killed) {
                UIControlEvent event = MakeEvent(EventTimer, timer->control);
                event.mousePoint = m_ptLastMousePos;
                event.keyState = GetKeyStateFlags();
                event.wParam = timer->callerId;
                event.lParam = lParam;
                timer->control->Event(event);
                break;
            }
        }
        return false;

    case WM_MOUSEHOVER:
        return OnMouseHover(wParam, lParam);

    case WM_MOUSELEAVE:
        OnMouseLeave();
        return false;

    case WM_MOUSEMOVE:
        OnMouseMove(wParam, lParam);
        return false;

    case WM_LBUTTONDOWN: {
        POINT pt = {};
        CControlUI* control = PressedControl(lParam, pt);
        // A press on nothing, or on another manager's control, is left to default handling.
        if (control == nullptr)
            return false;
        // In drag mode the pressed control's picture is made now, replacing any earlier one. The
        // drag itself starts only when the mouse moves with the button down (OnMouseMove).
        if (m_bDragMode && control->IsDragEnabled()) {
            m_bDragPending = true;
            if (m_hDragBitmap != nullptr)
                ::DeleteObject(m_hDragBitmap);
            m_hDragBitmap = CUIRender::GenerateBitmap(this, control, control->GetPos());
        }
        // Captured so the button-up reaches this window even when it comes off it.
        SetCapture();
        m_pEventClick = control;
        control->SetFocus();
        // A focus handler that freed the control made the manager forget it.
        if (m_pEventClick != control)
            return false;
        UIControlEvent event = MakeButtonEvent(EventButtonDown, control, pt, wParam, lParam);
        control->Event(event);
        return false;
    }

    case WM_LBUTTONDBLCLK: {
        POINT pt = {};
        // Unlike the single press, a double click does not move the focus.
        CControlUI* control = PressedControl(lParam, pt);
        if (control == nullptr)
            return false;
        SetCapture();
        // Recorded before the event, as for a press: a handler that frees the control is
        // forgotten with it, and the button-up then finds nobody.
        m_pEventClick = control;
        UIControlEvent event = MakeButtonEvent(EventDoubleClick, control, pt, wParam, lParam);
        control->Event(event);
        return false;
    }

    // The button-up goes to the control that took the press, wherever the mouse now is. The record
    // is cleared before the event, so a press started by the handler is kept.
    case WM_LBUTTONUP: {
        const POINT pt = PointFromLParam(lParam);
        m_ptLastMousePos = pt;
        if (m_pEventClick == nullptr)
            return false;
        ReleaseCapture();
        CControlUI* click = m_pEventClick;
        m_pEventClick = nullptr;
        UIControlEvent event = MakeButtonEvent(EventButtonUp, click, pt, wParam, lParam);
        click->Event(event);
        return false;
    }

    // Right and middle presses set the focus before capturing. If the focus handler made the
    // manager forget the control, nothing is captured.
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        POINT pt = {};
        CControlUI* control = PressedControl(lParam, pt);
        if (control == nullptr)
            return false;
        m_pEventClick = control;
        control->SetFocus();
        if (m_pEventClick != control)
            return false;
        SetCapture();
        UIControlEvent event = MakeButtonEvent(msg == WM_RBUTTONDOWN ? EventRButtonDown : EventMButtonDown,
                                               control, pt, wParam, lParam);
        control->Event(event);
        return false;
    }

    // Unlike the left button-up, this goes to whatever control lies under the mouse now. That
    // control also becomes m_pEventClick, which the WM_CONTEXTMENU that follows uses.
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        if (m_bMouseCapture)
            ReleaseCapture();
        const POINT pt = PointFromLParam(lParam);
        m_ptLastMousePos = pt;
        m_pEventClick = ControlAt(pt);
        if (m_pEventClick == nullptr)
            return false;
        UIControlEvent event = MakeButtonEvent(msg == WM_RBUTTONUP ? EventRButtonUp : EventMButtonUp,
                                               m_pEventClick, pt, wParam, lParam);
        m_pEventClick->Event(event);
        return false;
    }

    // Sent to the control the right button-up left in m_pEventClick, with that control's pointer
    // as lParam; the record is cleared afterwards. Without a recorded click nothing is sent.
    case WM_CONTEXTMENU: {
        if (m_pRoot == nullptr)
            return false;
        const POINT pt = ClientPointFromScreen(m_hWndPaint, lParam);
        m_ptLastMousePos = pt;
        if (m_pEventClick == nullptr)
            return false;
        ReleaseCapture();
        CControlUI* click = m_pEventClick;
        UIControlEvent event = MakeButtonEvent(EventContextMenu, click, pt, wParam,
                                               reinterpret_cast<LPARAM>(click));
        click->Event(event);
        m_pEventClick = nullptr;
        return false;
    }

    // Only this manager's control under the mouse gets the wheel. The event's wParam holds 1 in
    // its low word for a turn down and 0 for a turn up, with the delta in its high word: a notch
    // of -120 gives low word 1 and high word -120.
    case WM_MOUSEWHEEL: {
        if (m_pRoot == nullptr)
            return false;
        const POINT pt = ClientPointFromScreen(m_hWndPaint, lParam);
        m_ptLastMousePos = pt;
        CControlUI* control = ControlAt(pt);
        if (control == nullptr || control->GetManager() != this)
            return false;
        const int delta = static_cast<short>(HIWORD(wParam));
        UIControlEvent event = MakeEvent(EventScrollWheel, control);
        event.mousePoint = pt;
        event.wParam = MAKEWPARAM(delta < 0 ? 1 : 0, delta);
        event.lParam = lParam;
        event.keyState = GetKeyStateFlags();
        control->Event(event);
        // Hover follows content that scrolled under the mouse.
        ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(m_ptLastMousePos.x, m_ptLastMousePos.y));
        return false;
    }

    // Keys go to the focused control. A key-down also records it, so the key-up reaches the same
    // control even if focus moves meanwhile.
    case WM_KEYDOWN:
    case WM_CHAR: {
        if (m_pRoot == nullptr || m_pFocus == nullptr)
            return false;
        CControlUI* focus = m_pFocus;
        UIControlEvent event = MakeEvent(msg == WM_KEYDOWN ? EventKeyDown : EventChar, focus);
        event.keyChar = static_cast<wchar_t>(LOWORD(wParam));
        event.wParam = wParam;
        event.lParam = lParam;
        event.mousePoint = m_ptLastMousePos;
        event.keyState = GetKeyStateFlags();
        // Recorded before the event: a handler that frees the control is forgotten with it.
        if (msg == WM_KEYDOWN)
            m_pEventKey = focus;
        focus->Event(event);
        return false;
    }

    case WM_KEYUP: {
        // A key-up with no recorded key-down, such as one whose press came before the focus, is
        // dropped.
        if (m_pRoot == nullptr || m_pEventKey == nullptr)
            return false;
        CControlUI* key = m_pEventKey;
        UIControlEvent event = MakeEvent(EventKeyUp, key);
        event.keyChar = static_cast<wchar_t>(LOWORD(wParam));
        event.wParam = wParam;
        event.lParam = lParam;
        event.mousePoint = m_ptLastMousePos;
        event.keyState = GetKeyStateFlags();
        key->Event(event);
        m_pEventKey = nullptr;
        return false;
    }

    case WM_SETFOCUS: {
        // When the window takes the keyboard again, the focused control is told it has the focus.
        if (m_pFocus == nullptr)
            return false;
        UIControlEvent event = MakeEvent(EventSetFocus, m_pFocus);
        event.wParam = wParam;
        event.lParam = lParam;
        m_pFocus->Event(event);
        return false;
    }

    case WM_KILLFOCUS:
        if (m_bMouseCapture)
            ReleaseCapture();
        return false;

    case WM_SETCURSOR: {
        // Only cursor requests for the client area are taken. While the mouse is captured the
        // cursor stays as it is (true stops default handling). Otherwise a control flagged
        // ControlFlagSetCursor sets it, and any other case falls back to the class cursor.
        if (m_pRoot == nullptr || LOWORD(lParam) != HTCLIENT)
            return false;
        if (m_bMouseCapture)
            return true;
        POINT pt = {0, 0};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWndPaint, &pt);
        CControlUI* control = ControlAt(pt);
        if (control == nullptr || (control->GetControlFlags() & ControlFlagSetCursor) == 0)
            return false;
        UIControlEvent event = MakeEvent(EventSetCursor, control);
        event.mousePoint = pt;
        event.wParam = wParam;
        event.lParam = lParam;
        event.keyState = GetKeyStateFlags();
        control->Event(event);
        return true;
    }

    case WM_NOTIFY: {
        if (lParam == 0)
            return false;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Reflected to the sender at msg + kReflectBase, so the child control answers its own
        // notification.
        result = ::SendMessageW(header->hwndFrom, msg + kReflectBase, wParam, lParam);
        return true;
    }

    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // lParam 0 is a menu or accelerator command, with no child to reflect it to. A zero answer
        // from the child counts as unhandled, so default processing still runs.
        if (lParam == 0)
            return false;
        result = ::SendMessageW(reinterpret_cast<HWND>(lParam), msg + kReflectBase, wParam, lParam);
        return result != 0;

    default:
        return false;
    }
}

// --- mouse move, hover and tooltip ---

CControlUI* CPaintManagerUI::PressedControl(LPARAM lParam, POINT& pt)
{
    // Takes the keyboard for the window unless m_bNoActivate is set, records the point, and
    // returns the control under it only if it belongs to this manager.
    if (!m_bNoActivate)
        ::SetFocus(m_hWndPaint);
    pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    CControlUI* control = ControlAt(pt);
    return control != nullptr && control->GetManager() == this ? control : nullptr;
}

void CPaintManagerUI::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    // Asks once for hover and leave notices. The hover delay is the tooltip's initial delay when a
    // tooltip exists, otherwise m_nHoverTime. WM_MOUSEHOVER and OnMouseLeave clear the flag, so
    // the next move asks again.
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWndPaint;
        tme.dwHoverTime = m_hwndTooltip == nullptr
                              ? static_cast<DWORD>(m_nHoverTime)
                              : static_cast<DWORD>(::SendMessageW(m_hwndTooltip, TTM_GETDELAYTIME,
                                                                  TTDT_INITIAL, 0));
        ::_TrackMouseEvent(&tme);
        work_count::Add(work_count::kTrackRequests);
        m_bMouseTracking = true;
    }
    const POINT pt = PointFromLParam(lParam);
    const bool moved = pt.x != m_ptLastMousePos.x || pt.y != m_ptLastMousePos.y;
    m_ptLastMousePos = pt;
    CControlUI* newHover = ControlAt(pt);
    // A point over another manager's control ends the move here, with no events.
    if (newHover != nullptr && newHover->GetManager() != this)
        return;
    // wParam must be exactly MK_LBUTTON: no other button and no Shift or Ctrl held.
    if (moved && m_bDragMode && m_bDragPending && wParam == MK_LBUTTON) {
        StartDrag();
        return;
    }

    UIControlEvent event = MakeEvent(0, nullptr);
    event.mousePoint = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    event.keyState = GetKeyStateFlags();
    // While the mouse is captured the hover does not change, and the move goes only to the pressed
    // control or the control under the point.
    if (!m_bMouseCapture) {
        newHover = ControlAt(pt);
        if (newHover != nullptr && newHover->GetManager() != this)
            return;
        // The leave goes first to every control in m_aNeedMouseLeaveNeeded (returning false keeps
        // the walk going), then to the old hover. After that the hover is cleared and the tip
        // hidden.
        if (newHover != m_pEventHover && m_pEventHover != nullptr) {
            CControlUI* oldHover = m_pEventHover;
            event.type = EventMouseLeave;
            event.sender = oldHover;
            // A watcher may leave the list, or free another one, from inside its handler.
            WalkListSnapshot<CControlUI>(
                m_aNeedMouseLeaveNeeded,
                [&event](CControlUI* watcher) {
                    watcher->Event(event);
                    return false;
                },
                ManagerAlive(this));
            oldHover->Event(event);
            m_pEventHover = nullptr;
            if (m_hwndTooltip != nullptr)
                ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
        }
        if (newHover != m_pEventHover && newHover != nullptr) {
            event.type = EventMouseEnter;
            event.sender = newHover;
            // Recorded first: an enter handler that frees the control is forgotten with it.
            m_pEventHover = newHover;
            newHover->Event(event);
            if (m_pEventHover != newHover)
                newHover = nullptr;
        }
    }
    // A pressed control gets every move, even off itself; otherwise the hovered control gets it.
    if (m_pEventClick != nullptr) {
        event.type = EventMouseMove;
        event.sender = m_pEventClick;
        m_pEventClick->Event(event);
    } else if (newHover != nullptr) {
        event.type = EventMouseMove;
        event.sender = newHover;
        newHover->Event(event);
    }
}

bool CPaintManagerUI::OnMouseHover(WPARAM wParam, LPARAM lParam)
{
    // A hover notice ends the tracking request, so the flag is cleared and the next move asks
    // again.
    m_bMouseTracking = false;
    const POINT pt = PointFromLParam(lParam);
    CControlUI* control = ControlAt(pt);
    if (control == nullptr)
        return false;
    if (m_pEventHover != nullptr) {
        UIControlEvent event = MakeEvent(EventMouseHover, m_pEventHover);
        event.mousePoint = pt;
        event.wParam = wParam;
        event.lParam = lParam;
        event.keyState = GetKeyStateFlags();
        m_pEventHover->Event(event);
        // The handler may have freed or moved what lay under the pointer.
        control = ControlAt(pt);
        if (control == nullptr)
            return true;
    }
    // The tip shows the text of the control under the pointer, which need not be m_pEventHover. An
    // empty text shows nothing.
    m_sToolTipText = control->GetToolTip();
    if (m_sToolTipText.IsEmpty())
        return true;
    // The record's size is that of this build's TOOLINFOW, so every message reads it whole.
    m_ToolTip = TOOLINFOW{};
    m_ToolTip.cbSize = sizeof(TOOLINFOW);
    // TTF_IDISHWND makes uId the window: one tool for the whole window, its rectangle the
    // control's position.
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_hWndPaint;
    m_ToolTip.uId = reinterpret_cast<UINT_PTR>(m_hWndPaint);
    m_ToolTip.hinst = GetModule();
    // The text points into m_sToolTipText, a member, so it stays valid while the tip shows it.
    m_ToolTip.lpszText = const_cast<LPWSTR>(m_sToolTipText.GetData());
    m_ToolTip.rect = control->GetPos();
    // Made once per manager and owned by the window. The maximum width comes from the control that
    // first shows a tip.
    if (m_hwndTooltip == nullptr) {
        // The first manager's thread may not have loaded the common controls yet: this waits
        // for that load, or makes it.
        ::InitCommonControls();
        m_hwndTooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                          m_hWndPaint, nullptr, GetModule(), nullptr);
        ::SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    }
    // A tip already on screen keeps its text and place until it is hidden.
    if (m_hwndTooltip != nullptr && !::IsWindowVisible(m_hwndTooltip)) {
        ::SendMessageW(m_hwndTooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
    return true;
}

void CPaintManagerUI::OnMouseLeave()
{
    // The tip is hidden on every leave, before deciding whether the hover stays. When the cursor
    // is elsewhere, the move resent below carries (-1, -1), outside the client area, so the hover
    // ends as it would on a move off every control.
    if (m_hwndTooltip != nullptr)
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
    // Decided by where the cursor is, whatever the flag says: WM_MOUSEHOVER has already cleared
    // it when the pointer rested on a control and then left, and that leave must still clear
    // the hover look.
    POINT pt = {0, 0};
    RECT rcWnd = {0, 0, 0, 0};
    ::GetCursorPos(&pt);
    ::GetWindowRect(m_hWndPaint, &rcWnd);
    // The resent move must not track again: over a child window or outside, that request
    // would post another leave at once, and so on for ever. The next real move tracks.
    m_bMouseTracking = true;
    // The cursor may still be over the client area (over the tooltip or a child window): hover stays.
    if (!::IsIconic(m_hWndPaint) && ::GetActiveWindow() == m_hWndPaint && ::PtInRect(&rcWnd, pt) &&
        ::SendMessageW(m_hWndPaint, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTCLIENT) {
        ::ScreenToClient(m_hWndPaint, &pt);
        ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    } else {
        ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
    }
    m_bMouseTracking = false;
}

// --- keyboard preview ---

bool CPaintManagerUI::HandleKeyboardPreview(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Pre-filters may claim the message, but their answers are discarded and result is never set
    // here.
    const bool filtered = WalkListSnapshot<IMessageFilterUI>(
        m_aPreMessageFilters,
        [&](IMessageFilterUI* filter) {
            bool handled = false;
            filter->MessageHandler(msg, wParam, lParam, handled);
            return handled;
        },
        ManagerAlive(this));
    if (filtered)
        return true;
    (void)result;

    switch (msg) {
    case WM_KEYDOWN: {
        // Tab moves the focus unless the focused control keeps tabs: a rich edit that wants them,
        // or a web view.
        if (wParam != VK_TAB)
            return false;
        if (m_pFocus != nullptr && m_pFocus->IsVisible() && m_pFocus->IsEnabled()) {
            if (ClassContains(m_pFocus, L"RichEditUI")) {
                auto* richEdit = static_cast<CRichEditUI*>(m_pFocus->GetInterface(L"RichEdit"));
                if (richEdit != nullptr && richEdit->IsWantTab())
                    return false;
            }
            if (ClassContains(m_pFocus, L"WebViewUI"))
                return false;
        }
        // GetKeyState(VK_SHIFT) >= 0 means Shift is up, so the focus moves forward; with Shift
        // held it moves back.
        MoveTabFocus(::GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    case WM_SYSKEYDOWN:
        // The focused control hears Alt-key presses, but the message goes on to the system.
        if (m_pFocus != nullptr) {
            UIControlEvent event = MakeEvent(EventSysKey, nullptr);
            event.keyChar = static_cast<wchar_t>(LOWORD(wParam));
            event.mousePoint = m_ptLastMousePos;
            event.keyState = GetKeyStateFlags();
            m_pFocus->Event(event);
        }
        return false;
    case WM_SYSCHAR: {
        if (m_pRoot == nullptr)
            return false;
        ShortcutSearch search;
        // Both sides are upper-cased, so Alt+f finds a control with shortcut F. The search runs
        // over enabled controls, top first, from the root, and the found control is focused and
        // activated.
        search.ch = static_cast<wchar_t>(::towupper(static_cast<wint_t>(wParam)));
        CControlUI* control = m_pRoot->FindControl(ShortcutProc, &search, FindEnabled | FindTopFirst | FindMeFirst);
        if (control == nullptr)
            return false;
        control->SetFocus();
        control->Activate();
        return true;
    }
    default:
        return false;
    }
}

bool CPaintManagerUI::TranslateAccelerator(MSG* msg)
{
    // Each translator of the pass in order, also when one adds or removes translators.
    return WalkListSnapshot<ITranslateAccelerator>(
        m_aTranslateAccelerator, [msg](ITranslateAccelerator* translator) { return translator->TranslateAccelerator(msg) == 0; },
        ManagerAlive(this));
}

bool CPaintManagerUI::PreTranslate(const MSG* msg)
{
    if (msg == nullptr)
        return false;
    // Translators and previews see the copy; msg stays as given.
    MSG copy = *msg;
    CUIPtrArray& managers = *GetAllManagers();
    LRESULT result = 0;
    const LONG style = ::GetWindowLongW(msg->hwnd, GWL_STYLE);
    if ((style & WS_CHILD) != 0) {
        // A native child: every manager whose window is the message window or one of its
        // ancestors previews the message. A handler may close a window and free its manager.
        return WalkListSnapshot<CPaintManagerUI>(
            managers,
            [&](CPaintManagerUI* manager) {
                // Each ancestor is compared in turn, and a match on the message window itself or
                // on that ancestor runs the manager's accelerators and preview. Only an
                // accelerator ends the message here; the preview's answer is not used. A manager
                // gone from the list after either step is left.
                for (HWND parent = ::GetParent(msg->hwnd); parent != nullptr; parent = ::GetParent(parent)) {
                    if (msg->hwnd == manager->GetWindowHandle() || parent == manager->GetWindowHandle()) {
                        if (manager->TranslateAccelerator(&copy))
                            return true;
                        if (managers.Find(manager) < 0)
                            return false;
                        manager->HandleKeyboardPreview(copy.message, copy.wParam, copy.lParam, result);
                        if (managers.Find(manager) < 0)
                            return false;
                    }
                }
                return false;
            },
            [] { return true; });
    }
    // For a window that is not a child, only the manager of that very window is asked, and its
    // preview's answer decides whether the message is consumed.
    for (int i = 0; i < managers.GetSize(); ++i) {
        auto* manager = static_cast<CPaintManagerUI*>(managers[i]);
        if (msg->hwnd == manager->GetWindowHandle()) {
            if (manager->TranslateAccelerator(&copy))
                return true;
            if (managers.Find(manager) < 0)
                return false;
            return manager->HandleKeyboardPreview(copy.message, copy.wParam, copy.lParam, result);
        }
    }
    return false;
}

int CPaintManagerUI::RunMessageLoop()
{
    MSG msg = {};
    BOOL got = FALSE;
    // -1 is an error (a bad window handle); it ends the loop as 0 does.
    while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        // A message consumed by accelerators or the preview is neither translated nor dispatched.
        if (PreTranslate(&msg))
            continue;
        ::TranslateMessage(&msg);
        try {
            ::DispatchMessageW(&msg);
        } catch (...) {
            // A handler's exception must not end the program's only message loop.
        }
    }
    // got is 0 when WM_QUIT ended the loop and -1 after an error.
    return static_cast<int>(got);
}

} // namespace ZvUI
