// Paint manager services for controls: focus and Tab order, capture, timers,
// notifications and their queue, listener lists, searches and option groups.
#include "manager/PaintManagerUI.h"
#include "manager/UIListWalk.h"

#include <algorithm>
#include <cwchar>

#include "control/ControlUI.h"
#include "control/ScrollBarUI.h"
#include "layout/ContainerUI.h"

namespace ZvUI {

namespace {

// The private message that PostAsyncNotify posts to the paint window; it is posted only while
// m_bAsyncNotifyPosted is false, so at most one is outstanding.
constexpr UINT kAsyncMessage = WM_APP + 1;
// Window timer ids rotate through 0..239.
constexpr UINT kTimerIdRange = 240;

// The map's values are taken as owned CUIPtrArray objects: each is deleted before the map is
// emptied, so no other holder may keep one after this runs.
void DeleteOwnedArrays(CUIStringMap& map)
{
    map.ForEach([](LPCWSTR, LPVOID data) { delete static_cast<CUIPtrArray*>(data); });
    map.RemoveAll();
}

// Removes only the first occurrence; returns false when the item is absent, so callers can tell
// whether anything was removed.
bool RemoveFirst(CUIPtrArray& list, LPVOID item)
{
    const int index = list.Find(item);
    if (index < 0)
        return false;
    return list.Remove(index);
}

// --- search visitors ---

struct TabSearch {
    CControlUI* start = nullptr;
    CControlUI* last = nullptr;
    bool forward = true;
    bool passed = false;
};

// Called for each control in walk order; a non-null return is the result. Forward: once start is
// seen, the next tab stop is returned. Backward: reaching start returns the last tab stop seen
// before it. When start is null, the first tab stop is returned. Start itself is never returned,
// because the start check comes before the tab-stop check.
CControlUI* TabProc(CControlUI* control, LPVOID data)
{
    auto* info = static_cast<TabSearch*>(data);
    if (control == info->start) {
        if (info->forward)
            info->passed = true;
        return info->forward ? nullptr : info->last;
    }
    if ((control->GetControlFlags() & ControlFlagTabStop) == 0)
        return nullptr;
    // last keeps being updated after start has passed. A backward search from the first stop
    // therefore ends the walk with last set to the final stop in the tree, which MoveTabFocus uses
    // to wrap around.
    info->last = control;
    if (info->passed || info->start == nullptr)
        return control;
    return nullptr;
}

// How far a view must scroll along one axis for [low, high) to lie in [viewLow, viewHigh); a
// control longer than the view shows its start.
int ScrollToShow(int low, int high, int viewLow, int viewHigh)
{
    // Example: low 50, high 250, view 100..200 gives -50, so the top of the control meets the top
    // of the view.
    if (low < viewLow)
        return low - viewLow;
    // Example: low 150, high 400, view 100..200 gives min(200, 50) = 50, so the start shows. Low
    // 190, high 230 gives min(30, 90) = 30, so the bottom just fits.
    if (high > viewHigh)
        return std::min(high - viewHigh, low - viewLow);
    return 0;
}

// Scrolls each container around control that scrolls by its own bars until the control lies in
// its view, the innermost first: its scroll moves what the outer ones see.
void BringIntoView(CControlUI* control)
{
    // Asked first, so that one placed only when asked for (a list row out of view) is placed.
    for (CControlUI* up = control; up != nullptr; up = up->GetParent())
        (void)up->GetPos();
    // rc is re-read on each pass, after the inner containers have scrolled, so each outer
    // container works with the control's updated position.
    for (CControlUI* up = control->GetParent(); up != nullptr; up = up->GetParent()) {
        auto* box = static_cast<CContainerUI*>(up->GetInterface(L"Container"));
        if (box == nullptr)
            continue;
        // The container's own bars: a list hands out its body's, and the body is the one that scrolls.
        CControlUI* vertical = box->CContainerUI::GetVerticalScrollBar();
        CControlUI* horizontal = box->CContainerUI::GetHorizontalScrollBar();
        // A container whose bars are absent or hidden does not scroll and is passed over.
        const bool down = vertical != nullptr && vertical->IsVisible();
        const bool across = horizontal != nullptr && horizontal->IsVisible();
        if (!down && !across)
            continue;
        // The view is the container's rectangle less its inset and any bars drawn inside it; an
        // external vertical bar takes no room from the view.
        const RECT inset = box->GetInset();
        RECT view = box->GetPos();
        view.left += inset.left;
        view.top += inset.top;
        view.right -= inset.right;
        view.bottom -= inset.bottom;
        if (down && !box->IsVerticalScrollBarExternal())
            view.right -= vertical->GetFixedWidth();
        if (across)
            view.bottom -= horizontal->GetFixedHeight();
        const RECT rc = control->GetPos();
        SIZE pos = box->GetScrollPos();
        if (down)
            pos.cy += ScrollToShow(rc.top, rc.bottom, view.top, view.bottom);
        if (across)
            pos.cx += ScrollToShow(rc.left, rc.right, view.left, view.right);
        box->SetScrollPos(pos, true);
    }
}

CControlUI* PointProc(CControlUI* control, LPVOID data)
{
    // Matches any control whose rectangle holds the point. Which match wins depends on the flags
    // the caller passes to FindControl.
    return ::PtInRect(&control->GetPos(), *static_cast<const POINT*>(data)) ? control : nullptr;
}

CControlUI* NameProc(CControlUI* control, LPVOID data)
{
    // data is the name passed by FindSubControlByName. Unnamed controls never match, and the
    // comparison ignores case.
    auto name = static_cast<LPCWSTR>(data);
    const CUIString own = control->GetName();
    if (own.IsEmpty())
        return nullptr;
    return own.CompareNoCase(name) == 0 ? control : nullptr;
}

struct ClassSearch {
    LPCWSTR className;
    CUIPtrArray* results;
};

bool ClassMatches(CControlUI* control, LPCWSTR className)
{
    // The class name "*" matches every control.
    return wcscmp(className, L"*") == 0 || wcscmp(control->GetClass(), className) == 0;
}

// The index-th match, counting from 0, lands in slot index of an array sized index + 1. Matches
// fill empty slots in walk order, and filling the last slot returns the control so the walk ends.
// Example: index 2 gives three slots, and the third match fills slot 2.
CControlUI* ClassSlotProc(CControlUI* control, LPVOID data)
{
    auto* search = static_cast<ClassSearch*>(data);
    if (!ClassMatches(control, search->className))
        return nullptr;
    CUIPtrArray& slots = *search->results;
    const int count = slots.GetSize();
    for (int i = 0; i < count; ++i) {
        if (slots[i] == nullptr) {
            slots.SetAt(i, control);
            return i == count - 1 ? control : nullptr;
        }
    }
    return nullptr;
}

// Adds each match to its own manager's search results and returns null, so the walk visits every
// control.
CControlUI* ClassAppendProc(CControlUI* control, LPVOID data)
{
    auto* search = static_cast<ClassSearch*>(data);
    if (ClassMatches(control, search->className) && control->GetManager() != nullptr)
        control->GetManager()->GetSearchResults()->Add(control);
    return nullptr;
}

} // namespace

// --- focus ---

void CPaintManagerUI::SetFocus(CControlUI* control)
{
    // The paint window takes keyboard focus only when the focused control actually changes.
    if (m_hWndPaint != nullptr && ::GetFocus() != m_hWndPaint && control != m_pFocus)
        ::SetFocus(m_hWndPaint);
    if (control == m_pFocus)
        return;
    // The old control is told first, and the kill-focus event names the control about to get
    // focus. If the new control then fails the checks below, m_pFocus is left null.
    if (m_pFocus != nullptr) {
        CControlUI* old = m_pFocus;
        UIControlEvent event = MakeEvent(EventKillFocus, control);
        old->Event(event);
        RaiseNotify(old, L"killfocus");
        m_pFocus = nullptr;
    }
    // Only a visible, enabled control of this manager can take focus.
    if (control != nullptr && control->GetManager() == this && control->IsVisible() &&
        control->IsEnabled()) {
        m_pFocus = control;
        // A focus chosen now outranks a tab move still waiting for a paint (the window's first,
        // or one a page switch deferred): made after it, that move would take the focus away.
        m_bFocusNeeded = false;
        m_pFocusAfterLayout = nullptr;
        UIControlEvent event = MakeEvent(EventSetFocus, control);
        control->Event(event);
        RaiseNotify(control, L"setfocus");
    }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* control)
{
    if (m_hWndPaint != nullptr)
        ::SetFocus(m_hWndPaint);
    if (control == nullptr)
        return;
    // The kill-focus event already names the control that will get focus once layout has run.
    if (m_pFocus != nullptr) {
        CControlUI* old = m_pFocus;
        UIControlEvent event = MakeEvent(EventKillFocus, control);
        old->Event(event);
        RaiseNotify(old, L"killfocus");
        m_pFocus = nullptr;
    }
    // The control itself takes the focus after layout: a forward tab move from the stop before
    // it would pass over the classes that are no tab stops (date-time, IP address) and hand the
    // keys typed next to some other control.
    m_pFocusAfterLayout = control;
    m_bFocusNeeded = true;
    // Asking the root for an update makes a layout happen; GiveNeededFocus then hands focus over.
    if (m_pRoot != nullptr)
        m_pRoot->NeedUpdate();
}

CControlUI* CPaintManagerUI::FindTabStop(CControlUI* start, bool forward) const
{
    if (m_pRoot == nullptr)
        return nullptr;
    TabSearch info;
    info.start = start;
    info.forward = forward;
    // Uses the same walk as MoveTabFocus but does not wrap. When no stop follows start in the
    // given direction, it returns null.
    return m_pRoot->FindControl(TabProc, &info, FindVisible | FindEnabled | FindMeFirst);
}

void CPaintManagerUI::GiveNeededFocus()
{
    CControlUI* control = m_pFocusAfterLayout;
    // While layout is still pending, MoveTabFocus(true) only marks focus as needed again and
    // invalidates. m_pFocusAfterLayout is not cleared here, so the pending control gets another
    // try on the next paint.
    if (control == nullptr || m_bUpdateNeeded) {
        MoveTabFocus(true);
        return;
    }
    m_pFocusAfterLayout = nullptr;
    m_bFocusNeeded = false;
    // The control may have been hidden, disabled or moved to another manager since it was chosen;
    // in that case focus goes to the next tab stop.
    if (control->GetManager() == this && control->IsVisible() && control->IsEnabled())
        SetFocus(control);
    else
        MoveTabFocus(true);
}

bool CPaintManagerUI::MoveTabFocus(bool forward)
{
    // A forward move is held back until layout has run, because positions and visibility may still
    // change. Backward moves are never held back.
    if (m_bUpdateNeeded && forward) {
        m_bFocusNeeded = true;
        Invalidate();
        return true;
    }
    CControlUI* next = nullptr;
    if (m_pRoot != nullptr) {
        TabSearch info;
        info.start = m_pFocus;
        info.forward = forward;
        next = m_pRoot->FindControl(TabProc, &info, FindVisible | FindEnabled | FindMeFirst);
        // No stop after the current one: forward wraps to the first stop in a fresh walk, and
        // backward takes info.last, the final stop in the tree.
        if (next == nullptr) {
            if (!forward) {
                next = info.last;
            } else {
                TabSearch again;
                again.forward = true;
                next = m_pRoot->FindControl(TabProc, &again, FindVisible | FindEnabled | FindMeFirst);
            }
        }
    }
    if (next != nullptr) {
        next->SetFocus();
        // The keys go where the user can see them: a stop out of view is scrolled into it.
        if (m_pFocus == next)
            BringIntoView(next);
    }
    // Returns true on every path; the pending focus request is consumed whether or not a stop was
    // found.
    m_bFocusNeeded = false;
    m_pFocusAfterLayout = nullptr;
    return true;
}

// --- capture ---

void CPaintManagerUI::SetCapture()
{
    ::SetCapture(m_hWndPaint);
    m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture()
{
    ::ReleaseCapture();
    // Releasing capture also drops any pending drag.
    m_bMouseCapture = false;
    m_bDragPending = false;
}

// --- timers ---

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT callerId, UINT elapse)
{
    // Timers are keyed by control, window and caller id. A live duplicate is refused, while a
    // killed record restarts under its old window timer id.
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* timer = static_cast<UITimerInfo*>(m_aTimers[i]);
        if (timer->control == control && timer->window == m_hWndPaint && timer->callerId == callerId) {
            if (!timer->killed)
                return false;
            if (::SetTimer(m_hWndPaint, timer->windowTimerId, elapse, nullptr) == 0)
                return false;
            timer->killed = false;
            timer->elapse = elapse;
            return true;
        }
    }
    // The rotation passes over ids that a record of this window still holds (live, or killed
    // and kept for a restart): ::SetTimer with a held id would silently replace that timer.
    bool found = false;
    for (UINT tries = 0; tries < kTimerIdRange && !found; ++tries) {
        // Ids advance by one and wrap. Example: with m_uTimerID at 239, the first id tried is 0.
        m_uTimerID = (m_uTimerID + 1) % kTimerIdRange;
        found = true;
        for (int i = 0; i < m_aTimers.GetSize(); ++i) {
            auto* timer = static_cast<UITimerInfo*>(m_aTimers[i]);
            if (timer->window == m_hWndPaint && timer->windowTimerId == m_uTimerID) {
                found = false;
                break;
            }
        }
    }
    if (!found) {
        // Every id is held. A killed record only keeps its id for a restart: the oldest one
        // gives it up (its restart takes a new id), so that a window runs timers for any
        // number of controls over its life. Only 240 live timers at once are refused.
        for (int i = 0; i < m_aTimers.GetSize() && !found; ++i) {
            auto* timer = static_cast<UITimerInfo*>(m_aTimers[i]);
            if (timer->window == m_hWndPaint && timer->killed) {
                m_uTimerID = timer->windowTimerId;
                delete timer;
                m_aTimers.Remove(i);
                found = true;
            }
        }
    }
    if (!found)
        return false;
    // No record is kept for a timer the window did not create, and none is created without a paint
    // window.
    if (m_hWndPaint == nullptr || ::SetTimer(m_hWndPaint, m_uTimerID, elapse, nullptr) == 0)
        return false;
    auto* timer = new UITimerInfo;
    timer->control = control;
    timer->callerId = callerId;
    timer->window = m_hWndPaint;
    timer->windowTimerId = m_uTimerID;
    timer->killed = false;
    timer->elapse = elapse;
    // When the record cannot be stored, the window timer is killed as well, so no timer runs
    // without a record.
    if (!m_aTimers.Add(timer)) {
        ::KillTimer(m_hWndPaint, timer->windowTimerId);
        delete timer;
        return false;
    }
    return true;
}

