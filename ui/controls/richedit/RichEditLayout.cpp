// Rich edit: scrolling, the text's rectangle and the places of the bars and the children.
#include "richedit/RichEditUI.h"

#include <algorithm>

#include "control/ScrollBarUI.h"
#include "manager/PaintManagerUI.h"
#include "richedit/RichEditSupport.h"
#include "richedit/TxtWinHost.h"

namespace ZvUI {

using richedit_support::Deflate;
using richedit_support::kDrawContent;

// --- scrolling ---

void CRichEditUI::SendScroll(UINT msg, WORD code)
{
    TxSendMessage(msg, code, 0, nullptr);
}

void CRichEditUI::LineUp()
{
    SendScroll(WM_VSCROLL, SB_LINEUP);
}

void CRichEditUI::LineDown()
{
    CScrollBarUI* bar = GetVerticalScrollBar();
    const bool plain = !m_bRich && bar != nullptr && bar->IsVisible();
    const int before = plain ? bar->GetScrollPos() : 0;
    SendScroll(WM_VSCROLL, SB_LINEDOWN);
    // Plain text can stop short of the last line: the bar goes to its end then.
    if (plain && bar->GetScrollPos() <= before)
        bar->SetScrollPos(bar->GetScrollRange());
}

void CRichEditUI::PageUp()
{
    SendScroll(WM_VSCROLL, SB_PAGEUP);
}

void CRichEditUI::PageDown()
{
    SendScroll(WM_VSCROLL, SB_PAGEDOWN);
}

void CRichEditUI::HomeUp()
{
    SendScroll(WM_VSCROLL, SB_TOP);
}

void CRichEditUI::EndDown()
{
    // A bar the services showed since the last layout narrows the text at the next one: wrapped
    // taller then, it ends lower than the services now know.
    FlushPendingLayout();
    SendScroll(WM_VSCROLL, SB_BOTTOM);
}

void CRichEditUI::LineLeft()
{
    SendScroll(WM_HSCROLL, SB_LINELEFT);
}

void CRichEditUI::LineRight()
{
    SendScroll(WM_HSCROLL, SB_LINERIGHT);
}

void CRichEditUI::PageLeft()
{
    SendScroll(WM_HSCROLL, SB_PAGELEFT);
}

void CRichEditUI::PageRight()
{
    SendScroll(WM_HSCROLL, SB_PAGERIGHT);
}

void CRichEditUI::HomeLeft()
{
    SendScroll(WM_HSCROLL, SB_LEFT);
}

void CRichEditUI::EndRight()
{
    // Likewise a vertical bar yet to be laid out leaves lines that do not wrap longer than the view.
    FlushPendingLayout();
    SendScroll(WM_HSCROLL, SB_RIGHT);
}

void CRichEditUI::SetScrollPos(SIZE pos, bool /*notify*/)
{
    CScrollBarUI* vertical = GetVerticalScrollBar();
    CScrollBarUI* horizontal = GetHorizontalScrollBar();
    int dy = 0;
    int dx = 0;
    if (vertical != nullptr && vertical->IsVisible()) {
        const int old = vertical->GetScrollPos();
        vertical->SetScrollPos(pos.cy);
        dy = vertical->GetScrollPos() - old;
    }
    if (horizontal != nullptr && horizontal->IsVisible()) {
        const int old = horizontal->GetScrollPos();
        horizontal->SetScrollPos(pos.cx);
        dx = horizontal->GetScrollPos() - old;
    }
    if (dy != 0) {
        const bool plain = !m_bRich;
        const int remembered = vertical->GetScrollPos();
        // The scroll message carries 16 bits of position; the text services keep their ranges
        // within that.
        const int target = std::min(vertical->GetScrollPos(), 0xFFFF);
        TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target), 0, nullptr);
        if (plain && dy > 0 && vertical->GetScrollPos() <= remembered)
            vertical->SetScrollPos(remembered);
    }
    if (dx != 0) {
        const int target = horizontal->GetScrollPos();
        TxSendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::min(target, 0xFFFF)), 0, nullptr);
    }
}

// --- layout ---

