// Text control: markup with clickable links, the hand cursor over them and the "link" notification.
#include "control/TextUI.h"

#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"

namespace ZvUI {

// Text wraps at word breaks by default, with 2 units of padding left and right.
CTextUI::CTextUI()
{
    m_uTextStyle = DT_WORDBREAK;
    m_rcTextPadding = RECT{2, 0, 2, 0};
}

CTextUI::~CTextUI() = default;

LPCWSTR CTextUI::GetClass() const
{
    return L"TextUI";
}

LPVOID CTextUI::GetInterface(LPCWSTR name)
{
    // "Text" is matched case-insensitively; other names fall to the label's interfaces.
    if (name != nullptr && _wcsicmp(name, L"Text") == 0)
        return static_cast<CTextUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CTextUI::GetControlFlags() const
{
    // Asking for cursor events only while enabled with links shown is what lets the hand cursor
    // appear over links.
    return IsEnabled() && m_nLinks > 0 ? ControlFlagSetCursor : 0;
}

const CUIString* CTextUI::GetLinkContent(int n) const
{
    // Indexes are checked against the links found at the last paint; out of range gives null here
    // and an empty rectangle in GetLinkRect.
    if (n < 0 || n >= m_nLinks)
        return nullptr;
    return &m_sLinks[n];
}

RECT CTextUI::GetLinkRect(int n) const
{
    if (n < 0 || n >= m_nLinks)
        return RECT{0, 0, 0, 0};
    return m_rcLinks[n];
}

// Returns the first link whose rectangle holds the point. The rectangles come from the last paint,
// so before any paint no link is found.
int CTextUI::LinkAt(POINT pt) const
{
    for (int i = 0; i < m_nLinks; ++i) {
        if (::PtInRect(&m_rcLinks[i], pt))
            return i;
    }
    return -1;
}

void CTextUI::DoEvent(UIControlEvent& event)
{
    if (HandOverMouseEvent<CLabelUI>(*this, event))
        return;
    switch (event.type) {
    case EventSetCursor:
        if (LinkAt(event.mousePoint) >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        // A press on a link only repaints; the "link" notification is raised on release, over
        // whatever link the release lands on.
        if (IsEnabled() && LinkAt(event.mousePoint) >= 0) {
            Invalidate();
            return;
        }
        break;
    case EventButtonUp:
        if (IsEnabled()) {
            const int link = LinkAt(event.mousePoint);
            if (link >= 0) {
                if (m_pManager != nullptr)
                    m_pManager->RaiseNotify(this, L"link", static_cast<WPARAM>(link), 0);
                return;
            }
        }
        break;
    case EventContextMenu:
        return;
    case EventMouseMove:
        if (m_nLinks > 0 && IsEnabled()) {
            const int link = LinkAt(event.mousePoint);
            // Repaints only when the hovered link changes, moving off all links (-1) included.
            if (link != m_nHoverLink) {
                m_nHoverLink = link;
                Invalidate();
                return;
            }
        }
        break;
    case EventMouseLeave:
        if (m_nLinks > 0 && IsEnabled() && m_nHoverLink != -1) {
            m_nHoverLink = -1;
            Invalidate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

SIZE CTextUI::EstimateSize(SIZE available)
{
    // The size is the fixed one; only a width taken from the text needs the text measured.
    if (m_pManager != nullptr && m_bAutoCalcWidth) {
        const RECT padding = GetTextPadding();
        // A 9999-wide room keeps the text from wrapping, so text.cx is its one-line width. The
        // width is then stored in 96-dpi units: 150 pixels at 150 percent gives 100.
        const SIZE text = MeasuredSize(RECT{padding.left, 0, 9999 - padding.right, 9999}, m_uTextStyle);
        const int measured = text.cx + padding.left + padding.right;
        m_cxyFixed.cx = ::MulDiv(measured, 100, m_pManager->GetDpiHelper()->GetScale());
    }
    return CControlUI::EstimateSize(available);
}

void CTextUI::PaintText(HDC hDC)
{
    const CUIString text = GetText();
    if (text.IsEmpty() || m_pManager == nullptr) {
        // With no text or manager there is nothing to click, so the links are cleared.
        m_nLinks = 0;
        return;
    }
    TakeDefaultColors();
    // The padding is scaled as in the estimate, so text wraps where it was measured.
    RECT rc = GetTextRect();
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml) {
        // The link count goes in as the arrays' capacity, and the draw sets it to the number of
        // links it laid out.
        m_nLinks = kMaxLinks;
        CUIRender::DrawHtmlText(hDC, m_pManager, rc, text, color, m_rcLinks, m_sLinks, m_nLinks, m_iFont,
                                m_uTextStyle);
        // Entries past the links found must not answer hit tests with last paint's places.
        for (int i = m_nLinks; i < kMaxLinks; ++i) {
            m_rcLinks[i] = RECT{0, 0, 0, 0};
            m_sLinks[i].Empty();
        }
    } else {
        m_nLinks = 0;
        CUIRender::DrawText(hDC, m_pManager, rc, text, color, m_iFont, m_uTextStyle);
    }
    // A hovered index beyond the links now found is reset so it cannot point at a link that is
    // gone.
    if (m_nHoverLink >= m_nLinks)
        m_nHoverLink = -1;
}

} // namespace ZvUI
