// Rich edit: attributes, event and message translation, painting and the thin text operations.
#include "richedit/RichEditUI.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/ScrollBarUI.h"
#include "edit/TextInputSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIClipGuard.h"
#include "render/UIRender.h"
#include "richedit/TxtWinHost.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using textinput::Is;

namespace {

constexpr UINT kCaretTimerId = 20;
// The content view of OLE drawing (value 1): the only one text services draw.
constexpr DWORD kDrawContent = 1;

// Context menu command ids.
constexpr UINT kMenuUndo = 101;
constexpr UINT kMenuCut = 102;
constexpr UINT kMenuCopy = 103;
constexpr UINT kMenuPaste = 104;
constexpr UINT kMenuClear = 105;
constexpr UINT kMenuSelectAll = 106;
constexpr UINT kMenuRedo = 107;

constexpr UINT kLastKeyMessage = 0x109;

// A padding side beyond this leaves no room for text anywhere, and the sum of two sides stays
// far from overflowing once scaled.
constexpr LONG kMaxTextPadding = 0xFFFF;

bool IsExactTrue(LPCWSTR value)
{
    return wcscmp(value, L"true") == 0;
}

bool IsMouseMessage(UINT msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

bool IsKeyMessage(UINT msg)
{
    return msg >= WM_KEYFIRST && msg <= kLastKeyMessage;
}

RECT Deflate(RECT rc, const RECT& by)
{
    rc.left += by.left;
    rc.top += by.top;
    rc.right -= by.right;
    rc.bottom -= by.bottom;
    return rc;
}

// --- the text limit ---

// How many of the first units of text make at most room characters as the text services count
// them ("\r\n" is one paragraph mark); a pair, "\r\n" or a surrogate pair, is never split.
size_t UnitsWithin(const wchar_t* text, size_t length, long room)
{
    size_t units = 0;
    long chars = 0;
    while (units < length && chars < room) {
        const wchar_t ch = text[units];
        const bool paired = units + 1 < length && ((ch == L'\r' && text[units + 1] == L'\n') ||
                                                  (IS_HIGH_SURROGATE(ch) && IS_LOW_SURROGATE(text[units + 1])));
        const long weight = paired && ch != L'\r' ? 2 : 1;
        if (chars + weight > room)
            break;
        chars += weight;
        units += paired ? 2 : 1;
    }
    return units;
}

// RTF is taken whole or not at all: a cut would break its markup.
bool IsRtf(const wchar_t* text)
{
    return text != nullptr && (wcsncmp(text, L"{\\rtf", 5) == 0 || wcsncmp(text, L"{\\urtf", 6) == 0);
}

} // namespace

CRichEditUI::CRichEditUI() = default;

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
    if (_wcsicmp(name, L"RichEdit") == 0)
        return static_cast<CRichEditUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CRichEditUI::GetControlFlags() const
{
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    const UINT stored = GetStoredControlFlags();
    return stored != 0 ? stored : (ControlFlagTabStop | ControlFlagSetCursor);
}

// --- initialisation and the road to the text services ---

void CRichEditUI::DoInit()
{
    if (m_bInited)
        return;
    TextHostCreateInfo info;
    info.style = static_cast<DWORD>(m_lTwhStyle);
    // The services take the first text without the limit.
    const int limit = m_iLimitText < 1 ? 0x7FFF : m_iLimitText;
    if (m_bLimitGiven && !IsRtf(m_sText.GetData())) {
        const size_t units = UnitsWithin(m_sText.GetData(), static_cast<size_t>(m_sText.GetLength()), limit);
        if (units < static_cast<size_t>(m_sText.GetLength()))
            m_sText = CUIString(m_sText.GetData(), static_cast<int>(units));
    }
    // A control not laid out yet has an empty rectangle: a first text too long to wrap to it is
    // laid out a paragraph a line, and wrapped once the control has a width.
    info.client = GetTextRect();
    info.textLength = m_sText.GetLength();
    m_pTwh = CTxtWinHost::CreateHost(this, info);
    if (m_pTwh != nullptr) {
        m_pTwh->OnTxInPlaceActivate(&info.client);
        if (!m_sText.IsEmpty()) {
            m_pTwh->GetTextServices()->TxSetText(m_sText.GetData());
            // The services raised their limit to what they took ("\r\n" as two characters).
            if (m_bLimitGiven)
                TrimToLimit(true, 0);
        }
    }
    if (m_pTwh != nullptr) {
        if (m_bTransparent)
            m_pTwh->SetTransparent(true);
        LRESULT result = 0;
        TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &result);
        TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_DROPFILES | ENM_LINK, &result);
        m_pTwh->OnTxInPlaceActivate(nullptr);
    }
    if (m_pManager != nullptr) {
        m_iTextScale = m_pManager->GetDpiHelper()->GetScale();
        m_pManager->AddMessageFilter(this);
        if (IsVisible())
            (void)m_pManager->SetTimer(this, kCaretTimerId, ::GetCaretBlinkTime());
        if (!IsEnabled() && m_pTwh != nullptr)
            m_pTwh->SetColor(m_pManager->GetDisabledColor());
    }
    m_bInited = true;
}

