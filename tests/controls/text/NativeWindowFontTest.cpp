// The native windows of the text inputs hold a live font whenever the manager replaces theirs.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "TextInputTestSupport.h"
#include "datetime/DateTimeUI.h"
#include "edit/EditUI.h"
#include "ipaddress/IPAddressUI.h"
#include "simple/HotKeyUI.h"

using namespace ZvUI;
using texttest::HostWindow;

namespace {

constexpr int kFont = 5;

const std::function<CLabelUI*()> kInputs[] = {
    [] { return new CHotKeyUI; },
    [] { return new CEditUI; },
    [] { return new CDateTimeUI; },
    [] { return new CIPAddressUI; },
};

BOOL CALLBACK CountDeletedFont(HWND window, LPARAM count)
{
    const auto held = reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0));
    *reinterpret_cast<int*>(count) += held != nullptr && ::GetObjectType(held) != OBJ_FONT ? 1 : 0;
    return TRUE;
}

// The input's native window (the window's one child) holds the manager's font for the input, and
// nothing below it (the IP address fields) holds a deleted one.
void ExpectLiveFont(HostWindow& host, CLabelUI* input)
{
    const HWND native = ::GetWindow(host.Get(), GW_CHILD);
    ASSERT_TRUE(::IsWindow(native));
    // Wine's IP address control answers no font; its first field holds it.
    const auto fontOf = [](HWND window) { return reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)); };
    const HFONT held = fontOf(native) != nullptr ? fontOf(native) : fontOf(::GetWindow(native, GW_CHILD));
    EXPECT_EQ(::GetObjectType(held), static_cast<DWORD>(OBJ_FONT)) << "a deleted font";
    EXPECT_EQ(held, host.pm.GetFont(input->GetFont()));
    int deleted = 0;
    ::EnumChildWindows(native, CountDeletedFont, reinterpret_cast<LPARAM>(&deleted));
    EXPECT_EQ(deleted, 0);
}

// font -1 is the manager's default font.
CLabelUI* OpenInput(HostWindow& host, const std::function<CLabelUI*()>& make, int font = kFont, bool shared = false)
{
    CLabelUI* input = host.Add(make(), RECT{10, 10, 250, 40});
    if (font >= 0)
        host.pm.AddFont(font, L"Arial", 14, false, false, false, shared);
    else
        host.pm.SetDefaultFont(L"Arial", 14, false, false, false);
    input->SetFont(font);
    host.pm.SetFocus(input);
    HostWindow::Pump();
    return input;
}

} // namespace

// Only a layout gave the window the rebuilt font, and none runs under a minimised window: it kept
// the deleted one until the window came back.
TEST(NativeWindowFont, StaysLiveThroughADpiChangeWhateverTheWindowsState)
{
    for (const auto& make : kInputs) {
        for (int dpi : {96, 216, 240, 288}) {
            for (int state : {SW_SHOWNA, SW_SHOWMINNOACTIVE, SW_HIDE}) {
                HostWindow host;
                host.pm.ApplyDpi(dpi == 96 ? 192 : 96);
                CLabelUI* input = OpenInput(host, make);
                SCOPED_TRACE(testing::Message() << input->GetClass() << " at " << dpi << " dpi, show state " << state);
                // No message runs from here on: a close the lost focus queued waits.
                ::ShowWindow(state == SW_HIDE ? ::GetWindow(host.Get(), GW_CHILD) : host.Get(), state);
                ::SendMessageW(host.Get(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
                ExpectLiveFont(host, input);
            }
        }
    }
}

// The same when another window's DPI change rebuilds a shared font, or a font is replaced or
// removed by hand.
TEST(NativeWindowFont, TakesTheFontThatReplacesItsOwn)
{
    struct Row {
        const char* what;
        int font;
        bool shared;
        std::function<void(HostWindow& host, HostWindow& other)> replace;
    };
    const Row rows[] = {
        {"shared font, other window's DPI", kFont, true, [](HostWindow&, HostWindow& other) { other.pm.ApplyDpi(240); }},
        {"AddFont", kFont, false, [](HostWindow& host, HostWindow&) { host.pm.AddFont(kFont, L"Arial", 20, true, false, false); }},
        {"RemoveFont", kFont, false, [](HostWindow& host, HostWindow&) { host.pm.RemoveFont(kFont); }},
        {"SetDefaultFont", -1, false,
         [](HostWindow& host, HostWindow&) { host.pm.SetDefaultFont(L"Arial", 18, false, false, false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HostWindow host;
        HostWindow other;
        CLabelUI* input = OpenInput(host, kInputs[0], row.font, row.shared);
        row.replace(host, other);
        ExpectLiveFont(host, input);
        if (row.shared)
            host.pm.RemoveFont(kFont, true);
    }
}
