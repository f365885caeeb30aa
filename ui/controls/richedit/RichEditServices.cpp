// Rich edit: making the text services, the one road to them with the text limit held on it, and what they report back.
#include "richedit/RichEditUI.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "edit/TextInputSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "richedit/RichEditSupport.h"
#include "richedit/TxtWinHost.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using richedit_support::kCaretTimerId;

namespace {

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

} // namespace ZvUI
