// Typing into an open field as the keyboard and an input method deliver it: the edit keeps its
// native window (caret, undo) through a resize and a DPI change, the date-time and IP fields keep
// theirs through a resize, a surrogate pair at the length limit goes in whole or not at all,
// password mode reaches an open field, and the framework-drawn IP field takes digits however they
// are typed.
#include "datetime/DateTimeUI.h"
#include "edit/EditUI.h"
#include "edit/IPAddressExUI.h"
#include "ipaddress/IPAddressUI.h"
#include "richedit/RichEditUI.h"

#include <gtest/gtest.h>
#include <imm.h>

#include <functional>
#include <string>
#include <utility>

#include "TextInputTestSupport.h"

using texttest::HostWindow;
using namespace ZvUI;

namespace {

// Copies the characters out so gtest can compare and print them as a std::wstring.
std::wstring Str(const CUIString& s)
{
    return s.GetData();
}

// The units posted one message each, as WM_CHAR or as an input method's WM_IME_CHAR.
void Post(HWND target, UINT msg, const std::wstring& units)
{
    // lParam 1 is a repeat count of one, as for a single key press. Each unit is posted rather
    // than sent, so it goes through the message queue like real input, and the pump lets the
    // target handle it before the caller reads the text.
    for (wchar_t unit : units)
        ::PostMessageW(target, msg, unit, 1);
    HostWindow::Pump(1);
}

// Focusing the control is what opens its native window. The pump lets that happen before the
// handle is read; a null return means no window opened.
HWND OpenEdit(HostWindow& host, CEditUI* edit)
{
    host.pm.SetFocus(edit);
    HostWindow::Pump();
    return edit->GetNativeWindow();
}

// "x" typed at position 2 of "abcdef", the change, then "y": the field's caret, its undo and its
// window are those it had.
void TypeAcross(HostWindow& host, const std::function<void()>& change)
{
    // Trace: with the caret at 2 in "abcdef", "x" gives "abxcdef" and leaves the caret at 3, so
    // "y" typed after the change gives "abxycdef" only if the caret survived. One EM_UNDO then
    // returns to "abcdef" only if both typings are still one undo step in the same window.
    CEditUI* edit = host.Add(new CEditUI, RECT{10, 10, 260, 40}, {{L"text", L"abcdef"}});
    const HWND before = OpenEdit(host, edit);
    ASSERT_NE(before, nullptr);
    edit->SetSel(2, 2);
    Post(before, WM_CHAR, L"x");
    // The change runs between the two keystrokes, and Settle lets the layout it causes finish
    // before the window is compared.
    change();
    host.Settle();
    EXPECT_EQ(edit->GetNativeWindow(), before) << "the open field was replaced";
    ASSERT_NE(edit->GetNativeWindow(), nullptr);
    Post(edit->GetNativeWindow(), WM_CHAR, L"y");
    EXPECT_EQ(Str(edit->GetText()), L"abxycdef");
    ::SendMessageW(edit->GetNativeWindow(), EM_UNDO, 0, 0);
    HostWindow::Pump();
    EXPECT_EQ(Str(edit->GetText()), L"abcdef") << "undo lost the typing before the change";
}

void ChangeDpi(HWND hwnd, int dpi)
{
    // The suggested rectangle is the window's current one, so only the DPI changes and not the
    // size. The same DPI goes in both halves of wParam, for x and for y.
    RECT suggested = {};
    ::GetWindowRect(hwnd, &suggested);
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// "abcd" in a field of 5 units: a pair is refused whole; with room for it, it goes in whole; a
// high half followed by anything but its low half is dropped.
void PairAtTheLimit(CControlUI* field, HWND target, UINT msg, const std::wstring& pair,
                    const std::function<void(int)>& setLimit)
{
    // Trace with a limit of 5 and "abcd": the pair needs 2 units but only 1 is free, so neither
    // half may go in. The high half then meets "z" instead of its low half and is dropped, while
    // "z" fills the fifth unit. Raising the limit to 7 leaves exactly 2 free units, so the pair
    // fits.
    Post(target, msg, pair);
    EXPECT_EQ(Str(field->GetText()), L"abcd") << "half a pair was kept";
    Post(target, msg, std::wstring(1, pair[0]) + L"z");
    EXPECT_EQ(Str(field->GetText()), L"abcdz") << "a lone high half went in";
    setLimit(7);
    Post(target, msg, pair);
    EXPECT_EQ(Str(field->GetText()), L"abcdz" + pair);
}

void EditPair(HostWindow& host, UINT msg, const std::wstring& pair)
{
    // maxchar 5 against the 4-unit text leaves room for one unit.
    CEditUI* edit = host.Add(new CEditUI, RECT{10, 10, 260, 40}, {{L"text", L"abcd"}, {L"maxchar", L"5"}});
    const HWND hwnd = OpenEdit(host, edit);
    ASSERT_NE(hwnd, nullptr);
    PairAtTheLimit(edit, hwnd, msg, pair, [edit](int n) { edit->SetMaxChar(n); });
}

void RichEditPair(HostWindow& host, UINT msg, const std::wstring& pair)
{
    // The text is set after the control is added. SetSel(4, 4) below puts the caret after the last
    // unit, so typing appends.
    auto* edit = host.Add(new CRichEditUI, RECT{10, 10, 260, 40}, {{L"maxchar", L"5"}});
    edit->SetText(L"abcd");
    host.pm.SetFocus(edit);
    HostWindow::Pump();
    edit->SetSel(4, 4);
    // The characters are posted to the host window, not to a native window of the field. The limit
    // is raised through SetLimitText for this control.
    PairAtTheLimit(edit, host.Get(), msg, pair, [edit](int n) { edit->SetLimitText(n); });
}

// The window's input context as ImmGetContext answers it (null while it is taken away).
HIMC ContextOf(HWND hwnd)
{
    // The context is released at once; only its value is kept, to compare with a later answer.
    const HIMC context = ::ImmGetContext(hwnd);
    ::ImmReleaseContext(hwnd, context);
    return context;
}

// Counts the times one window is hidden or destroyed while it lives.
class HideWatch {
public:
    // The watched window and the count live in function statics because the static hook procedure
    // gets no pointer to the object, so only one watch can run at a time. The count is reset here
    // and can still be read after the watch is gone.
    explicit HideWatch(HWND watched)
    {
        Watched() = watched;
        Count() = 0;
        // The hook covers only this thread. WH_CALLWNDPROC sees messages sent to the thread's
        // windows, which include a field's position changes and its destruction.
        m_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &Proc, nullptr, ::GetCurrentThreadId());
    }
    HideWatch(const HideWatch&) = delete;
    HideWatch& operator=(const HideWatch&) = delete;
    ~HideWatch()
    {
        if (m_hook != nullptr)
            ::UnhookWindowsHookEx(m_hook);
        Watched() = nullptr;
    }
    bool Hooked() const { return m_hook != nullptr; }
    static int& Count()
    {
        static int count = 0;
        return count;
    }

private:
    static HWND& Watched()
    {
        static HWND watched = nullptr;
        return watched;
    }
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Hook codes other than HC_ACTION, and calls to any other window, pass through uncounted.
        if (code == HC_ACTION && call->hwnd == Watched()) {
            // A hide arrives as a WM_WINDOWPOSCHANGING whose flags carry SWP_HIDEWINDOW. A move or
            // resize without that flag is not counted.
            const bool hidden = call->message == WM_WINDOWPOSCHANGING &&
                                (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_HIDEWINDOW) != 0;
            if (hidden || call->message == WM_DESTROY)
                ++Count();
        }
        // CallNextHookEx ignores its first argument, so null still passes the call down the chain.
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK m_hook = nullptr;
};

} // namespace

