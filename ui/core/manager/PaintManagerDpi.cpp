// Applying a new DPI to a paint manager: fonts and images rebuilt, the window resized.
#include "manager/PaintManagerUI.h"

#include <algorithm>
#include <cwchar>

#include "control/ControlUI.h"
#include "manager/DpiHelper.h"
#include "manager/FontHandOver.h"
#include "manager/UIResources.h"
#include "utils/UIWorkCounts.h"
#include "richedit/RichEditUI.h"
#include "window/WindowWnd.h"

namespace ZvUI {

namespace {

constexpr UINT kDpiAppliedMessage = WM_USER + 2;

void RebuildFontMap(CPaintManagerUI& manager, CUIStringMap& fonts, CFontHandOver& handOver)
{
    fonts.ForEach([&](LPCWSTR, LPVOID data) { manager.RebuildFont(static_cast<UIFontInfo*>(data), handOver); });
}

// The size the window has when neither minimised nor maximised.
SIZE RestoreSize(HWND hwnd)
{
    RECT rc = {0, 0, 0, 0};
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if ((::IsIconic(hwnd) || ::IsZoomed(hwnd)) && ::GetWindowPlacement(hwnd, &placement))
        rc = placement.rcNormalPosition;
    else
        ::GetWindowRect(hwnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// What the system makes of size for this window: within its smallest and largest size, as a
// minimised or maximised window restored at a size set while it was so gets it.
SIZE WithinTrackSize(HWND hwnd, SIZE size)
{
    MINMAXINFO info = {};
    info.ptMinTrackSize = POINT{::GetSystemMetrics(SM_CXMINTRACK), ::GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
    ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const auto clamp = [](LONG value, LONG low, LONG high) { return std::max(low, std::min(value, high)); };
    return SIZE{clamp(size.cx, info.ptMinTrackSize.x, info.ptMaxTrackSize.x),
                clamp(size.cy, info.ptMinTrackSize.y, info.ptMaxTrackSize.y)};
}

bool SameSize(SIZE a, SIZE b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

} // namespace

void CPaintManagerUI::ApplyDpi(int dpi)
{
    if (!CDpiHelper::AcceptsDpi(dpi))
        return;
    CDpiHelper* helper = GetDpiHelper();
    const int oldScale = helper->GetScale();
    helper->SetScale(dpi);
    const int newScale = helper->GetScale();
    // Every new root applies the process DPI again: at an unchanged scale the skin's own images
    // (with their masks and resource types) survive it, and a window that keeps its rectangle is
    // spared the resize.
    if (newScale != oldScale)
        RemoveAllImages();
    m_drawnImages.Clear();
    RescaleFonts();
    if (m_hWndPaint == nullptr)
        return;
    if (newScale != oldScale && oldScale > 0) {
        // A window still at the size the framework gave it scales from its size at 100 %: the
        // size it got may have been clamped to the screen, and scaling that would not come back.
        // One the user resized since scales from what the user made.
        const SIZE now = RestoreSize(m_hWndPaint);
        const bool placed =
            SameSize(now, m_szDpiPlaced) || SameSize(now, WithinTrackSize(m_hWndPaint, m_szDpiPlaced));
        if (m_szDpiBase.cx <= 0 || m_szDpiBase.cy <= 0 || !placed)
            m_szDpiBase = SIZE{::MulDiv(now.cx, 100, oldScale), ::MulDiv(now.cy, 100, oldScale)};
        PlaceWindowSize(SIZE{helper->Scale(m_szDpiBase.cx), helper->Scale(m_szDpiBase.cy)});
    }
    if (m_pRoot != nullptr)
        m_pRoot->NeedUpdate();
    // A notice for the application's window; the framework itself ignores it.
    ::PostMessageW(m_hWndPaint, kDpiAppliedMessage, 0, 0);
}

void CPaintManagerUI::PlaceWindowSize(SIZE size)
{
    if (m_hWndPaint == nullptr)
        return;
    const SIZE now = RestoreSize(m_hWndPaint);
    if (!SameSize(now, size)) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        if (::IsIconic(m_hWndPaint) || ::IsZoomed(m_hWndPaint)) {
            // The rectangle on screen is the icon's or the screen's: the window's own size is the
            // one it comes back to, and only that one changes.
            RECT shown = {0, 0, 0, 0};
            ::GetWindowRect(m_hWndPaint, &shown);
            if (::GetWindowPlacement(m_hWndPaint, &placement)) {
                placement.rcNormalPosition.right = placement.rcNormalPosition.left + size.cx;
                placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + size.cy;
                placement.flags = 0;
                placement.showCmd = ::IsWindowVisible(m_hWndPaint) ? SW_SHOWNA : SW_HIDE;
                ::SetWindowPlacement(m_hWndPaint, &placement);
            }
            // Wine places a maximised window anew on a new placement: it keeps the rectangle
            // it had.
            RECT after = {0, 0, 0, 0};
            ::GetWindowRect(m_hWndPaint, &after);
            if (!::EqualRect(&after, &shown))
                ::SetWindowPos(m_hWndPaint, nullptr, shown.left, shown.top, shown.right - shown.left,
                               shown.bottom - shown.top, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        }
    }
    m_szDpiPlaced = RestoreSize(m_hWndPaint);
}

void CPaintManagerUI::PlaceAtSuggested(const RECT& suggested)
{
    // A child moves with its parent; a minimised or maximised window is placed by the system.
    if (m_hWndPaint == nullptr || (::GetWindowLongW(m_hWndPaint, GWL_STYLE) & WS_CHILD) != 0 ||
        ::IsIconic(m_hWndPaint) || ::IsZoomed(m_hWndPaint))
        return;
    // The size is the skin's at the new scale, which ApplyDpi gave the window; only the corner
    // comes from the system. Grown about its own corner, a window at the screen's edge would
    // leave its buttons beyond it.
    RECT now = {0, 0, 0, 0};
    if (!::GetWindowRect(m_hWndPaint, &now))
        return;
    const SIZE size = {now.right - now.left, now.bottom - now.top};
    POINT at = {suggested.left, suggested.top};
    const RECT placed = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromRect(&placed, MONITOR_DEFAULTTONEAREST), &monitor))
        at = KeepInWorkArea(at, size, monitor.rcWork);
    if (at.x != now.left || at.y != now.top)
        ::SetWindowPos(m_hWndPaint, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPaintManagerUI::BorrowDpiOf(CPaintManagerUI& owner)
{
    m_iBorrowedDpi = owner.GetDpiHelper()->GetDpi();
    ApplyDpi(m_iBorrowedDpi);
}

void CPaintManagerUI::ApplyDpiToAll(int dpi)
{
    CUIPtrArray* managers = GetAllManagers();
    for (int i = 0; i < managers->GetSize(); ++i) {
        auto* manager = static_cast<CPaintManagerUI*>((*managers)[i]);
        if (manager != nullptr)
            manager->ApplyDpi(dpi);
    }
}

void CPaintManagerUI::RescaleFonts()
{
    // Draw infos hold scaled rectangles and maybe a file for the old scale; dropped images
    // reload lazily.
    ClearDrawInfoCache();
    CFontHandOver handOver;
    RebuildFontMap(*this, m_ResInfo.fonts, handOver);
    RebuildFont(&m_ResInfo.defaultFont, handOver);
    UIResourceSet& shared = GetSharedResources();
    RebuildFontMap(*this, shared.fonts, handOver);
    RebuildFont(&shared.defaultFont, handOver);
    // Native windows hold the old handles whatever their state, and no layout may come soon
    // (under a minimised window none does): they take the new ones now.
    handOver.Finish();
    // Rich edits hold the font handle in their text host: hand them the rebuilt one.
    if (m_pRoot == nullptr)
        return;
    CUIPtrArray* found = FindSubControlsByClass(m_pRoot, L"RichEditUI");
    for (int i = 0; found != nullptr && i < found->GetSize(); ++i) {
        auto* richEdit = static_cast<CRichEditUI*>(static_cast<CControlUI*>((*found)[i])->GetInterface(L"RichEdit"));
        if (richEdit != nullptr)
            richEdit->SetFont(richEdit->GetFont());
    }
}

void CPaintManagerUI::RebuildFont(UIFontInfo* info)
{
    CFontHandOver handOver;
    RebuildFont(info, handOver);
}

void CPaintManagerUI::RebuildFont(UIFontInfo* info, CFontHandOver& handOver)
{
    if (info == nullptr)
        return;
    // Made again (at a new scale), the font measures otherwise; the record may be this
    // window's or a shared one.
    ++m_ResInfo.fontChanges;
    ++GetSharedResources().fontChanges;
    // Deleted before the new one is made: a layout of thousands of fonts must not hold twice as
    // many at once.
    const HFONT old = info->handle;
    if (old != nullptr)
        ::DeleteObject(old);
    info->handle = nullptr;
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    wcsncpy(lf.lfFaceName, info->faceName.GetData(), LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -GetDpiHelper()->Scale(info->size);
    lf.lfQuality = CLEARTYPE_QUALITY;
    if (info->bold)
        lf.lfWeight += FW_BOLD;
    if (info->underline)
        lf.lfUnderline = TRUE;
    if (info->italic)
        lf.lfItalic = TRUE;
    info->handle = ::CreateFontIndirectW(&lf);
    work_count::Add(work_count::kFontsMade);
    handOver.Replace(old, info->handle);
    info->metrics = TEXTMETRICW{};
    if (m_hDcPaint != nullptr && info->handle != nullptr) {
        HGDIOBJ old = ::SelectObject(m_hDcPaint, info->handle);
        ::GetTextMetricsW(m_hDcPaint, &info->metrics);
        ::SelectObject(m_hDcPaint, old);
    }
}

RECT CPaintManagerUI::ScaleRectByFactor(RECT rc, double factor)
{
    RECT out;
    out.left = static_cast<LONG>(rc.left * factor);
    out.top = static_cast<LONG>(rc.top * factor);
    out.right = static_cast<LONG>((rc.right - rc.left) * factor) + out.left;
    out.bottom = static_cast<LONG>((rc.bottom - rc.top) * factor) + out.top;
    return out;
}

} // namespace ZvUI
