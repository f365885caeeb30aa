// Rich edit: control events, the window's messages handed to the text services, the context menu and the input context.
#include "richedit/RichEditUI.h"

#include <imm.h>
#include <windowsx.h>

#include "edit/TextInputSupport.h"
#include "manager/PaintManagerUI.h"
#include "richedit/RichEditSupport.h"
#include "richedit/TxtWinHost.h"

namespace ZvUI {

using richedit_support::kCaretTimerId;

namespace {

// Context menu command ids.
constexpr UINT kMenuUndo = 101;
// Together with the ids around it, this is the value that comes back as the WM_COMMAND wParam from
// the menu ShowContextMenu tracks, and MessageHandler compares the whole wParam against each one.
constexpr UINT kMenuCut = 102;
constexpr UINT kMenuCopy = 103;
constexpr UINT kMenuPaste = 104;
constexpr UINT kMenuClear = 105;
constexpr UINT kMenuSelectAll = 106;
constexpr UINT kMenuRedo = 107;

// Upper end of the range IsKeyMessage accepts, used in place of WM_KEYLAST, so the range runs from
// WM_KEYFIRST up to and including this value.
constexpr UINT kLastKeyMessage = 0x109;

bool IsMouseMessage(UINT msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

bool IsKeyMessage(UINT msg)
{
    return msg >= WM_KEYFIRST && msg <= kLastKeyMessage;
}

} // namespace

// --- the input method ---

void CRichEditUI::DetachInputContext(bool detach)
{
    // m_contextWindow is non-null exactly while the input context is detached, so asking for the
    // state already held does nothing.
    if (detach == (m_contextWindow != nullptr))
        return;
    if (detach) {
        const HWND window = m_pManager != nullptr ? m_pManager->GetWindowHandle() : nullptr;
        // With no host window nothing is detached, and the control stays in the attached state.
        if (window == nullptr)
            return;
        // Associating a null context takes the window's input context away and returns the
        // previous one, which is kept for the reattach below.
        m_savedContext = ::ImmAssociateContext(window, nullptr);
        m_contextWindow = window;
        return;
    }
    // If the window is gone, the saved context is not put back, but the state is cleared all the
    // same.
    if (::IsWindow(m_contextWindow))
        ::ImmAssociateContext(m_contextWindow, m_savedContext);
    m_contextWindow = nullptr;
    m_savedContext = nullptr;
}

// --- events ---

void CRichEditUI::DoEvent(UIControlEvent& event)
{
    // With the mouse disabled, mouse events go on to the parent, or to the base control when there
    // is no parent.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    switch (event.type) {
    case EventSetCursor:
        // When the text host sets the cursor itself, the base handling is skipped.
        if (IsEnabled() && m_pTwh != nullptr && m_pTwh->DoSetCursor(nullptr, &event.mousePoint))
            return;
        break;
    case EventWindowSize:
        if (m_pTwh != nullptr)
            m_pTwh->NeedFreshCaret();
        break;
    case EventSetFocus:
        if (m_pTwh != nullptr) {
            m_pTwh->OnTxInPlaceActivate(nullptr);
            TxSendMessage(WM_SETFOCUS, 0, 0, nullptr);
        }
        // While a password field has focus, the window has no input context; EventKillFocus puts
        // it back.
        if ((m_lTwhStyle & ES_PASSWORD) != 0)
            DetachInputContext(true);
        m_bFocused = true;
        Invalidate();
        return;
    case EventKillFocus:
        // Losing focus to a control listed in m_aFocusKeep leaves the editor focused and its text
        // services active.
        if (event.sender != nullptr && m_aFocusKeep.Find(event.sender) >= 0)
            return;
        if (m_pTwh != nullptr) {
            m_pTwh->OnTxInPlaceActivate(nullptr);
            TxSendMessage(WM_KILLFOCUS, 0, 0, nullptr);
        }
        DetachInputContext(false);
        m_bFocused = false;
        Invalidate();
        return;
    case EventTimer:
        if (event.wParam == kCaretTimerId) {
            // The caret blinks only while this control is focused and the host window holds the
            // keyboard focus.
            if (m_pManager == nullptr || m_pTwh == nullptr || !IsFocused() ||
                ::GetFocus() != m_pManager->GetWindowHandle())
                return;
            // In a layered window the control paints the caret itself: m_bDrawCaret flips and only
            // the caret's rectangle is repainted. For example, a caret at (10,20) of size 1x16
            // gives 10,20,11,36, clipped to the item and then to its ancestors.
            if (m_pManager->IsLayered()) {
                if (!m_pTwh->IsCaretShown())
                    return;
                m_bDrawCaret = !m_bDrawCaret;
                POINT pt = {0, 0};
                ::GetCaretPos(&pt);
                const SIZE caret = m_pTwh->GetCaretSize();
                RECT rc = {pt.x, pt.y, pt.x + caret.cx, pt.y + caret.cy};
                RECT clip = {};
                if (!::IntersectRect(&clip, &rc, &m_rcItem))
                    return;
                clip = textinput::ClipByAncestors(this, clip);
                if (!::IsRectEmpty(&clip))
                    m_pManager->Invalidate(clip);
            } else {
                // Otherwise the system caret is shown or hidden in turn.
                m_pTwh->TxShowCaret(m_pTwh->IsCaretShown() ? FALSE : TRUE);
            }
            return;
        }
        // Only the text services' own timers go to them, under their own ids.
        if ((event.wParam & CTxtWinHost::kTimerIdBit) != 0)
            TxSendMessage(WM_TIMER, event.wParam & ~static_cast<WPARAM>(CTxtWinHost::kTimerIdBit), event.lParam,
                          nullptr);
        return;
    case EventScrollWheel:
        // Ctrl+wheel stops here; MessageHandler passes the wheel to the text services only when
        // Ctrl is held.
        if (event.keyState & KeyStateControl)
            return;
        break;
    case EventButtonDown:
    case EventDoubleClick:
    case EventMouseMove:
    case EventButtonUp:
    case EventKeyDown:
    case EventKeyUp:
    case EventChar:
    case EventSysKey:
        // The message filter hands these to the text services.
        return;
    default:
        break;
    }
    CContainerUI::DoEvent(event);
}

void CRichEditUI::ShowContextMenu(POINT screenPt)
{
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr)
        return;
    CHARRANGE sel = {};
    GetSel(sel);
    // An empty selection has equal ends, which grays Cut, Copy and Clear.
    const bool noSelection = sel.cpMin == sel.cpMax;
    const bool readOnly = m_bReadOnly || (m_lTwhStyle & ES_READONLY) != 0;
    auto state = [](bool gray) { return MF_STRING | (gray ? MF_GRAYED : MF_ENABLED); };
    ::AppendMenuW(menu, state(!CanUndo()), kMenuUndo, L"撤销(&U)");
    ::AppendMenuW(menu, state(!CanRedo()), kMenuRedo, L"重做(&R)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, state(noSelection || readOnly), kMenuCut, L"剪切(&X)");
    ::AppendMenuW(menu, state(noSelection), kMenuCopy, L"复制(&C)");
    ::AppendMenuW(menu, state(readOnly), kMenuPaste, L"粘帖(&V)");
    ::AppendMenuW(menu, state(noSelection || readOnly), kMenuClear, L"清空(&L)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kMenuSelectAll, L"全选(&A)");
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screenPt.x, screenPt.y, 0, m_pManager->GetWindowHandle(), nullptr);
    ::DestroyMenu(menu);
}

LRESULT CRichEditUI::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    // Each early return leaves handled as the caller set it, so the message goes on to others.
    if (!IsVisible() || !IsEnabled() || m_pManager == nullptr)
        return 0;
    if (IsMouseMessage(msg) && !IsMouseEnabled())
        return 0;
    if (msg == WM_MOUSEWHEEL && (LOWORD(wParam) & MK_CONTROL) == 0)
        return 0;
    if (m_pTwh == nullptr)
        return 0;

