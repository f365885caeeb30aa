// Rich edit on the windowless text services, driven by real keyboard and mouse messages sent to
// the paint manager's window: typing, caret and selection, clipboard, undo, limits, Tab and
// Return, scrolling a long text, and the text operations' edge cases.
#include "richedit/RichEditUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RichEditTestSupport.h"
#include "control/ScrollBarUI.h"
#include "edit/EditUI.h"
#include "richedit/TxtWinHost.h"

#include "../../support/TimingHangGuard.h"
#include "../../support/WatchedNew.h"

using texttest::FormatOf;
using texttest::HostWindow;
using texttest::Watchdog;
using ZvUI::CRichEditUI;

// The largest single request since the last reset: a read that sizes its buffer from what the
// caller asked for, not from the text, shows here.
static std::atomic<std::size_t> g_largestAllocation{0};

// Raises the recorded maximum to size without a lock. On a failed exchange, compare_exchange_weak
// reloads seen, so the loop ends once the stored value is at least size or this call has stored
// it. For example, with 100 stored, calls with 300 and 200 from two threads leave 300, whichever
// runs first.
void WatchNew(std::size_t size)
{
    std::size_t seen = g_largestAllocation.load();
    // The empty body is enough, because each failed exchange refreshes seen before the comparison
    // is tried again. A spurious failure of the weak form just repeats the loop.
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
}

namespace {

// An empty subclass, so that every test below shares the fixture's host window m_host and its
// helpers AddEdit, FillWindow, Focus, Type, Key and Chord under the suite name RichEdit.
class RichEdit : public texttest::RichEditFixture {};

// Copies the characters up to GetData's terminator into a std::wstring, so that EXPECT_EQ compares
// and prints text rather than pointers.
std::wstring Str(const ZvUI::CUIString& s)
{
    return s.GetData();
}

} // namespace

// Eight typed characters plus two input-method characters make ten. The count of 10 means one
// textchanged per character, whether it arrived as a key or as WM_IME_CHAR.
TEST_F(RichEdit, TypesLatinAndChineseAndReportsEachChange)
{
    CRichEditUI* edit = AddEdit();
    // A fatal assertion: without a text host, every later step would only report empty answers.
    ASSERT_NE(edit->GetTextHost(), nullptr) << "the text services must load";
    Focus(edit);
    // Cleared after Focus, so that only the notifications raised by the typing are counted.
    m_host->log.Clear();
    Type(L"Velmora ");
    // Composed characters from the input method.
    for (wchar_t ch : std::wstring(L"安装"))
        ::PostMessageW(m_host->Get(), WM_IME_CHAR, ch, 1);
    // The WM_IME_CHAR messages were posted, not sent, so they sit in the queue until this pump
    // dispatches them ahead of the checks.
    HostWindow::Pump();
    EXPECT_EQ(Str(edit->GetText()), L"Velmora 安装");
    EXPECT_EQ(m_host->log.Count(L"textchanged", edit), 10);
    EXPECT_EQ(edit->GetTextLength(), 10);
}

TEST_F(RichEdit, CaretSelectionClipboardAndUndo)
{
    // Single line, so Home and End move within the one line of "hello world".
    CRichEditUI* edit = AddEdit({{L"multiline", L"false"}});
    Focus(edit);
    Type(L"hello world");
    // Home puts an empty selection at 0, which GetSel reports as start and end both 0.
    Key(VK_HOME);
    long start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // Shift+Right five times selects "hello".
    HostWindow::SetModifiers(false, true);
    // Shift is held through all five presses, so the selection grows from 0 to 5 and covers
    // "hello".
    for (int i = 0; i < 5; ++i)
        Key(VK_RIGHT);
    // Releasing Shift here keeps the later End and Ctrl chords from extending the selection.
    HostWindow::SetModifiers(false, false);
    EXPECT_EQ(Str(edit->GetSelText()), L"hello");

    // Ctrl+C goes through the window's own key path, and the clipboard is then read back directly.
    Chord('C', true);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    // The locked pointer is copied into clip before GlobalUnlock. When there is no Unicode text,
    // clip is empty and the comparison below fails with a readable message.
    const std::wstring clip = data != nullptr ? static_cast<const wchar_t*>(::GlobalLock(data)) : L"";
    if (data != nullptr)
        ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(clip, L"hello");

    // End collapses the selection to offset 11, so the paste appends: "hello world" plus "hello"
    // gives "hello worldhello".
    Key(VK_END);
    Chord('V', true);
    EXPECT_EQ(Str(edit->GetText()), L"hello worldhello");
    EXPECT_TRUE(edit->CanUndo());
    // One Ctrl+Z undoes the whole paste as a single step, taking the text back to its 11
    // characters.
    Chord('Z', true);
    EXPECT_EQ(Str(edit->GetText()), L"hello world");
}

TEST_F(RichEdit, LengthLimitAndReadOnly)
{
    // Each field gets its own rectangle, so that focusing one never lands on another.
    CRichEditUI* limited = AddEdit({{L"maxchar", L"5"}}, RECT{10, 10, 200, 40});
    CRichEditUI* locked = AddEdit({{L"readonly", L"true"}}, RECT{10, 50, 200, 80});
    // The value is TRUE in capitals. The assertion below shows that only the lower-case true locks
    // the field.
    CRichEditUI* open = AddEdit({{L"readonly", L"TRUE"}}, RECT{10, 90, 200, 120});
    Focus(limited);
    Type(L"abcdefgh");
    EXPECT_EQ(Str(limited->GetText()), L"abcde");
    Focus(locked);
    Type(L"xyz");
    // Typing into the read-only field leaves it empty, although it holds the focus.
    EXPECT_EQ(Str(locked->GetText()), L"");
    Focus(open);
    Type(L"xyz");
    EXPECT_EQ(Str(open->GetText()), L"xyz") << "only the exact string true makes it read-only";
}

TEST_F(RichEdit, PasswordModeMasksTheDrawing)
{
    // Narrow and wide letters draw alike once every character is the mask character.
    CRichEditUI* narrow = AddEdit({{L"password", L"true"}, {L"multiline", L"false"}}, RECT{10, 10, 200, 40});
    // Same width and the same four characters: only the letters differ from the narrow field, so
    // any difference in pixels comes from the glyphs.
    CRichEditUI* wide = AddEdit({{L"password", L"true"}, {L"multiline", L"false"}}, RECT{10, 60, 200, 90});
    CRichEditUI* plain = AddEdit({{L"multiline", L"false"}}, RECT{10, 110, 200, 140});
    narrow->SetText(L"iiii");
    wide->SetText(L"WWWW");
    plain->SetText(L"WWWW");
    EXPECT_EQ(Str(wide->GetText()), L"WWWW") << "the real text stays readable by the program";
    // Printed off screen: the window's system caret stays out of the pixels.
    const std::vector<COLORREF> pixels = m_host->Print();
    // Reads the 110 columns from the field's left edge, top to bottom within each column. Each
    // pixel becomes '.' when white and '#' otherwise, at index y * PrintWidth + x of the row-major
    // print.
    auto strip = [&](CRichEditUI* edit) {
        const RECT rc = edit->GetPos();
        std::wstring marks;
        for (int x = rc.left; x < rc.left + 110; ++x)
            for (int y = rc.top; y < rc.bottom; ++y)
                marks += pixels[static_cast<size_t>(y) * m_host->PrintWidth() + x] == RGB(255, 255, 255) ? L'.' : L'#';
        return marks;
    };
    const std::wstring a = strip(narrow);
    const std::wstring b = strip(wide);
    const std::wstring c = strip(plain);
    EXPECT_NE(a.find(L'#'), std::wstring::npos) << "something is drawn";
    // Both password fields draw four mask characters, so iiii and WWWW give identical strips.
    EXPECT_EQ(a, b);
    // The plain field draws the real WWWW, which must differ from the mask drawing.
    EXPECT_NE(b, c);
}