void CRichEditUI::OnShownChanged(bool shown)
{
    CContainerUI::OnShownChanged(shown);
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

void CRichEditUI::DetachInputContext(bool detach)
{
    if (detach == (m_contextWindow != nullptr))
        return;
    if (detach) {
        const HWND window = m_pManager != nullptr ? m_pManager->GetWindowHandle() : nullptr;
        if (window == nullptr)
            return;
        m_savedContext = ::ImmAssociateContext(window, nullptr);
        m_contextWindow = window;
        return;
    }
    if (::IsWindow(m_contextWindow))
        ::ImmAssociateContext(m_contextWindow, m_savedContext);
    m_contextWindow = nullptr;
    m_savedContext = nullptr;
}

HRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) const
{
    work_count::Add(work_count::kTextCalls);
    if (m_pTwh == nullptr || m_pTwh->GetTextServices() == nullptr)
        return S_FALSE;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
        if (!m_bWantReturn || (ctrl && !m_bWantCtrlReturn)) {
            if (m_pManager != nullptr)
                m_pManager->SendNotify(const_cast<CRichEditUI*>(this), L"return");
            return S_OK;
        }
    }
    const bool readOnly = m_pTwh->IsReadOnly();
    switch (msg) {
    case WM_KEYDOWN: {
        const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
        const bool shift = ::GetKeyState(VK_SHIFT) < 0;
        const bool alt = ::GetKeyState(VK_MENU) < 0;
        const bool paste = !alt && ((wParam == 'V' && ctrl) || (wParam == VK_INSERT && shift && !ctrl));
        if (!paste || readOnly)
            break;
        PasteWithinLimit();
        if (result != nullptr)
            *result = 0;
        return S_OK;
    }
    case WM_PASTE:
    case EM_PASTESPECIAL:
        if (readOnly)
            break;
        PasteWithinLimit();
        if (result != nullptr)
            *result = 0;
        return S_OK;
    case EM_REPLACESEL:
    case WM_SETTEXT:
    case EM_SETTEXTEX: {
        const auto* how = msg == EM_SETTEXTEX ? reinterpret_cast<const SETTEXTEX*>(wParam) : nullptr;
        const bool whole = msg == WM_SETTEXT || (msg == EM_SETTEXTEX && (how == nullptr || (how->flags & ST_SELECTION) == 0));
        const bool wide = msg != EM_SETTEXTEX || (how != nullptr && how->codepage == 1200);
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        const bool plain = wide && text != nullptr && !IsRtf(text);
        const long before = GetTextLength(GTL_DEFAULT);
        std::wstring cut;
        // A program's text in a field without a limit of its own is taken whole, as the services
        // take it (a long licence shown read-only); a limit the skin or the program gave holds.
        if (m_bLimitGiven && plain) {
            const size_t length = wcslen(text);
            const size_t units = UnitsWithin(text, length, whole ? m_pTwh->GetMaxLength() : RoomForText());
            if (units < length) {
                cut.assign(text, units);
                lParam = reinterpret_cast<LPARAM>(cut.c_str());
            }
        }
        if (plain) {
            const long kept = whole ? 0 : before - SelectedLength();
            m_pTwh->HoldWrapFor(kept + static_cast<long>(wcslen(reinterpret_cast<const wchar_t*>(lParam))));
        }
        const HRESULT hr = SendToServices(msg, wParam, lParam, result);
        if (m_bLimitGiven)
            TrimToLimit(whole, whole ? 0 : before);
        m_pTwh->WeighWrap();
        return hr;
    }
    default:
        break;
    }
    return SendToServices(msg, wParam, lParam, result);
}