// The record is kept and marked killed rather than deleted, so SetTimer can restart it under the
// same window timer id. It is skipped on a destroyed window.
bool CPaintManagerUI::KillTimer(CControlUI* control, UINT callerId)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* timer = static_cast<UITimerInfo*>(m_aTimers[i]);
        if (timer->control == control && timer->window == m_hWndPaint && timer->callerId == callerId &&
            !timer->killed) {
            if (::IsWindow(m_hWndPaint))
                ::KillTimer(timer->window, timer->windowTimerId);
            timer->killed = true;
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimers(CControlUI* control)
{
    KillTimersWhere([control](const CControlUI* c) { return c == control; });
}

// Matching records are deleted outright, freeing their ids. i advances only when nothing was
// removed, because Remove shifts the later entries down.
void CPaintManagerUI::KillTimersWhere(const std::function<bool(const CControlUI*)>& matches)
{
    for (int i = 0; i < m_aTimers.GetSize();) {
        auto* timer = static_cast<UITimerInfo*>(m_aTimers[i]);
        if (timer->window == m_hWndPaint && matches(timer->control)) {
            if (!timer->killed && ::IsWindow(timer->window))
                ::KillTimer(timer->window, timer->windowTimerId);
            delete timer;
            m_aTimers.Remove(i);
        } else {
            ++i;
        }
    }
}

// Deletes every record in the list, but calls ::KillTimer only for live timers of this paint
// window while it still exists.
void CPaintManagerUI::RemoveAllTimers()
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* timer = static_cast<UITimerInfo*>(m_aTimers[i]);
        if (timer->window == m_hWndPaint && !timer->killed && ::IsWindow(m_hWndPaint))
            ::KillTimer(timer->window, timer->windowTimerId);
        delete timer;
    }
    m_aTimers.Empty();
}