TEST_F(RichEdit, TabStaysOrMovesFocusByWantTab)
{
    CRichEditUI* wants = AddEdit({}, RECT{10, 10, 200, 60});
    CRichEditUI* passes = AddEdit({{L"wanttab", L"false"}}, RECT{10, 70, 200, 120});
    // A plain edit placed after the two rich edits, as the control that Tab is expected to move
    // the focus to.
    auto* next = m_host->Add(new ZvUI::CEditUI, RECT{10, 130, 200, 160});
    Focus(wants);
    Key(VK_TAB);
    EXPECT_TRUE(wants->IsFocused());
    // With wanttab at its default, Tab is typed into the text as a single tab character and the
    // focus stays.
    EXPECT_EQ(Str(wants->GetText()), L"\t");
    Focus(passes);
    Key(VK_TAB);
    EXPECT_FALSE(passes->IsFocused());
    // With wanttab false, Tab leaves the text empty and the manager's focus moves on to the plain
    // edit.
    EXPECT_EQ(m_host->pm.GetFocus(), next);
    EXPECT_EQ(Str(passes->GetText()), L"");
}

TEST_F(RichEdit, ReturnGoesToTheTextOrRaisesReturn)
{
    CRichEditUI* takes = AddEdit({}, RECT{10, 10, 200, 60});
    CRichEditUI* raises = AddEdit({{L"wantreturn", L"false"}}, RECT{10, 70, 200, 120});
    CRichEditUI* ctrlRaises = AddEdit({{L"wantctrlreturn", L"false"}}, RECT{10, 130, 200, 180});
    Focus(takes);
    m_host->log.Clear();
    Type(L"a");
    Key(VK_RETURN);
    // "a" followed by Return breaks the text into two lines, and no return notification is raised.
    EXPECT_EQ(takes->GetLineCount(), 2);
    EXPECT_EQ(m_host->log.Count(L"return"), 0);

    Focus(raises);
    m_host->log.Clear();
    Key(VK_RETURN);
    // With wantreturn false, Return is reported once, with this field as sender, and no line break
    // is inserted.
    EXPECT_EQ(m_host->log.Count(L"return", raises), 1);
    EXPECT_EQ(Str(raises->GetText()), L"");

    Focus(ctrlRaises);
    m_host->log.Clear();
    Key(VK_RETURN);
    // With only wantctrlreturn false, a plain Return still goes to the text. Ctrl+Return is what
    // raises the notification.
    EXPECT_EQ(m_host->log.Count(L"return"), 0);
    Chord(VK_RETURN, true);
    EXPECT_EQ(m_host->log.Count(L"return", ctrlRaises), 1);
}