HRESULT CRichEditUI::SendToServices(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) const
{
    LRESULT dummy = 0;
    return m_pTwh->GetTextServices()->TxSendMessage(msg, wParam, lParam, result != nullptr ? result : &dummy);
}

long CRichEditUI::SelectedLength() const
{
    CHARRANGE sel = {0, 0};
    SendToServices(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel), nullptr);
    return std::max(0L, sel.cpMax - sel.cpMin);
}

long CRichEditUI::RoomForText() const
{
    return std::max(0L, static_cast<long>(m_pTwh->GetMaxLength()) - (GetTextLength(GTL_DEFAULT) - SelectedLength()));
}

void CRichEditUI::PasteWithinLimit() const
{
    const long before = GetTextLength(GTL_DEFAULT);
    std::wstring text;
    const HWND owner = m_pManager != nullptr ? m_pManager->GetWindowHandle() : nullptr;
    if (!textinput::ReadClipboardText(owner, text)) {
        // No text to measure (a picture, or a clipboard someone else holds): the services paste
        // what they can, and what passed the limit goes again.
        SendToServices(WM_PASTE, 0, 0, nullptr);
        TrimToLimit(false, before);
        m_pTwh->WeighWrap();
        return;
    }
    const size_t units = UnitsWithin(text.c_str(), text.size(), RoomForText());
    m_pTwh->HoldWrapFor(before - SelectedLength() + static_cast<long>(units));
    if (units == text.size()) {
        // All of it fits: the services paste it with its formatting.
        SendToServices(WM_PASTE, 0, 0, nullptr);
    } else {
        // Cut to the room before the services see it: a megabyte inserted and taken out again
        // would be wrapped and laid out whole in between.
        text.resize(units);
        SendToServices(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()), nullptr);
    }
    TrimToLimit(false, before);
    m_pTwh->WeighWrap();
}

void CRichEditUI::TrimToLimit(bool wholeText, long lengthBefore) const
{
    const long limit = m_pTwh->GetMaxLength();
    long length = GetTextLength(GTL_DEFAULT);
    // A text already past the limit (set whole by the program) keeps what it had.
    const long allowed = wholeText ? limit : std::max(limit, lengthBefore);
    if (length > allowed) {
        CHARRANGE cut = {allowed, -1};
        if (!wholeText) {
            CHARRANGE sel = {0, 0};
            SendToServices(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel), nullptr);
            cut = CHARRANGE{std::max(0L, sel.cpMax - (length - allowed)), sel.cpMax};
        }
        SendToServices(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cut), nullptr);
        SendToServices(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""), nullptr);
        length = GetTextLength(GTL_DEFAULT);
    }
    // The services raised their limit to what they took in.
    SendToServices(EM_EXLIMITTEXT, 0, std::max(limit, length), nullptr);
}

bool CRichEditUI::OnTxViewChanged(bool /*update*/)
{
    return true;
}