const UITimerInfo* CPaintManagerUI::GetTimerInfo(int index) const
{
    return static_cast<const UITimerInfo*>(m_aTimers.GetAt(index));
}

// --- notifications ---

bool CPaintManagerUI::AddNotifyListener(INotifyUI* listener)
{
    return m_aNotifiers.Add(listener);
}

bool CPaintManagerUI::RemoveNotifyListener(INotifyUI* listener)
{
    return RemoveFirst(m_aNotifiers, listener);
}

void CPaintManagerUI::RaiseNotify(CControlUI* sender, LPCWSTR type, WPARAM wParam, LPARAM lParam,
                                  bool async)
{
    UINotifyMessage msg;
    msg.sender = sender;
    msg.type = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    DispatchNotify(msg, async);
}

void CPaintManagerUI::DispatchNotify(UINotifyMessage& msg, bool async)
{
    // The last mouse position and the tick count are stamped here, at dispatch time. For async
    // notifications they describe the moment of queuing, not of delivery.
    msg.mousePoint = m_ptLastMousePos;
    msg.timestamp = ::GetTickCount();
    if (m_bFillVirtualWnd) {
        // A notification without a sender belongs to no virtual window.
        if (msg.sender != nullptr)
            msg.virtualWnd = msg.sender->GetVirtualWnd();
        else
            msg.virtualWnd.Empty();
    }
    // The caller's message may not outlive this call, so a heap copy goes into m_aAsyncNotify.
    // ProcessAsyncWork deletes it after delivery. If the copy cannot be queued, the notification
    // is dropped.
    if (async) {
        // The queued copy carries no virtual-window name: routing by it is for synchronous
        // notifications only.
        auto* queued = new UINotifyMessage;
        queued->sender = msg.sender;
        queued->type = msg.type;
        queued->wParam = msg.wParam;
        queued->lParam = msg.lParam;
        queued->mousePoint = msg.mousePoint;
        queued->timestamp = msg.timestamp;
        if (!m_aAsyncNotify.Add(queued)) {
            delete queued;
            return;
        }
        PostAsyncNotify();
        return;
    }
    DeliverNotify(msg);
}

