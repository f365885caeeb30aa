// A resize or a DPI change of the window while a text input is being edited: the focus comes back
// to that input, whatever its class, its native window with it, and the keys typed next reach it.
#include "datetime/DateTimeUI.h"
#include "edit/EditUI.h"
#include "ipaddress/IPAddressUI.h"
#include "richedit/RichEditUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../support/TimingHangGuard.h"
#include "TextInputTestSupport.h"

using texttest::HostWindow;
using namespace ZvUI;

namespace {

struct InputRow {
    const char* what;
    std::function<CControlUI*()> make;
    // The window that edits for the control; null for a windowless one.
    std::function<HWND(CControlUI*)> window;
    // Its text shows a typed digit at once.
    bool readsTyping;
};

const InputRow kInputs[] = {
    {"date-time picker", [] { return new CDateTimeUI; },
     [](CControlUI* c) { return static_cast<CDateTimeUI*>(c)->GetNativeWindow(); }, false},
    {"IP address input", [] { return new CIPAddressUI; },
     [](CControlUI* c) { return static_cast<CIPAddressUI*>(c)->GetNativeWindow(); }, false},
    {"edit", [] { return new CEditUI; },
     [](CControlUI* c) { return static_cast<CEditUI*>(c)->GetNativeWindow(); }, true},
    {"rich edit", [] { return new CRichEditUI; }, nullptr, true},
};

struct ChangeRow {
    const char* what;
    std::function<void(HWND)> apply;
};

void Resize(HWND hwnd, int dx, int dy)
{
    RECT rc = {};
    ::GetWindowRect(hwnd, &rc);
    ::SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left + dx, rc.bottom - rc.top + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChangeDpi(HWND hwnd, int dpi)
{
    RECT suggested = {};
    ::GetWindowRect(hwnd, &suggested);
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

const ChangeRow kChanges[] = {
    {"resize", [](HWND hwnd) { Resize(hwnd, 40, 20); }},
    {"DPI change", [](HWND hwnd) { ChangeDpi(hwnd, 120); }},
};

// A resize or a DPI change with its settling, alone on an idle machine; ten times it is a hang.
constexpr ULONGLONG kQuietChangeMs = 100;

bool IsOrHolds(HWND outer, HWND inner)
{
    return outer != nullptr && inner != nullptr && (outer == inner || ::IsChild(outer, inner));
}

} // namespace

TEST(FocusAfterResize, TheInputBeingEditedKeepsTheFocusAndTheKeys)
{
    for (const ChangeRow& change : kChanges) {
        for (const InputRow& input : kInputs) {
            SCOPED_TRACE(std::string(input.what) + " through a " + change.what);
            HostWindow host(450, 260);
            // Tab stops before and after: a tab move from the one before lands on the one after
            // when the input itself is no tab stop.
            CEditUI* before = host.Add(new CEditUI, RECT{10, 10, 260, 40});
            CControlUI* control = host.Add(input.make(), RECT{10, 60, 260, 90});
            CEditUI* after = host.Add(new CEditUI, RECT{10, 110, 260, 140});
            host.pm.SetFocus(control);
            HostWindow::Pump();
            ASSERT_EQ(host.pm.GetFocus(), control);

            const timing::HangGuard guard(kQuietChangeMs);
            change.apply(host.Get());
            host.Settle();
            EXPECT_FALSE(guard.Hung(change.what));
            EXPECT_EQ(host.pm.GetFocus(), control) << "the focus went elsewhere";
            EXPECT_NE(host.pm.GetFocus(), after);
            EXPECT_NE(host.pm.GetFocus(), before);
            EXPECT_TRUE(control->IsFocused());
            if (input.window) {
                const HWND native = input.window(control);
                ASSERT_NE(native, nullptr) << "the native window is open again";
                EXPECT_TRUE(::IsWindowVisible(native));
                EXPECT_TRUE(IsOrHolds(native, ::GetFocus())) << "the keys go to the input's window";
            } else {
                EXPECT_EQ(::GetFocus(), host.Get());
            }

            // The next key, sent where the keyboard sends it, lands in the input.
            HostWindow::Type(::GetFocus(), L"7");
            HostWindow::Pump();
            EXPECT_EQ(std::wstring(after->GetText().GetData()), L"") << "typed into another field";
            EXPECT_EQ(std::wstring(before->GetText().GetData()), L"");
            if (input.readsTyping)
                EXPECT_EQ(std::wstring(control->GetText().GetData()), L"7");
            if (std::string(change.what) == "DPI change")
                ChangeDpi(host.Get(), 96);
        }
    }
}