TEST(Typing, AnOpenFieldKeepsItsCaretItsPairsAndItsMode)
{
    // Each case has a name for SCOPED_TRACE and a body that runs against a host window made for it
    // alone.
    const struct {
        const char* what;
        std::function<void(HostWindow&)> run;
    } cases[] = {
        {"caret and undo through a resize",
         [](HostWindow& host) {
             TypeAcross(host, [&host] {
                 ::SetWindowPos(host.Get(), nullptr, 0, 0, 520, 340, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             });
         }},
        {"date-time and IP fields open through a resize",
         [](HostWindow& host) {
             auto* date = host.Add(new CDateTimeUI, RECT{10, 10, 260, 40});
             auto* ip = host.Add(new CIPAddressUI, RECT{10, 50, 260, 80});
             // Each entry pairs the control with a way to read its current native window, because
             // the two field classes are different types.
             const std::pair<CControlUI*, std::function<HWND()>> fields[] = {
                 {date, [date] { return date->GetNativeWindow(); }}, {ip, [ip] { return ip->GetNativeWindow(); }}};
             // The width starts at the host's 450 and grows by 40 per field, to 490 and then 530,
             // so every SetWindowPos really changes the size.
             int width = 450;
             for (const auto& field : fields) {
                 host.pm.SetFocus(field.first);
                 HostWindow::Pump();
                 const HWND open = field.second();
                 ASSERT_NE(open, nullptr);
                 // The watch starts only after the field is open, so only a hide or destroy caused
                 // by the resize is counted.
                 const HideWatch watch(open);
                 ASSERT_TRUE(watch.Hooked());
                 width += 40;
                 ::SetWindowPos(host.Get(), nullptr, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                 host.Settle();
                 EXPECT_EQ(HideWatch::Count(), 0) << field.first->GetClass() << ": closed and opened again";
                 EXPECT_EQ(field.second(), open);
                 EXPECT_TRUE(::IsWindowVisible(open));
             }
         }},
        {"caret and undo through a DPI change",
         [](HostWindow& host) {
             // The DPI goes to 144 between the two keystrokes and is set back to 96 after the
             // checks.
             TypeAcross(host, [&host] { ChangeDpi(host.Get(), 144); });
             ChangeDpi(host.Get(), 96);
         }},
        {"edit: a pair by WM_CHAR", [](HostWindow& host) { EditPair(host, WM_CHAR, L"\xD83D\xDE00"); }},
        {"edit: a pair by WM_IME_CHAR", [](HostWindow& host) { EditPair(host, WM_IME_CHAR, L"\xD840\xDC00"); }},
        {"edit: a pair pasted or put in place of the selection",
         [](HostWindow& host) {
             // Paste trace: the clipboard holds a pair and "z", 3 units, against 1 free unit.
             // Nothing goes in, not even a lone half. SetReplaceSel with a pair is refused the
             // same way. At a limit of 8, 4 + 3 = 7 units fit and the paste goes in whole.
             CEditUI* edit = host.Add(new CEditUI, RECT{10, 10, 260, 40}, {{L"text", L"abcd"}, {L"maxchar", L"5"}});
             const HWND hwnd = OpenEdit(host, edit);
             ASSERT_NE(hwnd, nullptr);
             ASSERT_TRUE(texttest::PutOnClipboard(hwnd, L"\xD83D\xDE00z"));
             ::SendMessageW(hwnd, WM_PASTE, 0, 0);
             HostWindow::Pump();
             EXPECT_EQ(Str(edit->GetText()), L"abcd") << "a paste split a pair";
             edit->SetReplaceSel(L"\xD840\xDC00");
             HostWindow::Pump();
             EXPECT_EQ(Str(edit->GetText()), L"abcd") << "a replaced selection split a pair";
             edit->SetMaxChar(8);
             ::SendMessageW(hwnd, WM_PASTE, 0, 0);
             HostWindow::Pump();
             EXPECT_EQ(Str(edit->GetText()), L"abcd\xD83D\xDE00z");
         }},
        {"rich edit: a pair by WM_CHAR", [](HostWindow& host) { RichEditPair(host, WM_CHAR, L"\xD83D\xDE00"); }},
        {"rich edit: a pair by WM_IME_CHAR",
         [](HostWindow& host) { RichEditPair(host, WM_IME_CHAR, L"\xD840\xDC00"); }},
        {"password mode on an open field",
         [](HostWindow& host) {
             CEditUI* edit = host.Add(new CEditUI, RECT{10, 10, 260, 40}, {{L"text", L"secret"}});
             const HWND hwnd = OpenEdit(host, edit);
             ASSERT_NE(hwnd, nullptr);
             // The context is read before any change, because the later checks compare against
             // this handle.
             const HIMC context = ContextOf(hwnd);
             ASSERT_NE(context, nullptr) << "no input context to take away here";
             // A mask character alone must not mask a field that is not in password mode.
             edit->SetPasswordChar(L'#');
             EXPECT_EQ(::SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0), 0) << "a plain field was masked";
             // Turning the mode on must reach the window that is already open: it shows '#' and
             // loses its input context. Turning it off unmasks it and gives back the same context.
             // The window and the text stay as they were.
             edit->SetPasswordMode(true);
             EXPECT_EQ(::SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0), L'#') << "the open field shows the text";
             EXPECT_EQ(ContextOf(hwnd), nullptr) << "a password field takes compositions";
             edit->SetPasswordMode(false);
             EXPECT_EQ(::SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0), 0) << "the open field stays masked";
             EXPECT_EQ(ContextOf(hwnd), context) << "the input context did not come back";
             EXPECT_EQ(edit->GetNativeWindow(), hwnd);
             EXPECT_EQ(Str(edit->GetText()), L"secret");
         }},
        {"a password rich edit takes the input method away while it has the focus",
         [](HostWindow& host) {
             auto* secret = host.Add(new CRichEditUI, RECT{10, 10, 260, 40}, {{L"password", L"true"}});
             auto* plain = host.Add(new CRichEditUI, RECT{10, 50, 260, 80});
             // The context checked is the host window's. Focusing the password field must clear
             // it, and focusing the plain field must bring back the same handle.
             const HIMC context = ContextOf(host.Get());
             ASSERT_NE(context, nullptr) << "no input context to take away here";
             host.pm.SetFocus(secret);
             EXPECT_EQ(ContextOf(host.Get()), nullptr) << "a password field takes compositions";
             host.pm.SetFocus(plain);
             EXPECT_EQ(ContextOf(host.Get()), context) << "the input context did not come back";
         }},
        {"IP digits by WM_CHAR and WM_IME_CHAR, full width too, letters refused",
         [](HostWindow& host) {
             // The field spans x 0 to 400, so a click at x 50 lands in its first quarter.
             auto* ip = host.Add(new CIPAddressExUI, RECT{0, 10, 400, 40});
             host.Click(50, 25); // the first quarter
             // "1" goes into the first quarter and "a" is refused, giving 1.0.0.0. "27" from the
             // input method then completes 127, three digits, which fills the quarter.
             Post(host.Get(), WM_CHAR, L"1a");
             EXPECT_EQ(Str(ip->GetIP()), L"1.0.0.0");
             Post(host.Get(), WM_IME_CHAR, L"27");
             EXPECT_EQ(Str(ip->GetIP()), L"127.0.0.0");
             // With the first quarter full, these units go to the second one. The three full-width
             // digits make 123 and the last unit adds nothing. That quarter is now full too, so
             // the key press below lands in the third.
             Post(host.Get(), WM_IME_CHAR, L"\xFF11\xFF12\xFF13\xFF41");
             EXPECT_EQ(Str(ip->GetIP()), L"127.123.0.0");
             // A key press and the character it is translated into type one digit.
             HostWindow::Key(host.Get(), '5');
             EXPECT_EQ(Str(ip->GetIP()), L"127.123.5.0");
         }},
    };
    // A new host for each case keeps one case's fields and focus out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostWindow host(450, 200);
        c.run(host);
    }
}