void CPaintManagerUI::DeliverNotify(UINotifyMessage& msg)
{
    // The sender's own handlers run before the manager-wide listeners.
    if (msg.sender != nullptr && msg.sender->NotifyHandlers.HasDelegates())
        msg.sender->NotifyHandlers.Invoke(&msg);
    // A listener may add or remove listeners, itself included, while it runs.
    WalkListSnapshot<INotifyUI>(
        m_aNotifiers,
        [&msg](INotifyUI* listener) {
            // Null entries in the listener list are passed over.
            if (listener != nullptr)
                listener->Notify(msg);
            return false;
        },
        ManagerAlive(this));
}

void CPaintManagerUI::PostAsyncNotify()
{
    // Without a paint window the message stays queued but is not posted. A failed post leaves the
    // flag false, so the next async notification tries again.
    if (m_bAsyncNotifyPosted || m_hWndPaint == nullptr)
        return;
    if (::PostMessageW(m_hWndPaint, kAsyncMessage, 0, 0))
        m_bAsyncNotifyPosted = true;
}

void CPaintManagerUI::ProcessAsyncWork()
{
    ProcessDelayedCleanup();
    // The flag is cleared before delivery so that a notification raised by a listener posts a new
    // message; the loop below may already have delivered it by the time that message arrives.
    m_bAsyncNotifyPosted = false;
    // Notifications queued during this delivery arrive in the same pass.
    while (m_aAsyncNotify.GetSize() > 0) {
        auto* msg = static_cast<UINotifyMessage*>(m_aAsyncNotify[0]);
        // Each message is taken off the queue before it is delivered, so a nested pass never
        // delivers it a second time; it is deleted afterwards.
        m_aAsyncNotify.Remove(0);
        DeliverNotify(*msg);
        delete msg;
    }
}

