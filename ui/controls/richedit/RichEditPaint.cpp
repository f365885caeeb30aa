// Rich edit: painting the text, the children, a layered window's caret, the bars and the tip.
#include "richedit/RichEditUI.h"

#include <algorithm>

#include "control/ScrollBarUI.h"
#include "edit/TextInputSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIClipGuard.h"
#include "render/UIRender.h"
#include "richedit/RichEditSupport.h"
#include "richedit/TxtWinHost.h"

namespace ZvUI {

using richedit_support::Deflate;
using richedit_support::kDrawContent;

// --- painting ---

bool CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    // Returning true without painting when the dirty rectangle misses the control lets the caller
    // go on to the next control; false comes back only when stopControl is met here, or a child or
    // bar returns false.
    RECT temp = {};
    if (!::IntersectRect(&temp, &rcPaint, &m_rcItem))
        return true;
    // Clipped to the part of the control that needs paint, so the background, border and text stay
    // inside it.
    CUIClipGuard clip;
    CUIClipGuard::GenerateClip(hDC, temp, clip);

    CControlUI::DoPaint(hDC, rcPaint, stopControl);
    if (m_pTwh != nullptr) {
        RECT client = m_pTwh->GetClientRect();
        RECT update = rcPaint;
        // The services draw past their rectangle: a line too long to wrap, the last line half in.
        RECT shown = {};
        ::IntersectRect(&shown, &temp, &client);
        CUIClipGuard textClip;
        CUIClipGuard::GenerateClip(hDC, shown, textClip);
        m_pTwh->GetTextServices()->TxDraw(kDrawContent, 0, nullptr, nullptr, hDC, nullptr,
                                          reinterpret_cast<LPCRECTL>(&client), nullptr, &update, nullptr, 0,
                                          TXTVIEW_ACTIVE);
        // The services have just drawn, so the text is laid out at the size SetPos gave them. This
        // check runs once per size change, and a view that KeepViewOnText moved is painted again.
        if (m_bViewToCheck) {
            m_bViewToCheck = false;
            if (KeepViewOnText())
                Invalidate();
        }
        // While SetPos holds the vertical bar shown, the text is measured at the width it would
        // have without the bar. For example, a client 200 wide with a bar 12 wide is measured at
        // 212. Once the text fits the client's height, NeedUpdate lets the next layout hide the
        // bar.
        if (m_bVScrollBarFixing && GetVerticalScrollBar() != nullptr) {
            LONG width = client.right - client.left + GetVerticalScrollBar()->GetFixedWidth();
            LONG height = 0;
            SIZEL extent = {-1, -1};
            m_pTwh->GetTextServices()->TxGetNaturalSize(kDrawContent, hDC, nullptr, nullptr, TXTNS_FITTOCONTENT,
                                                        &extent, &width, &height);
            if (height <= client.bottom - client.top)
                NeedUpdate();
        }
    }

    // Children are clipped to the text area, which leaves out the bar strips, so they cannot paint
    // over the bars.
    const RECT view = GetTextArea();
    RECT inner = {};
    if (::IntersectRect(&inner, &rcPaint, &view)) {
        CUIClipGuard childClip;
        CUIClipGuard::GenerateClip(hDC, inner, childClip);
        for (int i = 0; i < m_items.GetSize(); ++i) {
            auto* child = static_cast<CControlUI*>(m_items[i]);
            if (child == stopControl)
                return false;
            RECT hit = {};
            if (!child->IsVisible() || !::IntersectRect(&hit, &rcPaint, &child->GetPos()))
                continue;
            if (!child->Paint(hDC, rcPaint, stopControl))
                return false;
        }
    }

    // On a layered window the caret is drawn here in the text colour, caret.cx wide and caret.cy
    // tall, at the system caret's position, and only when that position lies inside the control.
    if (m_pManager->IsLayered() && IsFocused() && m_pTwh != nullptr && m_pTwh->IsCaretShown() && m_bDrawCaret) {
        POINT pt = {0, 0};
        ::GetCaretPos(&pt);
        if (::PtInRect(&m_rcItem, pt)) {
            const SIZE caret = m_pTwh->GetCaretSize();
            const RECT line = {pt.x, pt.y, pt.x, pt.y + caret.cy};
            CUIRender::DrawLine(hDC, line, caret.cx, m_dwTextColor);
        }
    }

    // The bars are painted after the text and the children so that they lie on top of both.
    for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        if (bar == nullptr || !bar->IsVisible())
            continue;
        if (bar == stopControl)
            return false;
        RECT hit = {};
        if (::IntersectRect(&hit, &rcPaint, &bar->GetPos()) && !bar->Paint(hDC, rcPaint, stopControl))
            return false;
    }

    // Without text services, the stored string's length decides whether the tip shows.
    const int length = m_pTwh != nullptr ? GetTextLength(GTL_DEFAULT) : m_sText.GetLength();
    // The tip shows only in a field that is empty and unfocused; a single-line field also centres
    // it vertically.
    if (length == 0 && !IsFocused() && !m_sTipValue.IsEmpty()) {
        RECT rc = Deflate(m_rcItem, GetTextPadding());
        UINT style = m_uTipValueAlign;
        if (!IsMultiLine())
            style |= DT_VCENTER;
        CUIRender::DrawText(hDC, m_pManager, rc, m_sTipValue, m_dwTipValueColor, m_iFont, style);
    }

    // The natural width is measured against a limit of 100000, so lines barely wrap. Padding is
    // then added and the sum capped at the maximum width: text 180 wide with padding 4 on each
    // side gives 188, capped at 150 if that is the maximum.
    if (IsAutoTextSize() && length > 0 && m_pTwh != nullptr) {
        const RECT padding = GetTextPadding();
        LONG width = 100000;
        LONG height = 0;
        SIZEL extent = {-1, -1};
        m_pTwh->GetTextServices()->TxGetNaturalSize(kDrawContent, hDC, nullptr, nullptr, TXTNS_FITTOCONTENT,
                                                    &extent, &width, &height);
        const int wanted = std::min<int>(padding.left + width + padding.right, GetMaxWidth());
        // Compared as stored, at 96 dpi: an odd width at 200 % does not survive the trip there
        // and back, and each new width lays the window out and paints it again.
        const int stored = m_pManager->GetDpiHelper()->Unscale(wanted);
        if (stored != m_cxyFixed.cx)
            SetFixedWidth(stored);
    }
    return true;
}

void CRichEditUI::PaintStatusImage(HDC hDC)
{
    // The status images are drawn by the shared text-input helper from the button state and the
    // four images.
    textinput::PaintStatusImages(*this, hDC, m_uButtonState, m_sNormalImage, m_sHotImage, m_sFocusedImage,
                                 m_sDisabledImage);
}

} // namespace ZvUI
