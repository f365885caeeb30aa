#include "wizard/ZVObjectWnd.h"

#include <cwchar>

#include "window/WindowWnd.h"

namespace {

BOOL CALLBACK ListMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM list)
{
    return reinterpret_cast<ZVMonitorList*>(list)->Add(monitor, *rect) ? TRUE : FALSE;
}

int Width(const RECT& rc)
{
    return rc.right - rc.left;
}

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

// The manager drawing owner, when it is one of ours.
ZvUI::CPaintManagerUI* ManagerOfWindow(HWND owner)
{
    if (owner == nullptr)
        return nullptr;
    ZvUI::CUIPtrArray* managers = ZvUI::CPaintManagerUI::GetAllManagers();
    for (int i = 0; i < managers->GetSize(); ++i) {
        auto* manager = static_cast<ZvUI::CPaintManagerUI*>((*managers)[i]);
        if (manager != nullptr && manager->GetWindowHandle() == owner)
            return manager;
    }
    return nullptr;
}

} // namespace

// --- monitors ---

ZVMonitorList::ZVMonitorList()
{
    ::EnumDisplayMonitors(nullptr, nullptr, ListMonitor, reinterpret_cast<LPARAM>(this));
    static bool kept = false;
    if (!kept) {
        kept = true;
        FirstListSlot() = *this;
    }
}

bool ZVMonitorList::Add(HMONITOR monitor, const RECT& rect)
{
    if (m_count >= kMaxListed)
        return false;
    ZVMonitorInfo& info = m_monitors[m_count];
    info = ZVMonitorInfo();
    info.monitor = monitor;
    info.enumRect = rect;
    MONITORINFOEXW details = {};
    details.cbSize = sizeof(details);
    if (::GetMonitorInfoW(monitor, &details)) {
        wcsncpy(info.deviceName, details.szDevice, 31);
        info.monitorRect = details.rcMonitor;
        info.workRect = details.rcWork;
        info.primary = (details.dwFlags & MONITORINFOF_PRIMARY) != 0;
    }
    swprintf(info.label, 32, L"显示器 %d", m_count + 1);
    if (info.primary && m_primary < 0)
        m_primary = m_count;
    ++m_count;
    return m_count < kMaxListed;
}

const ZVMonitorList& ZVMonitorList::GetFirstList()
{
    return FirstListSlot();
}

ZVMonitorList& ZVMonitorList::FirstListSlot()
{
    static ZVMonitorList first(nullptr);
    return first;
}

// --- window base ---

LRESULT CZVObjectWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (msg == WM_TIMER)
        OnTimer(msg, wParam, lParam, handled);
    return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
}

LRESULT CZVObjectWnd::OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // A box takes the scale its owner has now, which a live change may have moved from the one
    // the program started with; the skin is built at it, and the shared fonts stay at it.
    if (ZvUI::CPaintManagerUI* owner = ManagerOfWindow(::GetWindow(m_hWnd, GW_OWNER)))
        m_pm.BorrowDpiOf(*owner);
    return WindowImplBase::OnCreate(msg, wParam, lParam, handled);
}

LRESULT CZVObjectWnd::OnTimer(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

void CZVObjectWnd::Center()
{
    CenterOnOwner(RECT{}, POINT{});
}

void CZVObjectWnd::CenterOnOwner(const RECT& bound, POINT offset)
{
    RECT window = {};
    ::GetWindowRect(m_hWnd, &window);
    const ZVMonitorList monitors;
    const ZVMonitorInfo* primary = monitors.GetPrimary();
    RECT anchor = primary ? primary->monitorRect : RECT{};
    // Without a bound the window must stay where the user can reach it: a box over a window
    // dragged to an edge, or a window taller than the screen above a taskbar, would otherwise
    // open beyond it while its owner is disabled.
    RECT keepIn = primary ? primary->workRect : RECT{};
    if (!::IsRectEmpty(&bound)) {
        anchor = bound;
        keepIn = bound;
    } else {
        const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner) && ::GetWindowRect(owner, &anchor)) {
            MONITORINFO info = {};
            info.cbSize = sizeof(info);
            if (::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &info))
                keepIn = info.rcWork;
        }
    }

    const SIZE size = {Width(window), Height(window)};
    POINT at = {(anchor.left + anchor.right) / 2 + offset.x - size.cx / 2,
                (anchor.top + anchor.bottom) / 2 + offset.y - size.cy / 2};
    if (!::IsRectEmpty(&keepIn))
        at = ZvUI::KeepInWorkArea(at, size, keepIn);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetWindowDpi(CZVObjectWnd& window, int dpi)
{
    window.GetPaintManager().ApplyDpi(dpi);
}