void CRichEditUI::OnTxNotify(DWORD code, void* data)
{
    switch (code) {
    case EN_CHANGE:
        if (m_pManager != nullptr)
            m_pManager->SendNotify(this, L"textchanged");
        break;
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE:
        if (data != nullptr && m_pManager != nullptr) {
            const HWND hwnd = m_pManager->GetWindowHandle();
            auto* header = static_cast<NMHDR*>(data);
            header->hwndFrom = hwnd;
            header->idFrom = static_cast<UINT_PTR>(::GetWindowLongPtrW(hwnd, GWL_ID));
            header->code = code;
            ::SendMessageW(hwnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(data));
        }
        break;
    default:
        break;
    }
}

// --- attributes and setters ---

void CRichEditUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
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
        if (IsExactTrue(value)) {
            m_lTwhStyle |= ES_READONLY;
            m_bReadOnly = true;
        }
    } else if (wcscmp(name, L"password") == 0) {
        if (IsExactTrue(value))
            m_lTwhStyle |= ES_PASSWORD;
    } else if (wcscmp(name, L"align") == 0) {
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
        SetFont(_wtoi(value));
    } else if (wcscmp(name, L"textcolor") == 0) {
        SetTextColor(textinput::ParseColor(value));
    } else if (Is(name, L"maxchar")) {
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
    if (multiLine)
        m_lTwhStyle |= ES_MULTILINE;
    else
        m_lTwhStyle &= ~ES_MULTILINE;
}

void CRichEditUI::SetTransparent(bool transparent)
{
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
    m_iLimitText = chars;
    m_bLimitGiven = chars > 0;
    if (m_pTwh != nullptr)
        m_pTwh->SetMaxLength(chars);
}

RECT CRichEditUI::GetTextPadding() const
{
    RECT rc = m_rcTextPadding;
    if (m_pManager != nullptr)
        m_pManager->GetDpiHelper()->ScaleRect(rc);
    return rc;
}

void CRichEditUI::SetTextPadding(int left, int top, int right, int bottom)
{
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
    if (GetText().IsEmpty())
        Invalidate();
}

void CRichEditUI::AddFocusKeepControl(CControlUI* control)
{
    if (control != nullptr && m_aFocusKeep.Find(control) < 0)
        m_aFocusKeep.Add(control);
}

void CRichEditUI::SetEnabled(bool enable)
{
    CContainerUI::SetEnabled(enable);
    if (m_pTwh != nullptr && m_pManager != nullptr)
        m_pTwh->SetColor(IsEnabled() ? m_dwTextColor : m_pManager->GetDisabledColor());
}

SIZE CRichEditUI::EstimateSize(SIZE available)
{
    return CControlUI::EstimateSize(available);
}

// --- text operations ---

int CRichEditUI::GetTextLength(DWORD flags) const
{
    GETTEXTLENGTHEX length = {flags, 1200};
    LRESULT result = 0;
    TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0, &result);
    return static_cast<int>(result);
}

CUIString CRichEditUI::GetText() const
{
    if (m_pTwh == nullptr)
        return CUIString();
    const int length = GetTextLength(GTL_DEFAULT);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    GETTEXTEX request = {};
    request.cb = static_cast<DWORD>((length + 1) * sizeof(wchar_t));
    request.flags = GT_DEFAULT;
    request.codepage = 1200;
    LRESULT result = 0;
    TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer.data()),
                  &result);
    return CUIString(buffer.data());
}

void CRichEditUI::SetText(LPCWSTR text)
{
    m_sText = text != nullptr ? text : L"";
    if (m_pTwh == nullptr)
        return;
    SetSel(0, -1);
    ReplaceSel(m_sText, false);
}

bool CRichEditUI::GetModify() const
{
    LRESULT result = 0;
    TxSendMessage(EM_GETMODIFY, 0, 0, &result);
    return result != 0;
}

void CRichEditUI::SetModify(bool modified) const
{
    TxSendMessage(EM_SETMODIFY, modified ? TRUE : FALSE, 0, nullptr);
}

