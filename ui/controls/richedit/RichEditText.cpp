// Rich edit: the text operations, each one message to the text services.
#include "richedit/RichEditUI.h"

#include <algorithm>
#include <vector>

#include "richedit/TxtWinHost.h"

namespace ZvUI {

// --- text operations ---

int CRichEditUI::GetTextLength(DWORD flags) const
{
    // Code page 1200 asks for the length in UTF-16 units, the same units as the wchar_t buffers
    // the getters below size from this count; flags pick how the text is counted, GTL_DEFAULT for
    // every caller in this file.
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
    // One more than the length for the terminator, zero-filled so the string always ends: for 5
    // characters the buffer holds 6 wchar_t and cb below says 12 bytes.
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
    // The text is kept even before a host exists; only with one does it reach the services.
    m_sText = text != nullptr ? text : L"";
    if (m_pTwh == nullptr)
        return;
    SetSel(0, -1);
    // Select all and replace without undo, so setting the text is not a step the user's next undo
    // takes back.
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
    // Reset first, so a message that gives no answer leaves an empty range at 0 rather than stale
    // values.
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
    // (0, -1) selects the whole text; ReadSizeRuns reads the range back to find where the text
    // ends.
    return SetSel(0, -1);
}

int CRichEditUI::SetSelNone()
{
    // A start of -1 takes the selection away and leaves no range selected.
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
    // Clamped at zero so a reversed range cannot size a negative buffer; a selection 3..8 gives 5
    // characters and a buffer of 6.
    const long count = std::max(0L, range.cpMax - range.cpMin);
    std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1, L'\0');
    TxSendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()), nullptr);
    // The terminator is forced at the counted end whatever the message wrote.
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
    // A start of 2 with end -1 in a 10-character text reads [2, 10): 8 characters, a buffer of 9.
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
    // Only the low word carries the selection type flags.
    return static_cast<WORD>(result & 0xFFFF);
}

int CRichEditUI::InsertText(long position, LPCWSTR text, bool canUndo)
{
    // A collapsed selection at position makes the replace an insert there; the result is the
    // selection message's, not the insert's.
    const int result = SetSel(position, position);
    ReplaceSel(text, canUndo);
    return result;
}

int CRichEditUI::AppendText(LPCWSTR text, bool canUndo)
{
    // The caret goes to (-1, -1) before the replace, and the text goes wherever the services leave
    // the selection.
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
    // The ratio comes back through the two pointers; success only when the services answer 1.
    TxSendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator), &result);
    return result == 1;
}

bool CRichEditUI::SetZoom(int numerator, int denominator)
{
    // Both terms must lie in 0..64 before the message is sent; anything outside is refused here
    // without reaching the services.
    if (numerator < 0 || numerator > 64 || denominator < 0 || denominator > 64)
        return false;
    LRESULT result = 0;
    TxSendMessage(EM_SETZOOM, static_cast<WPARAM>(numerator), static_cast<LPARAM>(denominator), &result);
    return result == 1;
}

bool CRichEditUI::SetZoomOff()
{
    LRESULT result = 0;
    // Zero for both terms turns zoom off.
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
    // Unlike the getters here, success is a zero result.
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
    // The result is the mask in force before this call; QuietFormatChange reads the mask with
    // GetEventMask first and restores it at the end.
    return static_cast<DWORD>(result);
}

bool CRichEditUI::SetLinkAndDropEventMask()
{
    LRESULT result = 0;
    // The whole mask is replaced: any change or selection notices set before are dropped, leaving
    // only link and drop-file notices.
    TxSendMessage(EM_SETEVENTMASK, 0, ENM_LINK | ENM_DROPFILES, &result);
    return result == 0;
}

DWORD CRichEditUI::GetDefaultCharFormat(CHARFORMAT2W& format) const
{
    // cbSize is set here for the caller, so a zeroed CHARFORMAT2W is enough to pass in.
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
    // A refused change leaves the host's copy as it was.
    if (result == 0)
        return false;
    CHARFORMAT2W current = {};
    current.cbSize = sizeof(CHARFORMAT2W);
    TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&current), nullptr);
    // The host is given the format the services now report for the selection, so its own copy
    // follows what was set.
    m_pTwh->SetDefaultCharFormat(current);
    return true;
}

DWORD CRichEditUI::GetSelectionCharFormat(CHARFORMAT2W& format) const
{
    // The result is the mask of attributes shared by the whole selection; UniformSize in
    // RichEditSizes treats a missing CFM_SIZE as a mixed-size range.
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
    // SCF_WORD with SCF_SELECTION formats the word under an empty selection as well as a non-empty
    // one.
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
    // The host's default paragraph format takes exactly what the caller passed, after the services
    // accepted it.
    m_pTwh->SetDefaultParaFormat(format);
    return true;
}

bool CRichEditUI::CanUndo()
{
    LRESULT result = 0;
    TxSendMessage(EM_CANUNDO, 0, 0, &result);
    // True only for an answer of exactly 1; QuietFormatChange reads this and CanRedo to decide
    // whether an empty history must stay empty.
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
    // Clipboard work goes through the standard window messages, acting on the current selection.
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
    // Drops undo and redo alike; QuietFormatChange calls this only when both were empty before its
    // change.
    TxSendMessage(EM_EMPTYUNDOBUFFER, 0, 0, nullptr);
}

UINT CRichEditUI::SetUndoLimit(UINT limit)
{
    LRESULT result = 0;
    // The result is the limit the services accept, which need not be the one asked for.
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
    // The buffer's first wchar_t holds the size before the call; the message writes the line over
    // it.
    buffer[0] = static_cast<wchar_t>(maxChars);
    LRESULT copied = 0;
    TxSendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer.data()), &copied);
    // The message does not end the line with a terminator, so the copied count, clamped to [0,
    // maxChars], places one.
    const size_t end = static_cast<size_t>(std::min<LRESULT>(std::max<LRESULT>(copied, 0), maxChars));
    buffer[end] = L'\0';
    return CUIString(buffer.data());
}

int CRichEditUI::LineIndex(int line) const
{
    LRESULT result = 0;
    TxSendMessage(EM_LINEINDEX, static_cast<WPARAM>(line), 0, &result);
    // The index of a line's first character; QuietFormatChange turns the first visible line into
    // the character it keeps in view.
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
    // The message takes characters in wParam and lines in lParam, the reverse of this method's
    // argument order.
    TxSendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), static_cast<LPARAM>(lines), &result);
    return result == 1;
}

POINT CRichEditUI::GetCharPos(long ch) const
{
    POINT pt = {0, 0};
    // The rich edit form of the message: the point comes back through wParam, the character index
    // goes in lParam.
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
    // The point is passed by address, as the rich edit form of the message expects.
    TxSendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&pt), &result);
    return static_cast<int>(result);
}

long CRichEditUI::StreamIn(int format, EDITSTREAM& stream)
{
    LRESULT result = 0;
    // The result counts what was read; RichEditSizes treats zero or less, or an error left in
    // dwError, as a failed stream.
    TxSendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<long>(result);
}

long CRichEditUI::StreamOut(int format, EDITSTREAM& stream)
{
    LRESULT result = 0;
    // Each block of output goes to the stream's callback; RichEditSizes collects the RTF that way
    // and treats zero or less as a refusal.
    TxSendMessage(EM_STREAMOUT, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<long>(result);
}

} // namespace ZvUI