// --- listener lists ---

bool CPaintManagerUI::AddAcceleratorTranslator(ITranslateAccelerator* translator)
{
    return m_aTranslateAccelerator.Add(translator);
}

bool CPaintManagerUI::RemoveAcceleratorTranslator(ITranslateAccelerator* translator)
{
    return RemoveFirst(m_aTranslateAccelerator, translator);
}

bool CPaintManagerUI::AddEarlyMessageFilter(IMessageFilterUI* filter)
{
    return m_aPreMessageFilters.Add(filter);
}

bool CPaintManagerUI::RemoveEarlyMessageFilter(IMessageFilterUI* filter)
{
    return RemoveFirst(m_aPreMessageFilters, filter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter)
{
    return m_aMessageFilters.Add(filter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter)
{
    return RemoveFirst(m_aMessageFilters, filter);
}

bool CPaintManagerUI::AddAfterPaintControl(CControlUI* control)
{
    return m_aPostPaintControls.Add(control);
}

bool CPaintManagerUI::InsertAfterPaintControl(CControlUI* control, int index)
{
    // The control is removed first so it is never listed twice. index then counts positions in the
    // shortened list.
    RemoveFirst(m_aPostPaintControls, control);
    return m_aPostPaintControls.InsertAt(index, control);
}

bool CPaintManagerUI::RemoveAfterPaintControl(CControlUI* control)
{
    return RemoveFirst(m_aPostPaintControls, control);
}

CControlUI* CPaintManagerUI::GetAfterPaintControl(int index) const
{
    return static_cast<CControlUI*>(m_aPostPaintControls.GetAt(index));
}

bool CPaintManagerUI::IsAfterPaintControl(CControlUI* control) const
{
    return m_aPostPaintControls.Find(control) >= 0;
}

bool CPaintManagerUI::AttachChildWindow(CControlUI* control, HWND child)
{
    if (control == nullptr || child == nullptr)
        return false;
    RECT rc = GetChildWindowRect(child);
    // The child's area is repainted even when the child is already attached.
    Invalidate(rc);
    if (m_aChildWnds.Find(child) >= 0)
        return false;
    if (!m_aChildWnds.Add(child))
        return false;
    // m_aChildWnds and m_aChildWndControls run in parallel: entry i of one belongs to entry i of
    // the other. Undoing the first Add on failure keeps them the same length.
    if (!m_aChildWndControls.Add(control)) {
        m_aChildWnds.Remove(m_aChildWnds.GetSize() - 1);
        return false;
    }
    return true;
}

bool CPaintManagerUI::DetachChildWindow(HWND child)
{
    const int index = m_aChildWnds.Find(child);
    if (index < 0)
        return false;
    m_aChildWnds.Remove(index);
    // The same index is removed from both arrays to keep them paired.
    m_aChildWndControls.Remove(index);
    return true;
}

RECT CPaintManagerUI::GetChildWindowRect(HWND child) const
{
    // When GetWindowRect fails, the zero rectangle is still converted to paint-window client
    // coordinates.
    RECT rc = {0, 0, 0, 0};
    ::GetWindowRect(child, &rc);
    POINT topLeft = {rc.left, rc.top};
    POINT bottomRight = {rc.right, rc.bottom};
    ::ScreenToClient(m_hWndPaint, &topLeft);
    ::ScreenToClient(m_hWndPaint, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

HWND CPaintManagerUI::GetChildWindow(int index) const
{
    return static_cast<HWND>(m_aChildWnds.GetAt(index));
}

CControlUI* CPaintManagerUI::GetChildWindowControl(int index) const
{
    return static_cast<CControlUI*>(m_aChildWndControls.GetAt(index));
}

bool CPaintManagerUI::AddMouseLeaveWatcher(CControlUI* control)
{
    // A null control or one already watched is refused, so each control is listed at most once.
    if (control == nullptr || m_aNeedMouseLeaveNeeded.Find(control) >= 0)
        return false;
    return m_aNeedMouseLeaveNeeded.Add(control);
}

bool CPaintManagerUI::RemoveMouseLeaveWatcher(CControlUI* control)
{
    return RemoveFirst(m_aNeedMouseLeaveNeeded, control);
}

// --- searches ---

CControlUI* CPaintManagerUI::FindControl(LPCWSTR name) const
{
    if (name == nullptr)
        return nullptr;
    // Looks up the manager's name map directly rather than walking the tree.
    return static_cast<CControlUI*>(m_mNameHash.Find(name));
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    return FindSubControlByPoint(nullptr, pt);
}

CControlUI* CPaintManagerUI::ControlAt(POINT pt) const
{
    // Gives the same result as FindControl(POINT).
    return FindSubControlByPoint(nullptr, pt);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const
{
    if (parent == nullptr)
        parent = m_pRoot;
    if (parent == nullptr)
        return nullptr;
    return parent->FindControl(PointProc, &pt, FindVisible | FindHitTest | FindTopFirst);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, LPCWSTR name)
{
    if (parent == nullptr)
        parent = m_pRoot;
    if (parent == nullptr || name == nullptr)
        return nullptr;
    // Walks from parent, which defaults to the root, comparing names without regard to case.
    return parent->FindControl(NameProc, const_cast<LPWSTR>(name), 0);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, LPCWSTR className, int index)
{
    if (parent == nullptr)
        parent = m_pRoot;
    if (parent == nullptr || className == nullptr || index < 0)
        return nullptr;
    ++m_searchGeneration;
    // The manager's m_aFoundControls is reused as scratch, so any array returned by
    // FindSubControlsByClass is overwritten.
    m_aFoundControls.Resize(index + 1);
    ClassSearch search = {className, &m_aFoundControls};
    parent->FindControl(ClassSlotProc, &search, 0);
    return static_cast<CControlUI*>(m_aFoundControls[index]);
}

CUIPtrArray* CPaintManagerUI::FindSubControlsByClass(CControlUI* parent, LPCWSTR className)
{
    if (parent == nullptr)
        parent = m_pRoot;
    if (parent == nullptr || className == nullptr)
        return nullptr;
    ++m_searchGeneration;
    m_aFoundControls.Empty();
    ClassSearch search = {className, &m_aFoundControls};
    parent->FindControl(ClassAppendProc, &search, 0);
    // Returns the manager's own array, which stays valid until the next class search overwrites
    // it.
    return &m_aFoundControls;
}

// --- option groups ---

bool CPaintManagerUI::JoinOptionGroup(LPCWSTR name, CControlUI* control)
{
    if (name == nullptr)
        return false;
    // Groups are created on the first join. m_optionGroupsOf records the groups each control has
    // joined, mirroring the group arrays.
    auto* group = static_cast<CUIPtrArray*>(m_mOptionGroup.Find(name));
    if (group != nullptr) {
        // Whether the control is in the group is told by the groups it joined, not by a walk of
        // the group: a list of thousands of rows with an option each joins in linear time.
        const auto joined = m_optionGroupsOf.equal_range(control);
        for (auto it = joined.first; it != joined.second; ++it) {
            // Joining the same group twice returns false and leaves the group as it was.
            if (it->second == name)
                return false;
        }
        if (!group->Add(control))
            return false;
        m_optionGroupsOf.emplace(control, name);
        return true;
    }
    // A new group is owned by m_mOptionGroup; it is freed when the last member leaves or by
    // RemoveAllOptionGroups.
    group = new CUIPtrArray(6);
    if (!group->Add(control) || !m_mOptionGroup.Insert(name, group)) {
        delete group;
        return false;
    }
    m_optionGroupsOf.emplace(control, name);
    return true;
}

CUIPtrArray* CPaintManagerUI::GetOptionGroup(LPCWSTR name) const
{
    if (name == nullptr)
        return nullptr;
    return static_cast<CUIPtrArray*>(m_mOptionGroup.Find(name));
}

void CPaintManagerUI::LeaveOptionGroup(LPCWSTR name, CControlUI* control)
{
    if (name == nullptr)
        return;
    auto* group = static_cast<CUIPtrArray*>(m_mOptionGroup.Find(name));
    if (group == nullptr)
        return;
    RemoveFirst(*group, control);
    // Only one index entry is erased, matching the single RemoveFirst above. The loop breaks at
    // once because erase invalidates it.
    const auto joined = m_optionGroupsOf.equal_range(control);
    for (auto it = joined.first; it != joined.second; ++it) {
        if (it->second == name) {
            m_optionGroupsOf.erase(it);
            break;
        }
    }
    // An emptied group is deleted and dropped from the map, so GetOptionGroup returns null for it
    // afterwards.
    if (group->IsEmpty()) {
        delete group;
        m_mOptionGroup.Remove(name);
    }
}

void CPaintManagerUI::RemoveAllOptionGroups()
{
    DeleteOwnedArrays(m_mOptionGroup);
    // The per-control index is cleared together with the groups so the two never disagree.
    m_optionGroupsOf.clear();
}

} // namespace ZvUI