void CRichEditUI::GetSel(CHARRANGE& range) const
{
    range = CHARRANGE{0, 0};
    TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), nullptr);
}

void CRichEditUI::GetSel(long& start, long& end) const
{
    CHARRANGE range = {};
    GetSel(range);
    start = range.cpMin;
    end = range.cpMax;
}

int CRichEditUI::SetSel(CHARRANGE& range)
{
    LRESULT result = 0;
    TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &result);
    return static_cast<int>(result);
}

int CRichEditUI::SetSel(long start, long end)
{
    CHARRANGE range = {start, end};
    return SetSel(range);
}

int CRichEditUI::SetSelAll()
{
    return SetSel(0, -1);
}

int CRichEditUI::SetSelNone()
{
    return SetSel(-1, 0);
}

void CRichEditUI::ReplaceSel(LPCWSTR text, bool canUndo)
{
    TxSendMessage(EM_REPLACESEL, canUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(text), nullptr);
}

CUIString CRichEditUI::GetSelText() const
{
    if (m_pTwh == nullptr)
        return CUIString();
    CHARRANGE range = {};
    GetSel(range);
    const long count = std::max(0L, range.cpMax - range.cpMin);
    std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1, L'\0');
    TxSendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()), nullptr);
    buffer[static_cast<size_t>(count)] = L'\0';
    return CUIString(buffer.data());
}

CUIString CRichEditUI::GetTextRange(long start, long end) const
{
    if (m_pTwh == nullptr || start < 0)
        return CUIString();
    // -1 stands for the end of the text; the buffer is sized from the end within the text, never
    // from what the caller asked for.
    const long length = GetTextLength(GTL_DEFAULT);
    if (end == -1 || end > length)
        end = length;
    if (end <= start)
        return CUIString();
    std::vector<wchar_t> buffer(static_cast<size_t>(end - start) + 1, L'\0');
    TEXTRANGEW range = {};
    range.chrg.cpMin = start;
    range.chrg.cpMax = end;
    range.lpstrText = buffer.data();
    TxSendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range), nullptr);
    buffer.back() = L'\0';
    return CUIString(buffer.data());
}

WORD CRichEditUI::GetSelectionType() const
{
    LRESULT result = 0;
    TxSendMessage(EM_SELECTIONTYPE, 0, 0, &result);
    return static_cast<WORD>(result & 0xFFFF);
}

int CRichEditUI::InsertText(long position, LPCWSTR text, bool canUndo)
{
    const int result = SetSel(position, position);
    ReplaceSel(text, canUndo);
    return result;
}

int CRichEditUI::AppendText(LPCWSTR text, bool canUndo)
{
    const int result = SetSel(-1, -1);
    ReplaceSel(text, canUndo);
    return result;
}

void CRichEditUI::HideSelection(bool hide, bool changeStyle)
{
    TxSendMessage(EM_HIDESELECTION, hide ? TRUE : FALSE, changeStyle ? TRUE : FALSE, nullptr);
}

void CRichEditUI::ScrollCaret()
{
    // A layout still to narrow the text moves the caret (see EndDown).
    FlushPendingLayout();
    TxSendMessage(EM_SCROLLCARET, 0, 0, nullptr);
}

bool CRichEditUI::GetZoom(int& numerator, int& denominator) const
{
    LRESULT result = 0;
    TxSendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator), &result);
    return result == 1;
}

bool CRichEditUI::SetZoom(int numerator, int denominator)
{
    if (numerator < 0 || numerator > 64 || denominator < 0 || denominator > 64)
        return false;
    LRESULT result = 0;
    TxSendMessage(EM_SETZOOM, static_cast<WPARAM>(numerator), static_cast<LPARAM>(denominator), &result);
    return result == 1;
}

bool CRichEditUI::SetZoomOff()
{
    LRESULT result = 0;
    TxSendMessage(EM_SETZOOM, 0, 0, &result);
    return result == 1;
}