TEST_F(RichEdit, TenThousandLinesScrollByWheelAndBar)
{
    // Both scroll attributes are set, so that 10000 lines bring a visible vertical bar to the
    // 200-pixel-high field.
    CRichEditUI* edit = AddEdit({{L"vscrollbar", L"true"}, {L"autovscroll", L"true"}}, RECT{10, 10, 300, 210});
    std::wstring text;
    for (int i = 0; i < 10000; ++i)
        text += L"line " + std::to_wstring(i) + L"\r";
    edit->SetText(text.c_str());
    HostWindow::Pump();
    EXPECT_EQ(edit->GetLineCount(), 10001);
    ZvUI::CScrollBarUI* bar = edit->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    edit->HomeUp();
    HostWindow::Pump();
    POINT second = edit->PosFromChar(static_cast<UINT>(edit->LineIndex(1)));
    POINT first = edit->PosFromChar(0);
    EXPECT_GT(second.y - first.y, 0);

    // Asks the text services directly for the top line of the view, through the out-parameter of
    // TxSendMessage.
    auto firstLine = [&] {
        LRESULT line = 0;
        edit->TxSendMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &line);
        return static_cast<int>(line);
    };
    EXPECT_EQ(firstLine(), 0);
    // The wheel (screen coordinates) over the control scrolls through the line steps.
    POINT screen = {100, 100};
    ::ClientToScreen(m_host->Get(), &screen);
    ::SendMessageW(m_host->Get(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    for (int i = 0; i < 3; ++i)
        ::SendMessageW(m_host->Get(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    HostWindow::Pump();
    const int afterWheel = firstLine();
    EXPECT_GT(afterWheel, 0);
    EXPECT_GT(bar->GetScrollPos(), 0);

    // A press on the bar's track below the thumb pages down.
    const RECT track = bar->GetPos();
    // With the view near the top, the thumb sits high, so a press 30 pixels above the bottom of
    // the track falls below it and pages down.
    m_host->Click((track.left + track.right) / 2, track.bottom - 30);
    EXPECT_GT(firstLine(), afterWheel);

    // The end of the bar is the end of the text.
    edit->SetScrollPos(SIZE{0, bar->GetScrollRange() - 10});
    HostWindow::Pump();
    EXPECT_GT(firstLine(), 9000);
    edit->HomeUp();
    EXPECT_EQ(firstLine(), 0);
    // EndDown brings the view back to the end after HomeUp, through the control's own calls rather
    // than the bar.
    edit->EndDown();
    EXPECT_GT(firstLine(), 9000);
}

TEST_F(RichEdit, TextReadsAreBoundedAndTerminated)
{
    CRichEditUI* edit = AddEdit();
    edit->SetText(L"first line\rsecond");
    EXPECT_EQ(Str(edit->GetTextRange(6, -1)), L"line\rsecond") << "-1 is the end of the text";
    // The range arguments are start and end, not start and count: (0, 5) gives the five letters of
    // "first".
    EXPECT_EQ(Str(edit->GetTextRange(6, 2)), L"") << "a range ending before its start";
    EXPECT_EQ(Str(edit->GetTextRange(0, 5)), L"first");
    EXPECT_EQ(Str(edit->GetLine(0, 5)), L"first");
    EXPECT_EQ(Str(edit->GetLine(1, 3)), L"sec");
    EXPECT_EQ(edit->LineIndex(1), 11);
    EXPECT_EQ(edit->LineFromChar(12), 1);

    // A face name longer than the face field is cut with its terminator kept.
    edit->SetFontFace(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 20, true, false, false);
    // The third argument, true, is expected to set bold, which CFE_BOLD in the host's format
    // shows.
    const CHARFORMAT2W& cf = edit->GetTextHost()->GetCharFormat();
    EXPECT_EQ(wcsnlen(cf.szFaceName, LF_FACESIZE), static_cast<size_t>(LF_FACESIZE - 1));
    EXPECT_NE(cf.dwEffects & CFE_BOLD, 0u);
}

TEST_F(RichEdit, WithoutServicesEveryOperationAnswersEmpty)
{
    // Never initialised: no manager, no text services.
    CRichEditUI edit;
    // Set before any manager or text services exist. The later reads show that nothing of it is
    // kept.
    edit.SetText(L"kept");
    EXPECT_EQ(edit.GetTextHost(), nullptr);
    EXPECT_EQ(Str(edit.GetText()), L"");
    EXPECT_EQ(edit.GetTextLength(), 0);
    EXPECT_EQ(Str(edit.GetTextRange(0, -1)), L"");
    EXPECT_EQ(Str(edit.GetLine(0, 10)), L"");
    EXPECT_FALSE(edit.CanUndo());
    LRESULT result = 7;
    // S_FALSE, with result still 7, shows that the message went nowhere and the out-parameter was
    // not written.
    EXPECT_EQ(edit.TxSendMessage(WM_CHAR, L'a', 0, &result), S_FALSE);
    EXPECT_EQ(result, 7);
}

TEST_F(RichEdit, AttributesFollowTheirCaseRules)
{
    // The two mixed-case names fare differently: MaxChar still sets the limit to 12, while WantTab
    // leaves wanttab at its default of true.
    CRichEditUI* edit = AddEdit({{L"WantTab", L"false"},
                                 {L"align", L"left center"},
                                 {L"MaxChar", L"12"},
                                 {L"tipvaluealign", L"right"},
                                 {L"textcolor", L" #FF102030"}});
    EXPECT_TRUE(edit->IsWantTab()) << "wanttab is compared exactly";
    // "left center" ends with ES_CENTER set and ES_RIGHT clear.
    EXPECT_EQ(edit->GetWinStyle() & (ES_CENTER | ES_RIGHT), ES_CENTER);
    EXPECT_EQ(edit->GetLimitText(), 12);
    EXPECT_EQ(edit->GetTipValueAlign(), static_cast<UINT>(DT_SINGLELINE | DT_RIGHT));
    // The leading space before # is accepted. The control keeps the full ARGB value 0xFF102030.
    EXPECT_EQ(edit->GetTextColor(), 0xFF102030u);
    // The text host gets the colour without its alpha, as a COLORREF: RGB(0x10, 0x20, 0x30), which
    // is 0x00302010.
    EXPECT_EQ(edit->GetTextHost()->GetCharFormat().crTextColor, RGB(0x10, 0x20, 0x30));
    edit->SetLimitText(0);
    // A limit of 0 becomes 0x7FFF, 32767 characters, in the text host.
    EXPECT_EQ(edit->GetTextHost()->GetMaxLength(), 0x7FFF);
}

TEST_F(RichEdit, FocusKeepControlLeavesTheFocusedState)
{
    CRichEditUI* edit = AddEdit({}, RECT{10, 10, 200, 60});
    auto* keeper = m_host->Add(new ZvUI::CEditUI, RECT{10, 70, 200, 100});
    auto* other = m_host->Add(new ZvUI::CEditUI, RECT{10, 110, 200, 140});
    edit->AddFocusKeepControl(keeper);
    Focus(edit);
    // Focus moving to a registered keeper leaves the edit in its focused state.
    m_host->pm.SetFocus(keeper);
    EXPECT_TRUE(edit->IsFocused());
    // Focus goes back to the edit first, so that the move to the unregistered control starts from
    // the focused state.
    m_host->pm.SetFocus(edit);
    m_host->pm.SetFocus(other);
    EXPECT_FALSE(edit->IsFocused());
}

TEST_F(RichEdit, FontFollowsTheWindowsDpi)
{
    m_host->pm.AddFont(0, L"Tahoma", 12, false, false, false);
    CRichEditUI* edit = AddEdit({{L"font", L"0"}});
    const LONG before = edit->GetTextHost()->GetCharFormat().yHeight;
    // 192 dpi is twice the 96 dpi of an unscaled window, and yHeight, in twips, is expected to
    // double with it.
    m_host->pm.ApplyDpi(192);
    HostWindow::Pump();
    const LONG after = edit->GetTextHost()->GetCharFormat().yHeight;
    EXPECT_EQ(after, before * 2) << "the rebuilt font reaches the text host";
}

TEST_F(RichEdit, ContextMenuCommandsActOnlyWhileFocused)
{
    CRichEditUI* edit = AddEdit();
    edit->SetText(L"menu text");
    // The menu's answers come back to the window as WM_COMMAND: 106 selects all, 105 clears.
    ::SendMessageW(m_host->Get(), WM_COMMAND, 106, 0);
    // Before Focus, the select-all command leaves the selection empty.
    EXPECT_EQ(Str(edit->GetSelText()), L"") << "not focused: ignored";
    Focus(edit);
    ::SendMessageW(m_host->Get(), WM_COMMAND, 106, 0);
    EXPECT_EQ(Str(edit->GetSelText()), L"menu text");
    ::SendMessageW(m_host->Get(), WM_COMMAND, 105, 0);
    EXPECT_EQ(Str(edit->GetText()), L"");
    ::SendMessageW(m_host->Get(), WM_COMMAND, 101, 0);
    // Command 101 restores the cleared text as a single undo step.
    EXPECT_EQ(Str(edit->GetText()), L"menu text") << "undo";
}

namespace {

// Pumps until the window has neither messages nor anything left to paint for five rounds in a
// row; false when it is still busy after `rounds` rounds of the queue (counted, not timed: a
// window that lays itself out from every paint is busy in every round, however fast).
bool SettlesWithin(HWND hwnd, int rounds)
{
    // Counts consecutive quiet rounds. Any message or pending paint sets it back to zero.
    int idleRounds = 0;
    for (int round = 0; round < rounds; ++round) {
        bool busy = false;
        MSG msg;
        // A round takes what is queued, up to a bound: a paint that asks for another paint
        // would otherwise keep one round going for ever.
        for (int taken = 0; taken < 64 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++taken) {
            busy = true;
            // A message that the manager's PreTranslate takes is neither translated nor dispatched
            // again.
            if (ZvUI::CPaintManagerUI::PreTranslate(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        RECT dirty = {};
        // GetUpdateRect with FALSE only asks whether an update region is pending, without erasing.
        // A region waiting to be painted counts as busy even when the queue is empty.
        if (busy || ::GetUpdateRect(hwnd, &dirty, FALSE))
            idleRounds = 0;
        else if (++idleRounds == 5)
            return true;
        ::Sleep(10);
    }
    // Every round sleeps 10 ms, so a window that is busy in all 300 rounds spends at least three
    // seconds here before false comes back.
    return false;
}

} // namespace

TEST_F(RichEdit, SizeToTextSettlesAtDoubleDpi)
{
    // Odd text widths at 200 % used to come back one pixel apart after a trip through 96 dpi,
    // and every paint asked for another layout: the window never went idle.
    const Watchdog watchdog("a size-to-text rich edit at 200 %");
    // The DPI is doubled before any edit exists, so each field is created and sized at 200 %.
    m_host->pm.ApplyDpi(192);
    m_host->Settle();
    for (LPCWSTR text : {L"a", L"abc", L"Velmora"}) {
        // Each field starts 50 pixels wide; autotextsizeenable is expected to bring its width to
        // that of the text.
        CRichEditUI* edit = AddEdit({{L"autotextsizeenable", L"true"}, {L"multiline", L"false"}},
                                    RECT{10, 10, 60, 40});
        edit->SetText(text);
        ::InvalidateRect(m_host->Get(), nullptr, FALSE);
        // InvalidateRect forces a paint, so the wait covers at least one layout triggered by
        // painting.
        EXPECT_TRUE(SettlesWithin(m_host->Get(), 300)) << "still laying out \"" << Str(text) << "\"";
        // 100000 is offered as an available width far beyond the text, so that TXTNS_FITTOCONTENT
        // reports the text's own width in width.
        LONG width = 100000;
        LONG height = 0;
        SIZEL extent = {-1, -1};
        // DVASPECT_CONTENT has the value 1, asked for on the window's DC.
        edit->GetTextHost()->GetTextServices()->TxGetNaturalSize(1, m_host->pm.GetWindowDC(), nullptr, nullptr,
                                                                TXTNS_FITTOCONTENT, &extent, &width, &height);
        EXPECT_GE(edit->GetWidth(), width) << "the field fits " << Str(text);
        // Together with the line above, this allows the field to be the natural width or one pixel
        // more.
        EXPECT_LE(edit->GetWidth(), width + 1);
        // Each text gets a fresh field: removing and settling leaves the tree empty for the next
        // row.
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEdit, TextRangeEndingPastTheTextIsCut)
{
    CRichEditUI* edit = AddEdit();
    edit->SetText(L"short");
    // Reset right before the read, so the maximum reflects only this call.
    g_largestAllocation = 0;
    // LONG_MAX as end is cut to the five characters there are. A buffer sized from the request
    // would pass 4096 at once.
    EXPECT_EQ(Str(edit->GetTextRange(0, LONG_MAX)), L"short");
    EXPECT_LT(g_largestAllocation.load(), 4096u) << "sized from the text, not from the range asked for";
    EXPECT_EQ(Str(edit->GetTextRange(2, 1000)), L"ort");
    // A start of 9, past the end at 5, gives empty text, as does a start at the end itself.
    EXPECT_EQ(Str(edit->GetTextRange(9, 12)), L"") << "a range past the end";
    EXPECT_EQ(Str(edit->GetTextRange(5, -1)), L"");
    edit->SetText(L"first\rsecond");
    g_largestAllocation = 0;
    EXPECT_EQ(Str(edit->GetLine(0, INT_MAX)), L"first\r");
    // A buffer of INT_MAX wide characters would be about 4 GB; the cap of 256 KB shows that the
    // read follows the line.
    EXPECT_LT(g_largestAllocation.load(), 256u * 1024u);
}

TEST_F(RichEdit, MovedFieldKeepsItsTextPadding)
{
    // The four values end with a left padding of 6 between the field's left edge and the text.
    CRichEditUI* edit = AddEdit({{L"textpadding", L"6,4,8,2"}}, RECT{10, 10, 200, 60});
    const RECT before = edit->GetTextHost()->GetClientRect();
    EXPECT_EQ(before.left, edit->GetPos().left + 6);
    edit->Move(SIZE{20, 10});
    // Right after Move, before any layout, the text rectangle keeps its width and height, padding
    // still excluded.
    const RECT moved = edit->GetTextHost()->GetClientRect();
    EXPECT_EQ(moved.right - moved.left, before.right - before.left) << "the padding stays off the text";
    EXPECT_EQ(moved.bottom - moved.top, before.bottom - before.top);
    m_host->Settle();
    const RECT after = edit->GetTextHost()->GetClientRect();
    // After settling, the rectangle has moved by exactly the offset of 20 by 10.
    EXPECT_EQ(after.left, before.left + 20);
    EXPECT_EQ(after.top, before.top + 10);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST_F(RichEdit, CaretTimerRunsOnlyWhileTheEditCanBeSeen)
{
    // The caret's timer is the edit's own id 20.
    const auto caretLive = [this](const CRichEditUI* edit) {
        // Scans every timer the manager holds. A killed entry that is still listed does not count
        // as live.
        for (int i = 0; i < m_host->pm.GetTimerCount(); ++i) {
            const ZvUI::UITimerInfo* info = m_host->pm.GetTimerInfo(i);
            if (info != nullptr && info->control == edit && info->callerId == 20 && !info->killed)
                return true;
        }
        return false;
    };
    CRichEditUI* edit = AddEdit();
    EXPECT_TRUE(caretLive(edit));
    // Hiding the root alone must stop the edit's caret timer, although the edit's own visibility
    // was not changed.
    m_host->root->SetVisible(false);
    EXPECT_FALSE(caretLive(edit)) << "hidden with its container";
    m_host->root->SetVisible(true);
    EXPECT_TRUE(caretLive(edit));
    edit->SetVisible(false);
    EXPECT_FALSE(caretLive(edit));
    edit->SetVisible(true);
    // After being shown again, the edit is also focused before the timer is checked again.
    Focus(edit);
    EXPECT_TRUE(caretLive(edit));
}

// --- the text limit, however text arrives ---

namespace {

void PutOnClipboard(HWND owner, const std::wstring& text)
{
    // An ASSERT in a helper returns only from the helper. The failure is still recorded, but the
    // calling test goes on.
    ASSERT_TRUE(texttest::PutOnClipboard(owner, text));
}

// Words and line breaks, as a long document pasted from elsewhere.
std::wstring Document(size_t chars)
{
    // Each 12th word ends in \r\n and the others in a space, which gives 11 * 8 + 9 = 97
    // characters per twelve words.
    std::wstring text;
    text.reserve(chars + 16);
    for (int i = 0; text.size() < chars; ++i)
        text += (i % 12 == 11) ? L"velmora\r\n" : L"velmora ";
    // Cut to exactly chars characters, which may end in the middle of a word or between \r and \n.
    text.resize(chars);
    return text;
}

// One way text can arrive in a limited field, run by the loop below under SCOPED_TRACE with its
// how.
struct ArrivalRow {
    const char* how;
    // Gets the edit, the host and the text. It puts the text in by its own route.
    std::function<void(CRichEditUI*, HostWindow&, const std::wstring&)> put;
    // Decides which end of the result is checked: the start of the set text, or the 1990
    // characters kept before the caret.
    bool wholeText;  // the text is replaced, not added at the caret
};

} // namespace

TEST_F(RichEdit, TheLimitHoldsHoweverTextArrives)
{
    // Holds the modifiers only for the one key, so that no later row starts with Ctrl or Shift
    // still down.
    const auto chord = [](HWND hwnd, UINT vk, bool ctrl, bool shift) {
        HostWindow::SetModifiers(ctrl, shift);
        HostWindow::Key(hwnd, vk);
        HostWindow::SetModifiers(false, false);
    };
    const ArrivalRow rows[] = {
        {"Ctrl+V", [&](CRichEditUI*, HostWindow& h, const std::wstring& t) { PutOnClipboard(h.Get(), t); chord(h.Get(), 'V', true, false); }, false},
        {"Shift+Insert", [&](CRichEditUI*, HostWindow& h, const std::wstring& t) { PutOnClipboard(h.Get(), t); chord(h.Get(), VK_INSERT, false, true); }, false},
        {"the context menu's paste", [](CRichEditUI*, HostWindow& h, const std::wstring& t) { PutOnClipboard(h.Get(), t); ::SendMessageW(h.Get(), WM_COMMAND, 104, 0); }, false},
        {"Paste", [](CRichEditUI* e, HostWindow& h, const std::wstring& t) { PutOnClipboard(h.Get(), t); e->Paste(); }, false},
        {"ReplaceSel", [](CRichEditUI* e, HostWindow&, const std::wstring& t) { e->ReplaceSel(t.c_str(), true); }, false},
        {"AppendText", [](CRichEditUI* e, HostWindow&, const std::wstring& t) { e->AppendText(t.c_str(), true); }, false},
        {"SetText", [](CRichEditUI* e, HostWindow&, const std::wstring& t) { e->SetText(t.c_str()); }, true},
        {"WM_SETTEXT", [](CRichEditUI* e, HostWindow&, const std::wstring& t) { e->TxSendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()), nullptr); }, true},
        {"EM_SETTEXTEX on the selection", [](CRichEditUI* e, HostWindow&, const std::wstring& t) {
             // ST_SELECTION replaces the selection. 1200 is the UTF-16 code page, which matches
             // the wide string passed.
             SETTEXTEX how = {ST_SELECTION, 1200};
             e->TxSendMessage(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(t.c_str()), nullptr);
         }, false},
    };
    // 5000 characters against 10 free places, so that every route has to cut.
    const std::wstring big = Document(5000);
    for (const ArrivalRow& row : rows) {
        SCOPED_TRACE(row.how);
        CRichEditUI* edit = AddEdit({{L"maxchar", L"2000"}});
        Focus(edit);
        // 1990 characters in a limit of 2000 leave room for 10. SetSel(-1, -1) then puts the caret
        // at the end.
        edit->SetText(std::wstring(1990, L'a').c_str());
        edit->SetSel(-1, -1);
        row.put(edit, *m_host, big);
        HostWindow::Pump();
        // Either route ends at exactly 2000: 1990 plus the first 10 pasted characters, or the
        // first 2000 of the replacing text.
        EXPECT_EQ(edit->GetTextLength(), 2000);
        const std::wstring text = Str(edit->GetText());
        if (row.wholeText)
            EXPECT_EQ(text.substr(0, 20), std::wstring(L"velmora velmora velm")) << "the start of what was set";
        else
            EXPECT_EQ(text.substr(0, 1990), std::wstring(1990, L'a')) << "the text before the caret stays";
        // The services hold to the limit afterwards too.
        edit->SetSel(-1, -1);
        // With the field full, typing "xyz" at the end must add nothing.
        Type(L"xyz");
        EXPECT_EQ(edit->GetTextLength(), 2000) << "typing after it";
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEdit, ACutPasteKeepsPairsWhole)
{
    struct Row {
        const char* what;
        LPCWSTR inserted;
        // The field has 10 places and "abcdefg" takes 7, so 3 remain for the pasted text.
        LPCWSTR kept;  // after "abcdefg" in a field of 10
    };
    const Row rows[] = {
        {"a line break counts as one", L"x\r\nyz", L"x\ry"},
        {"a surrogate pair is not split", L"xy\U0001F600z", L"xy"},
        {"exactly the room", L"xyz", L"xyz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CRichEditUI* edit = AddEdit({{L"maxchar", L"10"}});
        Focus(edit);
        edit->SetText(L"abcdefg");
        edit->SetSel(-1, -1);
        PutOnClipboard(m_host->Get(), row.inserted);
        Chord('V', true);
        EXPECT_EQ(Str(edit->GetText()), std::wstring(L"abcdefg") + row.kept);
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEdit, TheSkinsFirstTextIsHeldToTheLimit)
{
    struct Row {
        const char* what;
        std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
        std::wstring kept;
    };
    // 33000 characters, more than the 0x7FFF that a limit of 0 gave above.
    const std::wstring licence(33000, L'l');
    // With a limit of 5, "abc\r\ndefg" keeps abc, one break and d. With a limit of 4, "abc" plus a
    // two-unit pair would need 5, so the pair is dropped.
    const Row rows[] = {
        {"the limit before the text", {{L"maxchar", L"5"}, {L"text", L"abcdefgh"}}, L"abcde"},
        {"the text before the limit", {{L"text", L"abcdefgh"}, {L"maxchar", L"5"}}, L"abcde"},
        {"a line break counts as one", {{L"maxchar", L"5"}, {L"text", L"abc\r\ndefg"}}, L"abc\rd"},
        {"a surrogate pair is not split", {{L"maxchar", L"4"}, {L"text", L"abc\U0001F600z"}}, L"abc"},
        {"no limit given: taken whole", {{L"text", licence.c_str()}}, licence},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // As the builder makes it: the attributes first, then a place in the tree.
        auto* edit = new CRichEditUI;
        // The attributes are set in the row's order, which is what the first two rows compare.
        for (const auto& attribute : row.attributes)
            edit->SetAttribute(attribute.first, attribute.second);
        m_host->Add(edit, RECT{10, 10, 300, 120});
        EXPECT_EQ(Str(edit->GetText()), row.kept);
        // The rows with limits of 4 and 5 go on to this check: typing into a full field leaves the
        // length at the limit and the kept text in front.
        if (edit->GetLimitText() < 10) {
            Focus(edit);
            edit->SetSel(-1, -1);
            Type(L"xyz");
            EXPECT_EQ(edit->GetTextLength(), edit->GetLimitText()) << "typing fills the field and no more";
            EXPECT_EQ(Str(edit->GetTextRange(0, static_cast<long>(row.kept.size()))), row.kept);
        }
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

namespace {

// Quiet figures, alone on an idle machine: the guards catch a hang at ten times these; what the
// steps cost is bench/RichEditTinyBench.sh's to report.
constexpr ULONGLONG kQuietPasteMs = 100;
// Each HangGuard below takes one of these budgets, in milliseconds, for a single step.
constexpr ULONGLONG kQuietStepMs = 100;
constexpr ULONGLONG kQuietStartMs = 150;

} // namespace

TEST_F(RichEdit, AMegabytePasteIsCutAtOnceAndTheFieldStaysQuick)
{
    const Watchdog watchdog("a megabyte pasted into a limited rich edit");
    CRichEditUI* edit = AddEdit({{L"maxchar", L"2000"}}, RECT{10, 10, 400, 280});
    Focus(edit);
    // 1 << 20 is 1048576 characters, against a limit of 2000.
    PutOnClipboard(m_host->Get(), Document(1 << 20));
    {
        // Each guard lives in its own block, so that it times only the step inside.
        const timing::HangGuard guard(kQuietPasteMs);
        Chord('V', true);
        EXPECT_FALSE(guard.Hung("the paste")) << "the paste";
    }
    EXPECT_EQ(edit->GetTextLength(), 2000);
    {
        const timing::HangGuard guard(kQuietStepMs);
        ::InvalidateRect(m_host->Get(), nullptr, FALSE);
        ::UpdateWindow(m_host->Get());
        EXPECT_FALSE(guard.Hung("a paint")) << "a paint";
    }
    {
        const timing::HangGuard guard(kQuietStepMs);
        m_host->Click(50, 50);
        EXPECT_FALSE(guard.Hung("a click")) << "a click";
    }
    {
        const timing::HangGuard guard(kQuietStepMs);
        ::SendMessageW(m_host->Get(), WM_DPICHANGED, MAKEWPARAM(192, 192), 0);
        m_host->Settle();
        EXPECT_FALSE(guard.Hung("a DPI change")) << "a DPI change";
    }
    // None of the steps above may take the focus away from the field.
    EXPECT_TRUE(edit->IsFocused());
    ::SendMessageW(m_host->Get(), WM_DPICHANGED, MAKEWPARAM(96, 96), 0);
}

// --- what a skin sets before the field has a size ---

TEST_F(RichEdit, ALongTextGivenBeforeLayoutIsReadyWithinASecond)
{
    const Watchdog watchdog("a rich edit holding 6 KB of words at start-up");
    // One paragraph of words.
    std::wstring words;
    // Eight-character words until at least 6144 characters: exactly 768 words, with no line
    // breaks.
    while (words.size() < 6 * 1024)
        words += L"velmora ";
    for (LPCWSTR scroll : {L"false", L"true"}) {
        SCOPED_TRACE(Str(scroll));
        // One guard per row, around the creation of the field and its first layout.
        const timing::HangGuard guard(kQuietStartMs);
        // As the builder makes it: attributes first, the text among them, then a place in a
        // layout that sizes it.
        CRichEditUI* edit = FillWindow({{L"multiline", L"true"}, {L"autohscroll", scroll}, {L"text", words.c_str()}});
        EXPECT_FALSE(guard.Hung("6 KB at start-up"));
        // The whole text is kept, since no limit is given.
        EXPECT_EQ(edit->GetTextLength(), static_cast<int>(words.size()));
        EXPECT_EQ(Str(edit->GetTextRange(0, 15)), L"velmora velmora");
        // Only the row without autohscroll is expected to wrap into more than ten lines once laid
        // out.
        if (wcscmp(scroll, L"false") == 0)
            EXPECT_GT(edit->GetLineCount(), 10) << "wrapped to the field once it has a size";
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEdit, PaddingsBeyondTheFieldLeaveAnEmptyTextRectangle)
{
    // INT_MIN and INT_MAX values, a right padding of 100000, and small negatives: each row has to
    // end in an ordered text rectangle.
    for (LPCWSTR padding : {L"-2147483648", L"-2147483648,-2147483648,-2147483648,-2147483648",
                            L"2147483647,2147483647,2147483647,2147483647", L"0,0,100000,0", L"-5,-5,-5,-5"}) {
        SCOPED_TRACE(Str(padding));
        // The style value x is among the attributes of every row.
        CRichEditUI* edit = AddEdit({{L"text", L"a-b"}, {L"textpadding", padding}, {L"vscrollbarstyle", L"x"}},
                                    RECT{10, 10, 200, 60});
        // At 200 % the paddings are scaled. INT_MAX doubled would not fit in an int, yet the
        // rectangle must stay ordered.
        m_host->pm.ApplyDpi(192);
        m_host->Settle();
        const RECT text = edit->GetTextHost()->GetClientRect();
        EXPECT_GE(text.right, text.left);
        EXPECT_GE(text.bottom, text.top);
        const RECT pad = edit->GetTextPadding();
        EXPECT_GE(pad.left, 0);
        // The padding is held to 2 * 0xFFFF, 131070, at most, so the 100000 row passes while the
        // INT_MAX row must come out below.
        EXPECT_LE(pad.right, 2 * 0xFFFF);
        m_host->pm.SetFocus(edit);
        Type(L"x");
        m_host->pm.ApplyDpi(96);
        m_host->Settle();
        // "a-b" plus the typed x gives 4, which shows the field still takes input after the
        // extreme paddings.
        EXPECT_EQ(edit->GetTextLength(), 4);
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

// --- sizes too small for the text ---

namespace {

// Six paragraphs of a kilobyte of words each.
std::wstring SixKilobytes()
{
    // Each paragraph is 128 eight-character words, exactly 1024 characters. Five \r separators
    // make 6 * 1024 + 5 = 6149 characters and six paragraphs.
    std::wstring text;
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        std::wstring words;
        while (words.size() < 1024)
            words += L"velmora ";
        text += words + (paragraph < 5 ? L"\r" : L"");
    }
    return text;
}

} // namespace

TEST_F(RichEdit, AWindowTooSmallToWrapInLaysEachParagraphOutOnce)
{
    // The text services wrap a paragraph to a width at a cost of its lines times its length: at
    // one pixel, a line for each character, seconds and hundreds of megabytes for 6 KB.
    const Watchdog watchdog("a 6 KB rich edit in a window of 1 x 1, 0 x 0 and 37 x 23");
    const std::wstring text = SixKilobytes();
    for (LPCWSTR scroll : {L"false", L"true"}) {
        SCOPED_TRACE(std::wstring(L"vscrollbar ") + scroll);
        ::SetWindowPos(m_host->Get(), nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
        // FillWindow sizes the field with the window, so that resizing the window resizes the
        // field.
        CRichEditUI* edit = FillWindow({{L"multiline", L"true"}, {L"vscrollbar", scroll}, {L"text", text.c_str()}});
        const int wrapped = edit->GetLineCount();
        // At 420 pixels, six paragraphs of 1024 characters wrap into more than 60 lines.
        EXPECT_GT(wrapped, 60) << "wrapped at 420 pixels";
        // The 0 x 0 size gives the field no area at all, beside the single pixel and the small
        // window.
        for (const SIZE size : {SIZE{1, 1}, SIZE{0, 0}, SIZE{37, 23}}) {
            ::SetWindowPos(m_host->Get(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            m_host->Settle();
            // Too small to wrap: a line per paragraph, and no character lost.
            EXPECT_EQ(edit->GetLineCount(), 6) << size.cx << " x " << size.cy << ": a line for each paragraph";
            EXPECT_EQ(edit->GetTextLength(), static_cast<int>(text.size()));
        }
        ::SetWindowPos(m_host->Get(), nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
        m_host->Settle();
        // Back at 420 pixels, the same count as before, so the hold on wrapping ends with the
        // room.
        EXPECT_EQ(edit->GetLineCount(), wrapped) << "wrapped again at 420 pixels";
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

// What wrapping costs holds it off, not the width alone: a narrow field with a short text wraps.
TEST_F(RichEdit, ANarrowFieldWrapsAShortTextAndHoldsOffALongOne)
{
    const Watchdog watchdog("long and short texts given to a narrow rich edit");
    const std::wstring words = L"velmora velmora velmora velmora";
    // The field is 60 pixels wide, from 10 to 70.
    CRichEditUI* edit = AddEdit({{L"text", words.c_str()}}, RECT{10, 10, 70, 110});
    const int wrapped = edit->GetLineCount();
    EXPECT_GT(wrapped, 1) << "four words in a field of 60 pixels";
    // The lines the services had laid out as the text went in: held off before, not after.
    struct LinesOnChange : ZvUI::INotifyUI {
        // Set after construction, so that only the edit under test is looked at.
        CRichEditUI* edit = nullptr;
        // The largest line count seen at any textchanged, which catches a wrap that happens for a
        // moment and is later undone.
        int most = 0;
        void Notify(ZvUI::UINotifyMessage& msg) override
        {
            if (msg.sender == edit && msg.type == L"textchanged")
                most = std::max(most, edit->GetLineCount());
        }
    } seen;
    seen.edit = edit;
    // The listener is a local object; removing it at the end keeps the manager from calling it
    // after the test returns.
    m_host->pm.AddNotifyListener(&seen);
    edit->SetText(SixKilobytes().c_str());
    m_host->Settle();
    EXPECT_EQ(edit->GetLineCount(), 6) << "6 KB given to it: a line a paragraph";
    // A maximum of 6 means the long text was never wrapped to 60 pixels, not even for a moment.
    EXPECT_EQ(seen.most, 6) << "6 KB wrapped to 60 pixels as it went in";
    edit->SetText(words.c_str());
    m_host->Settle();
    EXPECT_EQ(edit->GetLineCount(), wrapped) << "the four words again";
    // Reset after the four words were set back, so that only the replacement below is counted.
    seen.most = 0;
    edit->SetSelAll();
    edit->ReplaceSel(SixKilobytes().c_str(), false);
    m_host->Settle();
    EXPECT_EQ(edit->GetLineCount(), 6) << "6 KB put in place of the selection";
    EXPECT_EQ(seen.most, 6) << "6 KB wrapped to 60 pixels as it went in";
    edit->SetText(words.c_str());
    m_host->Settle();
    seen.most = 0;
    edit->SetSelAll();
    PutOnClipboard(m_host->Get(), SixKilobytes());
    // Paste over the full selection, the third route checked for the same hold on wrapping.
    edit->Paste();
    m_host->Settle();
    EXPECT_EQ(edit->GetLineCount(), 6) << "6 KB pasted in place of the selection";
    EXPECT_EQ(seen.most, 6) << "6 KB pasted wrapped to 60 pixels as it went in";
    m_host->pm.RemoveNotifyListener(&seen);
}

TEST_F(RichEdit, PaddingsAndInsetsThatLeaveNoRoomDoNotWrapTheText)
{
    const Watchdog watchdog("a 6 KB rich edit with no room left by its paddings");
    const std::wstring text = SixKilobytes();
    // In a 300-pixel field: a right padding of 296 leaves 4 pixels, an inset of 296 leaves 4, and
    // 150 plus 150 leaves none.
    for (const auto& room : std::vector<std::pair<LPCWSTR, LPCWSTR>>{{L"textpadding", L"0,0,296,0"},
                                                                      {L"inset", L"296,0,0,0"},
                                                                      {L"textpadding", L"150,0,150,0"}}) {
        SCOPED_TRACE(std::wstring(room.first) + L" " + room.second);
        CRichEditUI* edit = AddEdit({room, {L"text", text.c_str()}}, RECT{10, 10, 310, 110});
        EXPECT_EQ(edit->GetLineCount(), 6);
        // Asking for word wrap explicitly must still not wrap into a field with no room.
        edit->SetWordWrap(true);
        m_host->Settle();
        EXPECT_EQ(edit->GetLineCount(), 6) << "asked to wrap";
        m_host->pm.ApplyDpi(192);
        m_host->Settle();
        EXPECT_EQ(edit->GetLineCount(), 6) << "at 200 %";
        // Back to 96 dpi before the next row, so each row starts unscaled.
        m_host->pm.ApplyDpi(96);
        m_host->Settle();
        m_host->root->Remove(edit);
        m_host->Settle();
    }
    // A font too large for the field: twenty of its characters are wider than 300 pixels.
    CRichEditUI* edit = AddEdit({{L"text", text.c_str()}}, RECT{10, 10, 310, 110});
    // The same text in the same field with no padding does wrap. This guards the check below from
    // passing for the wrong reason.
    ASSERT_GT(edit->GetLineCount(), 6);
    edit->SetFontFace(L"Tahoma", 40, false, false, false);
    m_host->Settle();
    // At 40, twenty characters no longer fit in 300 pixels, so the text is held off wrapping
    // again.
    EXPECT_EQ(edit->GetLineCount(), 6);
}

TEST_F(RichEdit, WordWrapSetByTheProgramTakesEffectAtOnce)
{
    CRichEditUI* edit = AddEdit({{L"text", SixKilobytes().c_str()}}, RECT{10, 10, 310, 110});
    const int wrapped = edit->GetLineCount();
    ASSERT_GT(wrapped, 6);
    // Turning wrap off must bring the text to a line per paragraph at once.
    edit->SetWordWrap(false);
    m_host->Settle();
    EXPECT_EQ(edit->GetLineCount(), 6) << "a line a paragraph, without waiting for a resize";
    edit->SetWordWrap(true);
    m_host->Settle();
    EXPECT_EQ(edit->GetLineCount(), wrapped);
}

TEST_F(RichEdit, ANegativeInsetLaysNoTextOutPastTheField)
{
    const std::wstring text = SixKilobytes();
    CRichEditUI* plain = AddEdit({{L"text", text.c_str()}}, RECT{10, 10, 310, 110});
    // An inset of -5000 on every side would make a text rectangle far larger than the field.
    CRichEditUI* edit = AddEdit({{L"inset", L"-5000,-5000,-5000,-5000"}, {L"text", text.c_str()}}, RECT{10, 120, 310, 220});
    const RECT client = edit->GetTextHost()->GetClientRect();
    const RECT field = edit->GetPos();
    // The text rectangle must end inside the field, with the negative inset not applied past its
    // edges.
    EXPECT_TRUE(client.left >= field.left && client.right <= field.right && client.top >= field.top &&
                client.bottom <= field.bottom)
        << client.left << "," << client.top << "," << client.right << "," << client.bottom;
    // Same width as the plain field, so the same wrapping.
    EXPECT_EQ(edit->GetLineCount(), plain->GetLineCount()) << "wrapped to the field";
}

TEST_F(RichEdit, TextIsDrawnOnlyInItsRectangle)
{
    // Lines wider than the field: a field too narrow to wrap, and one that scrolls sideways.
    struct Row {
        const char* what;
        std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
        RECT rc;
    };
    const Row rows[] = {
        {"too narrow to wrap", {{L"textpadding", L"2,2,20,2"}}, RECT{40, 40, 100, 80}},
        {"scrolling sideways", {{L"multiline", L"false"}, {L"autohscroll", L"true"}, {L"textpadding", L"2,2,40,2"}},
         RECT{40, 40, 300, 70}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto* edit = new CRichEditUI;
        for (const auto& attribute : row.attributes)
            edit->SetAttribute(attribute.first, attribute.second);
        m_host->Add(edit, row.rc);
        // Printed before any text, as the baseline for each pixel the text changes.
        const std::vector<COLORREF> empty = m_host->Print();
        edit->SetText(SixKilobytes().c_str());
        m_host->Settle();
        const std::vector<COLORREF> full = m_host->Print();
        // Every pixel the text changed.
        const RECT inside = edit->GetTextHost()->GetClientRect();
        int drawn = 0;
        int outside = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            if (full[i] == empty[i])
                continue;
            const POINT pt = {static_cast<LONG>(i % m_host->PrintWidth()), static_cast<LONG>(i / m_host->PrintWidth())};
            // The conditional picks drawn or outside as an lvalue, and ++ counts the pixel in the
            // chosen one.
            ++(::PtInRect(&inside, pt) ? drawn : outside);
        }
        EXPECT_GT(drawn, 0) << "the text shows";
        // No changed pixel may fall outside the text rectangle, not even in the right padding.
        EXPECT_EQ(outside, 0) << "nothing beside it";
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEdit, TheTextStaysInViewThroughADpiChangeOrAWiderField)
{
    // Forty lines that wrap in the narrow field, as the text input sample has them; the caret is
    // at the end, where the text left it.
    std::wstring text;
    // Forty lines, each ending in \r, that wrap in the 140-pixel field.
    for (int i = 1; i <= 40; ++i)
        text += L"第 " + std::to_wstring(i) + L" 行：Velmora PDF 编辑器 line\r";
    struct Row {
        const char* what;
        LPCWSTR rich;
        bool atEnd;
        std::function<void(CRichEditUI*)> start;
        std::function<void(CRichEditUI*)> change;
    };
    // The DPI rows scroll to the top first and then go to 192 dpi; the wider rows scroll to the
    // end first and then widen the field.
    const auto toDoubleDpi = [&](CRichEditUI*) { m_host->pm.ApplyDpi(192); };
    const auto toTop = [](CRichEditUI* edit) { edit->HomeUp(); };
    const auto wider = [](CRichEditUI* edit) { edit->SetAttribute(L"pos", L"10,10,400,120"); };
    const Row rows[] = {
        {"plain text, DPI change from 120 to 192 dpi", L"false", false, toTop, toDoubleDpi},
        {"rich text, DPI change from 120 to 192 dpi", L"true", false, toTop, toDoubleDpi},
        {"field widened while scrolled to the end", L"false", true, [](CRichEditUI* edit) { edit->EndDown(); }, wider},
        {"field widened with the caret at the end scrolled into view", L"false", true,
         [](CRichEditUI* edit) {
             edit->SetSel(-1, -1);
             edit->ScrollCaret();
         },
         wider},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The DPI rows start at 120 dpi, so the change to 192 is not a plain doubling. The wider
        // rows start at 96.
        m_host->pm.ApplyDpi(row.atEnd ? 96 : 120);
        m_host->pm.SetDefaultFont(L"微软雅黑", 14, false, false, false);
        // A white background, so that the red-channel count below picks out the text.
        auto* edit = AddEdit({{L"vscrollbar", L"true"}, {L"autovscroll", L"true"}, {L"bkcolor", L"#FFFFFFFF"},
                              {L"textpadding", L"4,4,4,4"}, {L"rich", row.rich}},
                             RECT{10, 10, 150, 120});
        edit->SetText(text.c_str());
        row.start(edit);
        m_host->Settle();
        if (row.atEnd) {
            // The bar that the text brought narrows the field and wraps it taller: still at the end.
            ASSERT_GT(edit->GetScrollRange().cy, 0);
            ASSERT_EQ(edit->GetScrollPos().cy, edit->GetScrollRange().cy) << "starts at the end";
            const RECT narrow = edit->GetTextHost()->GetClientRect();
            ASSERT_TRUE(::PtInRect(&narrow, edit->GetCharPos(edit->GetTextLength()))) << "the end in view";
        }
        row.change(edit);
        m_host->Settle();
        const std::vector<COLORREF> pixels = m_host->Print();
        const RECT inside = edit->GetTextHost()->GetClientRect();
        int dark = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const POINT pt = {static_cast<LONG>(i % m_host->PrintWidth()), static_cast<LONG>(i / m_host->PrintWidth())};
            // A red value under 128 on the white background counts as a text pixel, inside the
            // text rectangle only.
            if (::PtInRect(&inside, pt) && GetRValue(pixels[i]) < 128)
                ++dark;
        }
        // More than 500 dark pixels, so the view is not blank after the change.
        EXPECT_GT(dark, 500) << "the text is drawn";
        LRESULT first = 0;
        edit->TxSendMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &first);
        if (row.atEnd)
            EXPECT_TRUE(::PtInRect(&inside, edit->GetCharPos(edit->GetTextLength()))) << "the end in view";
        else
            EXPECT_EQ(first, 0) << "the view stays on the first line";
        // The bar ends where the text does.
        edit->SetScrollPos(SIZE{0, edit->GetScrollRange().cy});
        m_host->Settle();
        EXPECT_TRUE(::PtInRect(&inside, edit->GetCharPos(edit->GetTextLength()))) << "the bar's end shows the text's";
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEdit, ScrolledRightBeforeALayoutTheLinesEndsShowPastTheBarTheTextBrought)
{
    // Lines that do not wrap; the text brings a vertical bar, which takes its width from the view
    // only at the next layout.
    std::wstring text;
    // Forty long lines with no wrapping, so there is a horizontal range to scroll.
    for (int i = 0; i < 40; ++i)
        text += L"Velmora PDF 编辑器 line line line line line\r";
    auto* edit = AddEdit({{L"vscrollbar", L"true"}, {L"hscrollbar", L"true"}, {L"autohscroll", L"true"},
                          {L"wordwrap", L"false"}, {L"textpadding", L"4,4,4,4"}},
                         RECT{10, 10, 150, 120});
    edit->SetText(text.c_str());
    // EndRight comes before the first settle, while the vertical bar has not yet taken its width
    // from the view.
    edit->EndRight();
    m_host->Settle();
    ASSERT_GT(edit->GetScrollRange().cx, 0);
    EXPECT_EQ(edit->GetScrollPos().cx, edit->GetScrollRange().cx);
    const RECT inside = edit->GetTextHost()->GetClientRect();
    const POINT end = edit->GetCharPos(edit->LineIndex(1) - 1);
    // That end must lie horizontally within the text rectangle after the layout that made room for
    // the bar.
    EXPECT_TRUE(end.x >= inside.left && end.x <= inside.right) << end.x << " in " << inside.left << ".." << inside.right;
}

TEST_F(RichEdit, ASingleLineScrolledToItsEndShowsItThroughALowerDpiOrASmallerFont)
{
    const struct {
        const char* what;
        int dpi;
        LPCWSTR rich;
        std::function<void(CRichEditUI*)> change;
    } rows[] = {
        {"a lower DPI", 192, L"true", [&](CRichEditUI*) { m_host->pm.ApplyDpi(96); }},
        // The field keeps its size: no layout comes to look at the view again. (Wine's services
        // keep the size of rich text they hold through a new default font.)
        {"a smaller font", 96, L"false",
         [&](CRichEditUI* edit) {
             // A new font at id 7, smaller than the default, is applied while the field keeps its
             // size.
             m_host->pm.AddFont(7, L"微软雅黑", 8, false, false, false);
             edit->SetFont(7);
         }},
    };
    std::wstring text;
    // Eight copies of a 17-character phrase, 136 characters: longer than the 140-pixel single-line
    // field can show.
    for (int i = 1; i <= 8; ++i)
        text += L"Velmora PDF line ";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The DPI is set before the field is created, so the lower-DPI row really goes down from
        // 192 to 96.
        m_host->pm.ApplyDpi(row.dpi);
        auto* edit = AddEdit({{L"multiline", L"false"}, {L"autohscroll", L"true"}, {L"bkcolor", L"#FFFFFFFF"},
                              {L"rich", row.rich}},
                             RECT{10, 10, 150, 40});
        edit->SetText(text.c_str());
        edit->EndRight();
        m_host->Settle();
        row.change(edit);
        m_host->Settle();
        const RECT inside = edit->GetTextHost()->GetClientRect();
        const POINT end = edit->GetCharPos(edit->GetTextLength());
        // Within 2 pixels of the right edge, so the end of the text fills the field up to its
        // right side.
        EXPECT_GE(end.x, inside.right - 2) << "the end at the right edge, nothing blank beside it";
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}
