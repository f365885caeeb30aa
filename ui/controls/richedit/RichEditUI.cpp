// Rich edit: identity, lifetime and the manager, the skin's attributes and the setters.
#include "richedit/RichEditUI.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "edit/TextInputSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "richedit/RichEditSupport.h"
#include "richedit/TxtWinHost.h"

namespace ZvUI {

using richedit_support::kCaretTimerId;
using textinput::Is;

namespace {

// A padding side beyond this leaves no room for text anywhere, and the sum of two sides stays
// far from overflowing once scaled.
constexpr LONG kMaxTextPadding = 0xFFFF;

// Only the exact lowercase string "true" counts as true, so "TRUE", "1" or "yes" read as false.
// For the style attributes below, false adds no bit and also clears none, so a bit set earlier
// stays set.
bool IsExactTrue(LPCWSTR value)
{
    return wcscmp(value, L"true") == 0;
}

} // namespace

// --- identity and lifetime ---

CRichEditUI::CRichEditUI() = default;

// The password field's input context is given back before anything else. Release may delete the
// host if this control held its last reference. The message filter and the caret timer are then
// removed from whatever manager is still bound.
CRichEditUI::~CRichEditUI()
{
    DetachInputContext(false);
    if (m_pTwh != nullptr) {
        m_pTwh->Release();
        m_pTwh = nullptr;
    }
    if (m_pManager != nullptr) {
        m_pManager->RemoveMessageFilter(this);
        m_pManager->KillTimer(this, kCaretTimerId);
    }
}

LPCWSTR CRichEditUI::GetClass() const
{
    return L"RichEditUI";
}

LPVOID CRichEditUI::GetInterface(LPCWSTR name)
{
    // The name is matched case-insensitively. Any other name goes to the container, so "Container"
    // queries still succeed on this control.
    if (_wcsicmp(name, L"RichEdit") == 0)
        return static_cast<CRichEditUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CRichEditUI::GetControlFlags() const
{
    // A disabled field gets only the base flags. An enabled one uses its stored flags, or tab stop
    // plus set-cursor when none are stored. A stored value of 0 therefore cannot switch those two
    // off.
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    const UINT stored = GetStoredControlFlags();
    return stored != 0 ? stored : (ControlFlagTabStop | ControlFlagSetCursor);
}

void CRichEditUI::OnShownChanged(bool shown)
{
    CContainerUI::OnShownChanged(shown);
    // Before DoInit, or while no manager is bound, only the base runs and no caret timer is
    // touched.
    if (!m_bInited || m_pManager == nullptr)
        return;
    // No caret blinks in an edit nobody can see.
    if (shown)
        (void)m_pManager->SetTimer(this, kCaretTimerId, ::GetCaretBlinkTime());
    else
        m_pManager->KillTimer(this, kCaretTimerId);
}

void CRichEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // Compared before the base call, because that call replaces m_pManager. A control that is
    // moving gives its input context back while the old binding still stands.
    const bool moved = manager != m_pManager;
    if (moved)
        DetachInputContext(false);
    // A first binding initialises the field inside the base call, and DoInit adds the filter.
    const bool wasInited = m_bInited;
    CContainerUI::SetManager(manager, parent, init);
    // The manager left behind dropped the filter (the timers travel with the control); an
    // initialised field filters in its new one (a field not initialised yet does so in DoInit).
    if (moved && wasInited && m_pManager != nullptr)
        m_pManager->AddMessageFilter(this);
}

// --- attributes and setters ---

void CRichEditUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    // The four scroll attributes only add style bits. vscrollbar, autovscroll and hscrollbar are
    // also passed to the container, so it can build its own bars. autohscroll is not passed on.
    if (wcscmp(name, L"vscrollbar") == 0) {
        if (IsExactTrue(value))
            m_lTwhStyle |= ES_DISABLENOSCROLL | WS_VSCROLL;
        CContainerUI::SetAttribute(name, value);
    } else if (wcscmp(name, L"autovscroll") == 0) {
        if (IsExactTrue(value))
            m_lTwhStyle |= ES_AUTOVSCROLL;
        CContainerUI::SetAttribute(name, value);
    } else if (wcscmp(name, L"hscrollbar") == 0) {
        if (IsExactTrue(value))
            m_lTwhStyle |= ES_DISABLENOSCROLL | WS_HSCROLL;
        CContainerUI::SetAttribute(name, value);
    } else if (wcscmp(name, L"autohscroll") == 0) {
        if (IsExactTrue(value))
            m_lTwhStyle |= ES_AUTOHSCROLL;
    } else if (Is(name, L"multiline")) {
        SetMultiLine(IsExactTrue(value));
    } else if (wcscmp(name, L"wanttab") == 0) {
        SetWantTab(IsExactTrue(value));
    } else if (wcscmp(name, L"wantreturn") == 0) {
        SetWantReturn(IsExactTrue(value));
    } else if (wcscmp(name, L"wantctrlreturn") == 0) {
        SetWantCtrlReturn(IsExactTrue(value));
    } else if (wcscmp(name, L"transparent") == 0) {
        SetTransparent(IsExactTrue(value));
    } else if (wcscmp(name, L"rich") == 0) {
        SetRich(IsExactTrue(value));
    } else if (wcscmp(name, L"readonly") == 0) {
        // Sets the style bit and the flag directly, without SetReadOnly, so no host is told from
        // here. "false" leaves both as they were.
        if (IsExactTrue(value)) {
            m_lTwhStyle |= ES_READONLY;
            m_bReadOnly = true;
        }
    } else if (wcscmp(name, L"password") == 0) {
        if (IsExactTrue(value))
            m_lTwhStyle |= ES_PASSWORD;
    } else if (wcscmp(name, L"align") == 0) {
        // The keywords are tested in the order left, center, right, and the last match wins: "left
        // right" ends with ES_RIGHT alone. ES_LEFT is zero, so "left" only clears the other two
        // bits.
        if (wcsstr(value, L"left") != nullptr)
            m_lTwhStyle &= ~(ES_CENTER | ES_RIGHT);
        if (wcsstr(value, L"center") != nullptr) {
            m_lTwhStyle &= ~(ES_LEFT | ES_RIGHT);
            m_lTwhStyle |= ES_CENTER;
        }
        if (wcsstr(value, L"right") != nullptr) {
            m_lTwhStyle &= ~(ES_LEFT | ES_CENTER);
            m_lTwhStyle |= ES_RIGHT;
        }
    } else if (wcscmp(name, L"font") == 0) {
        // _wtoi gives 0 for text that is not a number, which selects font index 0 rather than the
        // default of -1.
        SetFont(_wtoi(value));
    } else if (wcscmp(name, L"textcolor") == 0) {
        SetTextColor(textinput::ParseColor(value));
    } else if (Is(name, L"maxchar")) {
        // A value of 0 or below leaves m_bLimitGiven false, and the host then uses 32767 as its
        // limit.
        SetLimitText(_wtoi(value));
    } else if (Is(name, L"normalimage")) {
        SetNormalImage(value);
    } else if (Is(name, L"hotimage")) {
        SetHotImage(value);
    } else if (Is(name, L"focusedimage")) {
        SetFocusedImage(value);
    } else if (Is(name, L"disabledimage")) {
        SetDisabledImage(value);
    } else if (Is(name, L"textpadding")) {
        const RECT rc = textinput::ParseRect(value);
        SetTextPadding(rc.left, rc.top, rc.right, rc.bottom);
    } else if (Is(name, L"tipvalue")) {
        SetTipValue(value);
    } else if (Is(name, L"tipvaluecolor")) {
        SetTipValueColor(textinput::ParseColor(value));
    } else if (Is(name, L"tipvaluealign")) {
        // Starts from the current alignment, so a value with no keyword keeps it. As with align,
        // the last keyword found wins, and every choice is single-line.
        UINT align = m_uTipValueAlign;
        if (wcsstr(value, L"left") != nullptr)
            align = DT_SINGLELINE | DT_LEFT;
        if (wcsstr(value, L"center") != nullptr)
            align = DT_SINGLELINE | DT_CENTER;
        if (wcsstr(value, L"right") != nullptr)
            align = DT_SINGLELINE | DT_RIGHT;
        SetTipValueAlign(align);
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CRichEditUI::SetMultiLine(bool multiLine)
{
    // Changes m_lTwhStyle only; an existing host is not told here.
    if (multiLine)
        m_lTwhStyle |= ES_MULTILINE;
    else
        m_lTwhStyle &= ~ES_MULTILINE;
}

void CRichEditUI::SetTransparent(bool transparent)
{
    // This and the setters below store the value on the control first. A host made later reads it
    // back in its Init (IsRich, GetLimitText), and an existing host is updated at once.
    m_bTransparent = transparent;
    if (m_pTwh != nullptr)
        m_pTwh->SetTransparent(transparent);
}

void CRichEditUI::SetRich(bool rich)
{
    m_bRich = rich;
    if (m_pTwh != nullptr)
        m_pTwh->SetRichTextFlag(rich);
}

void CRichEditUI::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
    if (m_pTwh != nullptr)
        m_pTwh->SetReadOnly(readOnly);
}

void CRichEditUI::SetWordWrap(bool wrap)
{
    m_bWordWrap = wrap;
    if (m_pTwh != nullptr)
        m_pTwh->SetWordWrap(wrap);
}

void CRichEditUI::SetFont(int index)
{
    // The index is kept even with no host or no manager. Once both exist, the DPI scale is
    // recorded and both the old and the new scale go to m_sizes. The old scale is 0 on the first
    // call.
    m_iFont = index;
    if (m_pTwh == nullptr || m_pManager == nullptr)
        return;
    const int oldScale = m_iTextScale;
    m_iTextScale = m_pManager->GetDpiHelper()->GetScale();
    m_sizes.ApplyFont(*this, m_pManager->GetFont(m_iFont), oldScale, m_iTextScale);
    (void)KeepViewOnText();
}

void CRichEditUI::SetFontFace(LPCWSTR face, int size, bool bold, bool underline, bool italic)
{
    if (m_pTwh == nullptr || face == nullptr)
        return;
    // The other LOGFONT fields come from the stock GUI font. A negative lfHeight asks GDI for that
    // character height in pixels, e.g. size 14 gives -14. For bold, FW_BOLD is added to the stock
    // weight, and the host only checks whether the result reaches FW_BOLD.
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // At most 31 characters: the face field keeps room for its terminator.
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -size;
    if (bold)
        lf.lfWeight += FW_BOLD;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    // The host copies the font's LOGFONT into its character format and keeps no handle. This lets
    // UniqueFont free the font when the function returns.
    const textinput::UniqueFont font(::CreateFontIndirectW(&lf));
    m_pTwh->SetFont(font.get());
    (void)KeepViewOnText();
}

void CRichEditUI::SetTextColor(DWORD color)
{
    m_dwTextColor = color;
    if (m_pTwh != nullptr)
        m_pTwh->SetColor(color);
}

void CRichEditUI::SetLimitText(int chars)
{
    // The raw value is what GetLimitText returns (e.g. 0), while the host maps any value below 1
    // to 32767. A positive value also holds the program's own text to the limit.
    m_iLimitText = chars;
    m_bLimitGiven = chars > 0;
    if (m_pTwh != nullptr)
        m_pTwh->SetMaxLength(chars);
}

RECT CRichEditUI::GetTextPadding() const
{
    // Stored unscaled; each call returns a copy scaled by the current manager's DPI, or the raw
    // values while no manager is bound.
    RECT rc = m_rcTextPadding;
    if (m_pManager != nullptr)
        m_pManager->GetDpiHelper()->ScaleRect(rc);
    return rc;
}

void CRichEditUI::SetTextPadding(int left, int top, int right, int bottom)
{
    // Each side is clamped to 0..65535: -5 becomes 0 and 100000 becomes 65535. Values are stored
    // unscaled and scaled when read.
    const auto side = [](int value) { return std::clamp<LONG>(value, 0, kMaxTextPadding); };
    m_rcTextPadding = RECT{side(left), side(top), side(right), side(bottom)};
    Invalidate();
}

void CRichEditUI::SetNormalImage(LPCWSTR descriptor)
{
    m_sNormalImage = descriptor;
    Invalidate();
}

void CRichEditUI::SetHotImage(LPCWSTR descriptor)
{
    m_sHotImage = descriptor;
    Invalidate();
}

void CRichEditUI::SetFocusedImage(LPCWSTR descriptor)
{
    m_sFocusedImage = descriptor;
    Invalidate();
}

void CRichEditUI::SetDisabledImage(LPCWSTR descriptor)
{
    m_sDisabledImage = descriptor;
    Invalidate();
}

void CRichEditUI::SetTipValue(LPCWSTR text)
{
    m_sTipValue = text;
    Invalidate();
}

void CRichEditUI::SetTipValueColor(DWORD color)
{
    m_dwTipValueColor = color;
    Invalidate();
}

void CRichEditUI::SetTipValueAlign(UINT align)
{
    m_uTipValueAlign = align;
    // A repaint is requested only while the text is empty; otherwise only the stored value
    // changes.
    if (GetText().IsEmpty())
        Invalidate();
}

void CRichEditUI::AddFocusKeepControl(CControlUI* control)
{
    // A null pointer or a control already in the list is ignored. The list does not own the
    // controls it holds.
    if (control != nullptr && m_aFocusKeep.Find(control) < 0)
        m_aFocusKeep.Add(control);
}

void CRichEditUI::SetEnabled(bool enable)
{
    // The base goes first so IsEnabled reports the new state. Disabling shows the manager's
    // disabled color, and m_dwTextColor is left untouched so enabling restores it.
    CContainerUI::SetEnabled(enable);
    if (m_pTwh != nullptr && m_pManager != nullptr)
        m_pTwh->SetColor(IsEnabled() ? m_dwTextColor : m_pManager->GetDisabledColor());
}

SIZE CRichEditUI::EstimateSize(SIZE available)
{
    // Skips CContainerUI's estimate and uses the plain control's, so the children play no part in
    // the size.
    return CControlUI::EstimateSize(available);
}

} // namespace ZvUI