bool CRichEditUI::GetAutoURLDetect() const
{
    LRESULT result = 0;
    TxSendMessage(EM_GETAUTOURLDETECT, 0, 0, &result);
    return result == 1;
}

bool CRichEditUI::SetAutoURLDetect(bool autoDetect)
{
    LRESULT result = 0;
    TxSendMessage(EM_AUTOURLDETECT, autoDetect ? TRUE : FALSE, 0, &result);
    return result == 0;
}

DWORD CRichEditUI::GetEventMask() const
{
    LRESULT result = 0;
    TxSendMessage(EM_GETEVENTMASK, 0, 0, &result);
    return static_cast<DWORD>(result);
}

DWORD CRichEditUI::SetEventMask(DWORD mask)
{
    LRESULT result = 0;
    TxSendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask), &result);
    return static_cast<DWORD>(result);
}

bool CRichEditUI::SetLinkAndDropEventMask()
{
    LRESULT result = 0;
    TxSendMessage(EM_SETEVENTMASK, 0, ENM_LINK | ENM_DROPFILES, &result);
    return result == 0;
}

DWORD CRichEditUI::GetDefaultCharFormat(CHARFORMAT2W& format) const
{
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

bool CRichEditUI::SetDefaultCharFormat(CHARFORMAT2W& format)
{
    if (m_pTwh == nullptr)
        return false;
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result);
    if (result == 0)
        return false;
    CHARFORMAT2W current = {};
    current.cbSize = sizeof(CHARFORMAT2W);
    TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&current), nullptr);
    m_pTwh->SetDefaultCharFormat(current);
    return true;
}

DWORD CRichEditUI::GetSelectionCharFormat(CHARFORMAT2W& format) const
{
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

bool CRichEditUI::SetSelectionCharFormat(CHARFORMAT2W& format)
{
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), &result);
    return result != 0;
}

bool CRichEditUI::SetWordCharFormat(CHARFORMAT2W& format)
{
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&format), &result);
    return result != 0;
}

DWORD CRichEditUI::GetParaFormat(PARAFORMAT2& format) const
{
    format.cbSize = sizeof(PARAFORMAT2);
    LRESULT result = 0;
    TxSendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

bool CRichEditUI::SetParaFormat(PARAFORMAT2& format)
{
    if (m_pTwh == nullptr)
        return false;
    format.cbSize = sizeof(PARAFORMAT2);
    LRESULT result = 0;
    TxSendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format), &result);
    if (result == 0)
        return false;
    m_pTwh->SetDefaultParaFormat(format);
    return true;
}

bool CRichEditUI::CanUndo()
{
    LRESULT result = 0;
    TxSendMessage(EM_CANUNDO, 0, 0, &result);
    return result == 1;
}

bool CRichEditUI::CanRedo()
{
    LRESULT result = 0;
    TxSendMessage(EM_CANREDO, 0, 0, &result);
    return result == 1;
}

bool CRichEditUI::CanPaste()
{
    LRESULT result = 0;
    TxSendMessage(EM_CANPASTE, 0, 0, &result);
    return result == 1;
}

bool CRichEditUI::Undo()
{
    LRESULT result = 0;
    TxSendMessage(EM_UNDO, 0, 0, &result);
    return result == 1;
}

bool CRichEditUI::Redo()
{
    LRESULT result = 0;
    TxSendMessage(EM_REDO, 0, 0, &result);
    return result == 1;
}

void CRichEditUI::Cut()
{
    TxSendMessage(WM_CUT, 0, 0, nullptr);
}

void CRichEditUI::Copy()
{
    TxSendMessage(WM_COPY, 0, 0, nullptr);
}

void CRichEditUI::Paste()
{
    TxSendMessage(WM_PASTE, 0, 0, nullptr);
}

void CRichEditUI::Clear()
{
    TxSendMessage(WM_CLEAR, 0, 0, nullptr);
}