    const HWND hwnd = m_pManager->GetWindowHandle();
    // During composition, the composition window is placed at the caret; the message itself is not
    // forwarded.
    if (msg == WM_IME_COMPOSITION) {
        HIMC imc = ::ImmGetContext(hwnd);
        if (imc != nullptr) {
            POINT caret = {0, 0};
            ::GetCaretPos(&caret);
            COMPOSITIONFORM form = {};
            form.dwStyle = CFS_POINT;
            form.ptCurrentPos = caret;
            ::ImmSetCompositionWindow(imc, &form);
            ::ImmReleaseContext(hwnd, imc);
        }
        return 0;
    }

    bool prepared = true;
    if (IsMouseMessage(msg) || msg == WM_SETCURSOR) {
        // Uncaptured button and move messages count only when this control is the one found at the
        // point.
        if (!m_pTwh->IsCaptured() && msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONUP) {
            const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_pManager->FindControl(at) != this)
                return 0;
        }
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_SETCURSOR carries no coordinates, so the cursor position is read; wheel coordinates
        // come in screen space.
        if (msg == WM_SETCURSOR) {
            ::GetCursorPos(&pt);
            ::ScreenToClient(hwnd, &pt);
        } else if (msg == WM_MOUSEWHEEL) {
            ::ScreenToClient(hwnd, &pt);
        }
        const RECT client = m_pTwh->GetClientRect();
        // Unless the text host has capture, the point must lie in its client rectangle while the
        // manager holds no capture.
        if (!m_pTwh->IsCaptured() && !(::PtInRect(&client, pt) && !m_pManager->IsCaptured()))
            return 0;
        if (msg == WM_SETCURSOR) {
            // prepared becomes handled at the end, so a false value lets the message go on even
            // when the services take it.
            prepared = false;
        } else if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN) {
            // A click focuses the host window, unless the manager is set not to activate, and then
            // this control.
            if (!m_pManager->IsNoActivate())
                ::SetFocus(hwnd);
            SetFocus();
        }
    } else if (IsKeyMessage(msg) || msg == WM_IME_CHAR) {
        // Composed characters come as WM_IME_CHAR; they are typing like WM_CHAR.
        if (!IsFocused())
            return 0;
    } else if (msg == WM_CONTEXTMENU) {
        if (!IsContextMenuUsed())
            return 0;
        // The context menu's lParam is in screen coordinates; it is converted only for the hit
        // test.
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        POINT client = pt;
        ::ScreenToClient(hwnd, &client);
        if (m_pManager->FindControl(client) != this)
            return 0;
        ShowContextMenu(pt);
        handled = true;
        return 0;
    } else if (msg == WM_COMMAND) {
        // The command runs only when focused, and the message is then still sent on to the text
        // services.
        handled = false;
        prepared = false;
        if (!IsFocused())
            return 0;
        switch (wParam) {
        case kMenuUndo: Undo(); break;
        case kMenuCut: Cut(); break;
        case kMenuCopy: Copy(); break;
        case kMenuPaste: Paste(); break;
        case kMenuClear: Clear(); break;
        case kMenuSelectAll: SetSelAll(); break;
        case kMenuRedo: Redo(); break;
        default: break;
        }
    } else if (msg == WM_HELP) {
        // WM_HELP goes to the text services, with handled left false.
        prepared = false;
    } else {
        return 0;
    }

    LRESULT result = 0;
    if (msg == WM_CHAR || msg == WM_IME_CHAR) {
        // A pair of surrogates goes in whole or not at all: the services take each half alone.
        wchar_t units[2] = {};
        // Take returns how many units to send, from zero to two, within RoomForText; with zero
        // nothing is typed, but handled is still set.
        const int count = m_typing.Take(static_cast<wchar_t>(wParam), RoomForText(), units);
        for (int i = 0; i < count; ++i)
            TxSendMessage(WM_CHAR, units[i], lParam, &result);
        handled = prepared;
        return result;
    }
    // The text services type a composed character like any other; they take no WM_IME_CHAR.
    const HRESULT hr = TxSendMessage(msg == WM_IME_CHAR ? WM_CHAR : msg, wParam, lParam, &result);
    // Key and composed-character messages count as handled even when the services fail them, and
    // so do mouse messages while the host has capture.
    if (hr == S_OK || IsKeyMessage(msg) || msg == WM_IME_CHAR || (IsMouseMessage(msg) && m_pTwh->IsCaptured()))
        handled = prepared;
    return result;
}

} // namespace ZvUI
