// IP address editor: quarters chosen by click, filled by digits, stepped by arrows and wheel.
#include "edit/IPAddressExUI.h"

#include <algorithm>
#include <cstdio>

#include "manager/PaintManagerUI.h"

namespace ZvUI {

namespace {

int ClampByte(int value)
{
    return std::min(255, std::max(0, value));
}

} // namespace

CIPAddressExUI::CIPAddressExUI()
{
    // Were the edit's native window ever shown, it must not take typing.
    SetReadOnly(true);
    UpdateText();
}

LPCWSTR CIPAddressExUI::GetClass() const
{
    return L"IPAddressExUI";
}

LPVOID CIPAddressExUI::GetInterface(LPCWSTR name)
{
    if (wcscmp(name, L"IPAddress") == 0)
        return static_cast<CIPAddressExUI*>(this);
    return CEditUI::GetInterface(name);
}

// An enabled field always takes the tab stop and the cursor; a disabled one falls back to the
// flags of CControlUI, passing over the edit's own version.
UINT CIPAddressExUI::GetControlFlags() const
{
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    return ControlFlagTabStop | ControlFlagSetCursor;
}

CUIString CIPAddressExUI::GetIP() const
{
    CUIString text;
    text.Format(L"%d.%d.%d.%d", m_nIP[0], m_nIP[1], m_nIP[2], m_nIP[3]);
    return text;
}

void CIPAddressExUI::SetIP(LPCWSTR text)
{
    CUIString rest = text != nullptr ? text : L"";
    int values[4] = {0, 0, 0, 0};
    int pieces = 0;
    for (;;) {
        const int dot = rest.Find(L'.');
        const CUIString piece = dot < 0 ? rest : rest.Left(dot);
        // Pieces past the fourth are still counted, so a fifth one makes the text rejected without
        // writing past the array.
        if (pieces < 4)
            values[pieces] = _wtoi(piece);
        ++pieces;
        if (dot < 0)
            break;
        rest = rest.Mid(dot + 1);
    }
    if (pieces == 4) {
        // Unclamped values would be drawn and reported as impossible addresses.
        for (int i = 0; i < 4; ++i)
            m_nIP[i] = ClampByte(values[i]);
    }
    UpdateText();
}

// Keeps m_sText equal to the four numbers, so the label's text always reports the address that is
// drawn.
void CIPAddressExUI::UpdateText()
{
    m_sText = GetIP();
    Invalidate();
}

void CIPAddressExUI::StepActive(int delta)
{
    // Keys and the wheel can arrive before any quarter was chosen.
    if (m_nActiveSection < 1 || m_nActiveSection > 4)
        return;
    int& number = m_nIP[m_nActiveSection - 1];
    number = ClampByte(number + delta);
    UpdateText();
}

// The callers make sure a quarter is active. Digits build up in m_strNum. For example, in quarter
// 1, typing 3, 0, 0 shows 3, then 30, then 300 clamped to 255. The third digit moves on to quarter
// 2 and starts a new run. In quarter 4 the run keeps growing, so "2561" still clamps to 255.
void CIPAddressExUI::TypeDigit(wchar_t digit)
{
    m_chNum = digit;
    m_strNum += digit;
    m_nIP[m_nActiveSection - 1] = ClampByte(_wtoi(m_strNum));
    UpdateText();
    if (m_strNum.GetLength() >= 3 && m_nActiveSection < 4) {
        ++m_nActiveSection;
        m_strNum.Empty();
    }
}

void CIPAddressExUI::TypeKeyDigit(wchar_t digit, LPARAM keyData)
{
    if (m_nActiveSection < 1)
        return;
    TypeDigit(digit);
    // The character the key is translated into comes next: it is this digit already.
    m_keyDigit = digit;
    m_keyDigitData = keyData;
}

// The pending key digit is read and cleared first, so any character, digit or not, ends the match
// with its key.
void CIPAddressExUI::TypeCharacter(wchar_t ch, LPARAM keyData)
{
    const wchar_t fromKey = m_keyDigit;
    m_keyDigit = 0;
    // An input method in full-width mode types U+FF10..U+FF19.
    if (ch >= 0xFF10 && ch <= 0xFF19)
        ch = static_cast<wchar_t>(L'0' + (ch - 0xFF10));
    if (ch < L'0' || ch > L'9' || m_nActiveSection < 1)
        return;
    // A key's own character carries the key's scan code and repeat count.
    if (ch == fromKey && keyData == m_keyDigitData)
        return;
    TypeDigit(ch);
}

// A disabled field ignores all input here but still gets the label's handling.
void CIPAddressExUI::DoEvent(UIControlEvent& event)
{
    if (IsEnabled()) {
        switch (event.type) {
        case EventKillFocus:
            // Clearing the quarter removes the highlight, and any later keys or wheel steps do
            // nothing until a click picks a quarter again.
            m_nActiveSection = 0;
            Invalidate();
            break;
        case EventButtonDown:
        case EventDoubleClick:
        case EventRButtonDown: {
            m_strNum.Empty();
            // For example, with a width of 200 each quarter is 50. A click at x = 120 fails the
            // tests at 50 and 100 and passes the one at 150, so quarter 3 becomes active.
            const int quarter = (m_rcItem.right - m_rcItem.left) / 4;
            const int x = event.mousePoint.x - m_rcItem.left;
            m_nActiveSection = x <= quarter ? 1 : x <= 2 * quarter ? 2 : x <= 3 * quarter ? 3 : 4;
            UpdateText();
            break;
        }
        case EventScrollWheel:
            // The manager packs MAKEWPARAM(direction, delta): the low word says which way.
            StepActive(LOWORD(event.wParam) == SB_LINEUP ? 1 : -1);
            break;
        case EventChar:
            TypeCharacter(event.keyChar, event.lParam);
            break;
        case EventKeyDown: {
            // Cleared on every key press so a digit left from an earlier key cannot hold back a
            // later character. Digit keys set it again in TypeKeyDigit.
            m_keyDigit = 0;
            const wchar_t key = event.keyChar;
            if (key == VK_DELETE || key == VK_BACK) {
                if (m_nActiveSection >= 1) {
                    m_nIP[m_nActiveSection - 1] = 0;
                    m_strNum.Empty();
                    UpdateText();
                }
            } else if (key >= L'0' && key <= L'9') {
                TypeKeyDigit(key, event.lParam);
            } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
                // VK_NUMPAD0..9 maps onto '0'..'9', so the keypad types like the top row.
                TypeKeyDigit(static_cast<wchar_t>(L'0' + (key - VK_NUMPAD0)), event.lParam);
            } else if (key == VK_UP) {
                StepActive(1);
            } else if (key == VK_DOWN) {
                StepActive(-1);
            } else if (key == VK_LEFT) {
                // Stops at quarter 1, and with no active quarter nothing moves.
                if (m_nActiveSection > 1) {
                    m_strNum.Empty();
                    --m_nActiveSection;
                    Invalidate();
                }
            } else if (key == VK_RIGHT || key == VK_OEM_PERIOD || key == VK_DECIMAL) {
                // Moves only from quarters 1 to 3. A dot typed in quarter 4 or with no active
                // quarter is ignored.
                if (m_nActiveSection >= 1 && m_nActiveSection < 4) {
                    m_strNum.Empty();
                    ++m_nActiveSection;
                    Invalidate();
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // The label's handling, never the edit's: the native edit window must not open.
    CLabelUI::DoEvent(event);
}

void CIPAddressExUI::PaintText(HDC hDC)
{
    // Takes the default colors first, so a field that has no colors set still draws with them.
    TakeDefaultColors();
    if (m_sText.IsEmpty() || m_pManager == nullptr)
        return;
    const RECT rc = GetTextRect();
    const DWORD argb = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    const COLORREF color = textinput::ToColorRef(argb);
    HGDIOBJ oldFont = ::SelectObject(hDC, m_pManager->GetFont(m_iFont));
    const int oldMode = ::SetBkMode(hDC, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(hDC, color);
    const COLORREF oldBk = ::GetBkColor(hDC);
    const int quarter = (rc.right - rc.left) / 4;

    // Places the three dots at the left edges of the second, third and fourth quarters of the text
    // rectangle.
    for (int i = 1; i <= 3; ++i) {
        RECT dot = rc;
        dot.left = rc.left + quarter * i;
        ::DrawTextW(hDC, L".", 1, &dot, m_uTextStyle | DT_SINGLELINE | DT_NOPREFIX);
    }
    // An all-zero address with no active quarter is drawn as dots only. The numbers appear once
    // any of them is non-zero or a quarter is chosen.
    const bool any = m_nIP[0] != 0 || m_nIP[1] != 0 || m_nIP[2] != 0 || m_nIP[3] != 0 || m_nActiveSection != 0;
    if (any) {
        for (int i = 0; i < 4; ++i) {
            char number[8] = {};
            std::snprintf(number, sizeof(number), "%d", m_nIP[i]);
            RECT cell = rc;
            // Each number starts half a quarter in. For example, with a left edge of 0 and a width
            // of 200, the numbers start at 25, 75, 125 and 175.
            cell.left = rc.left + quarter / 2 + quarter * i;
            const bool active = IsEnabled() && m_nActiveSection == i + 1;
            // Only the active quarter of an enabled field is highlighted, with white text on an
            // opaque blue fill. The others go back to transparent text in the normal color.
            if (active) {
                ::SetBkMode(hDC, OPAQUE);
                ::SetBkColor(hDC, RGB(0x33, 0x99, 0xFF));
                ::SetTextColor(hDC, RGB(0xFF, 0xFF, 0xFF));
            } else {
                ::SetBkMode(hDC, TRANSPARENT);
                ::SetTextColor(hDC, color);
            }
            ::DrawTextA(hDC, number, std::min(3, static_cast<int>(strlen(number))), &cell,
                        m_uTextStyle | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    ::SetBkColor(hDC, oldBk);
    ::SetTextColor(hDC, oldColor);
    ::SetBkMode(hDC, oldMode);
    ::SelectObject(hDC, oldFont);
}

} // namespace ZvUI