void CRichEditUI::EmptyUndoBuffer()
{
    TxSendMessage(EM_EMPTYUNDOBUFFER, 0, 0, nullptr);
}

UINT CRichEditUI::SetUndoLimit(UINT limit)
{
    LRESULT result = 0;
    TxSendMessage(EM_SETUNDOLIMIT, limit, 0, &result);
    return static_cast<UINT>(result);
}

int CRichEditUI::GetLineCount() const
{
    LRESULT result = 0;
    TxSendMessage(EM_GETLINECOUNT, 0, 0, &result);
    return static_cast<int>(result);
}

CUIString CRichEditUI::GetLine(int line, int maxChars) const
{
    if (m_pTwh == nullptr || maxChars < 1)
        return CUIString();
    // The first word carries the buffer size, so no more than 0xFFFF characters ever come back:
    // the buffer is no larger, whatever the caller asked for.
    maxChars = std::min(maxChars, 0xFFFF);
    std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, L'\0');
    buffer[0] = static_cast<wchar_t>(maxChars);
    LRESULT copied = 0;
    TxSendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer.data()), &copied);
    const size_t end = static_cast<size_t>(std::min<LRESULT>(std::max<LRESULT>(copied, 0), maxChars));
    buffer[end] = L'\0';
    return CUIString(buffer.data());
}

int CRichEditUI::LineIndex(int line) const
{
    LRESULT result = 0;
    TxSendMessage(EM_LINEINDEX, static_cast<WPARAM>(line), 0, &result);
    return static_cast<int>(result);
}

int CRichEditUI::LineLength(int line) const
{
    LRESULT result = 0;
    TxSendMessage(EM_LINELENGTH, static_cast<WPARAM>(line), 0, &result);
    return static_cast<int>(result);
}

long CRichEditUI::LineFromChar(long ch) const
{
    LRESULT result = 0;
    TxSendMessage(EM_EXLINEFROMCHAR, 0, static_cast<LPARAM>(ch), &result);
    return static_cast<long>(result);
}

bool CRichEditUI::LineScroll(int lines, int chars)
{
    LRESULT result = 0;
    TxSendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), static_cast<LPARAM>(lines), &result);
    return result == 1;
}

POINT CRichEditUI::GetCharPos(long ch) const
{
    POINT pt = {0, 0};
    TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), static_cast<LPARAM>(ch), nullptr);
    return pt;
}

POINT CRichEditUI::PosFromChar(UINT ch) const
{
    return GetCharPos(static_cast<long>(ch));
}

int CRichEditUI::CharFromPos(POINT pt) const
{
    LRESULT result = 0;
    TxSendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&pt), &result);
    return static_cast<int>(result);
}

long CRichEditUI::StreamIn(int format, EDITSTREAM& stream)
{
    LRESULT result = 0;
    TxSendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<long>(result);
}