RECT CRichEditUI::GetTextArea() const
{
    RECT rc = GetInsetRect();
    if (IsVScrollVisible())
        rc.right -= GetVScrollWidth();
    if (IsHScrollVisible())
        rc.bottom -= GetHScrollHeight();
    // A negative inset would have the text laid out past the field.
    rc.left = std::max(rc.left, m_rcItem.left);
    rc.top = std::max(rc.top, m_rcItem.top);
    rc.right = std::min(rc.right, m_rcItem.right);
    rc.bottom = std::min(rc.bottom, m_rcItem.bottom);
    return rc;
}

RECT CRichEditUI::GetTextRect() const
{
    // Never inverted: the text services assert on a negative extent.
    RECT rc = Deflate(GetTextArea(), GetTextPadding());
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    return rc;
}

void CRichEditUI::SetPos(RECT rc, bool invalidate)
{
    CControlUI::SetPos(rc, invalidate);
    RECT area = GetTextArea();
    CScrollBarUI* vertical = GetVerticalScrollBar();
    CScrollBarUI* horizontal = GetHorizontalScrollBar();
    const bool vVisible = vertical != nullptr && vertical->IsVisible();

    if (m_pTwh != nullptr) {
        const RECT text = GetTextRect();
        const RECT was = m_pTwh->GetClientRect();
        // The services lay the text out at a new size when they next draw it.
        if (text.right - text.left != was.right - was.left || text.bottom - text.top != was.bottom - was.top)
            m_bViewToCheck = true;
        m_pTwh->SetClientRect(text);
        if (vVisible && (!vertical->IsVisible() || m_bVScrollBarFixing)) {
            LONG width = text.right - text.left + vertical->GetFixedWidth();
            LONG height = 0;
            SIZEL extent = {-1, -1};
            m_pTwh->GetTextServices()->TxGetNaturalSize(kDrawContent, m_pManager->GetWindowDC(), nullptr, nullptr,
                                                        TXTNS_FITTOCONTENT, &extent, &width, &height);
            const LONG room = text.bottom - text.top + vertical->GetScrollRange();
            if (room < height) {
                vertical->SetVisible(true);
                vertical->SetScrollPos(0);
                m_bVScrollBarFixing = true;
            } else if (m_bVScrollBarFixing) {
                vertical->SetVisible(false);
                m_bVScrollBarFixing = false;
            }
            area = GetTextArea();
        }
    }

    if (vertical != nullptr && vertical->IsVisible())
        vertical->SetPos(RECT{area.right, area.top, area.right + GetVScrollWidth(), area.bottom}, invalidate);
    if (horizontal != nullptr && horizontal->IsVisible())
        horizontal->SetPos(RECT{area.left, area.bottom, area.right, area.bottom + GetHScrollHeight()}, invalidate);

    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        const int width = std::min(std::max<int>(area.right - area.left, child->GetMinWidth()), child->GetMaxWidth());
        const int height =
            std::min(std::max<int>(area.bottom - area.top, child->GetMinHeight()), child->GetMaxHeight());
        child->SetPos(RECT{area.left, area.top, area.left + width, area.top + height}, invalidate);
    }
}

bool CRichEditUI::KeepViewOnText()
{
    // Wine's text services keep their scroll position and ranges when the text's layout changes
    // (a wider field wraps fewer lines, a taller one scrolls less, a smaller font): the field then
    // shows only the blank past the text's end, and its bar scrolls on into that blank. A scroll
    // in place brings their ranges up to date; their own scroll to the end puts the view back.
    if (m_pTwh == nullptr)
        return false;
    POINT scroll = {0, 0};
    TxSendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll), nullptr);
    TxSendMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll), nullptr);
    const RECT client = m_pTwh->GetClientRect();
    const POINT end = GetCharPos(GetTextLength(GTL_DEFAULT));
    bool moved = false;
    if (end.y < client.top) {
        TxSendMessage(WM_VSCROLL, SB_BOTTOM, 0, nullptr);
        moved = true;
    }
    // A single line scrolled to its end has the end at the right edge or past it; short of that
    // the view lies past the end. Lines of a longer text end anywhere.
    if (!IsMultiLine() && scroll.x > 0 && end.x < client.right) {
        TxSendMessage(WM_HSCROLL, SB_RIGHT, 0, nullptr);
        moved = true;
    }
    return moved;
}

void CRichEditUI::Move(SIZE offset, bool invalidate)
{
    CContainerUI::Move(offset, invalidate);
    if (m_pTwh != nullptr)
        m_pTwh->SetClientRect(GetTextRect());
}

} // namespace ZvUI