long CRichEditUI::StreamOut(int format, EDITSTREAM& stream)
{
    LRESULT result = 0;
    TxSendMessage(EM_STREAMOUT, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<long>(result);
}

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

// --- events ---

void CRichEditUI::DoEvent(UIControlEvent& event)
{
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    switch (event.type) {
    case EventSetCursor:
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
        if ((m_lTwhStyle & ES_PASSWORD) != 0)
            DetachInputContext(true);
        m_bFocused = true;
        Invalidate();
        return;
    case EventKillFocus:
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
            if (m_pManager == nullptr || m_pTwh == nullptr || !IsFocused() ||
                ::GetFocus() != m_pManager->GetWindowHandle())
                return;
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
    if (!IsVisible() || !IsEnabled() || m_pManager == nullptr)
        return 0;
    if (IsMouseMessage(msg) && !IsMouseEnabled())
        return 0;
    if (msg == WM_MOUSEWHEEL && (LOWORD(wParam) & MK_CONTROL) == 0)
        return 0;
    if (m_pTwh == nullptr)
        return 0;

    const HWND hwnd = m_pManager->GetWindowHandle();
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
        if (!m_pTwh->IsCaptured() && msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONUP) {
            const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_pManager->FindControl(at) != this)
                return 0;
        }
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (msg == WM_SETCURSOR) {
            ::GetCursorPos(&pt);
            ::ScreenToClient(hwnd, &pt);
        } else if (msg == WM_MOUSEWHEEL) {
            ::ScreenToClient(hwnd, &pt);
        }
        const RECT client = m_pTwh->GetClientRect();
        if (!m_pTwh->IsCaptured() && !(::PtInRect(&client, pt) && !m_pManager->IsCaptured()))
            return 0;
        if (msg == WM_SETCURSOR) {
            prepared = false;
        } else if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN) {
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
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        POINT client = pt;
        ::ScreenToClient(hwnd, &client);
        if (m_pManager->FindControl(client) != this)
            return 0;
        ShowContextMenu(pt);
        handled = true;
        return 0;
    } else if (msg == WM_COMMAND) {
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
        prepared = false;
    } else {
        return 0;
    }

    LRESULT result = 0;
    if (msg == WM_CHAR || msg == WM_IME_CHAR) {
        // A pair of surrogates goes in whole or not at all: the services take each half alone.
        wchar_t units[2] = {};
        const int count = m_typing.Take(static_cast<wchar_t>(wParam), RoomForText(), units);
        for (int i = 0; i < count; ++i)
            TxSendMessage(WM_CHAR, units[i], lParam, &result);
        handled = prepared;
        return result;
    }
    // The text services type a composed character like any other; they take no WM_IME_CHAR.
    const HRESULT hr = TxSendMessage(msg == WM_IME_CHAR ? WM_CHAR : msg, wParam, lParam, &result);
    if (hr == S_OK || IsKeyMessage(msg) || msg == WM_IME_CHAR || (IsMouseMessage(msg) && m_pTwh->IsCaptured()))
        handled = prepared;
    return result;
}

// --- painting ---

bool CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    RECT temp = {};
    if (!::IntersectRect(&temp, &rcPaint, &m_rcItem))
        return true;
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
        if (m_bViewToCheck) {
            m_bViewToCheck = false;
            if (KeepViewOnText())
                Invalidate();
        }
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

    if (m_pManager->IsLayered() && IsFocused() && m_pTwh != nullptr && m_pTwh->IsCaretShown() && m_bDrawCaret) {
        POINT pt = {0, 0};
        ::GetCaretPos(&pt);
        if (::PtInRect(&m_rcItem, pt)) {
            const SIZE caret = m_pTwh->GetCaretSize();
            const RECT line = {pt.x, pt.y, pt.x, pt.y + caret.cy};
            CUIRender::DrawLine(hDC, line, caret.cx, m_dwTextColor);
        }
    }

    for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        if (bar == nullptr || !bar->IsVisible())
            continue;
        if (bar == stopControl)
            return false;
        RECT hit = {};
        if (::IntersectRect(&hit, &rcPaint, &bar->GetPos()) && !bar->Paint(hDC, rcPaint, stopControl))
            return false;
    }

    const int length = m_pTwh != nullptr ? GetTextLength(GTL_DEFAULT) : m_sText.GetLength();
    if (length == 0 && !IsFocused() && !m_sTipValue.IsEmpty()) {
        RECT rc = Deflate(m_rcItem, GetTextPadding());
        UINT style = m_uTipValueAlign;
        if (!IsMultiLine())
            style |= DT_VCENTER;
        CUIRender::DrawText(hDC, m_pManager, rc, m_sTipValue, m_dwTipValueColor, m_iFont, style);
    }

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
    textinput::PaintStatusImages(*this, hDC, m_uButtonState, m_sNormalImage, m_sHotImage, m_sFocusedImage,
                                 m_sDisabledImage);
}

} // namespace ZvUI
