// A long text drawn with GDI+: a Text of 5,000 short lines (49 KB) in a window that draws its text
// through GDI+, laid out and resized; and the setup's white message box (a layered window) opened
// with 5,000 and with 20,000 lines, timed until it is drawn and until it has answered a request to close.
// Not a test; see README.md.
//
// Usage: LongTextBench.exe text|box5000|box20000 [LABEL]
#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchMedian.h"
#include "HostWindow.h"
#include "WndShadow.h"
#include "ZVObjectWnd.h"
#include "ZVWhiteMsgBox.h"
#include "control/TextUI.h"
#include "layout/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"
#include "util/FontMonitor.h"

using namespace ZvUI;

namespace {

double NowMs()
{
    using Ms = std::chrono::duration<double, std::milli>;
    return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::wstring Lines(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += L"line " + std::to_wstring(i) + L"\n";
    return text;
}

// --- a Text in a window drawing with GDI+ ---

// First layout and paint, then ten resizes, each laid out and painted at once.
void RunText(const char* label)
{
    scroll_test::HostWindow host(400, 300);
    const HWND window = host.Handle();
    CPaintManagerUI& pm = host.Manager();
    pm.SetUseGdiplusText(true);
    pm.AddFont(1, L"Tahoma", 12, false, false, false);
    auto* root = new CVerticalLayoutUI();
    auto* text = new CTextUI();
    text->SetFont(1);
    const std::wstring lines = Lines(5000);
    text->SetText(lines.c_str());
    root->Add(text);  // the root takes ownership of text, the manager of root
    pm.SetRootControl(root);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);

    double start = NowMs();
    ::UpdateWindow(window);
    const double first = NowMs() - start;
    std::vector<double> resizes;
    for (int i = 0; i < 10; ++i) {
        const int width = 400 + (i % 2 == 0 ? 60 : 0);
        start = NowMs();
        ::SetWindowPos(window, nullptr, 0, 0, width, 300 + 10 * i, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::UpdateWindow(window);
        resizes.push_back(NowMs() - start);
    }
    double worst = 0;
    for (double ms : resizes)
        worst = ms > worst ? ms : worst;
    std::printf("%-10s text, 5000 lines (%zu K characters), GDI+: first layout and paint %7.1f ms | resize median "
                "%7.1f ms, slowest %7.1f ms\n",
                label, lines.size() / 1000, first, BenchMedian(resizes), worst);
}

// --- the white message box ---

double g_opened = 0;
double g_drawn = -1;
bool g_asked = false;

// Runs whenever the box's modal loop has nothing else to do. The first time it finds the box
// visible, layered (the first paint makes it so) and with nothing left to paint, the box has been
// drawn; it then asks the box to close, which it does once it takes input again.
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_asked)
        return;
    const HWND box = ::FindWindowW(L"zvwhitemsgbox", nullptr);
    if (box == nullptr || !::IsWindowVisible(box) || (::GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_LAYERED) == 0 ||
        ::GetUpdateRect(box, nullptr, FALSE))
        return;
    g_drawn = NowMs() - g_opened;
    ::PostMessageW(box, WM_CLOSE, 0, 0);
    g_asked = true;
}

void RunBox(int lines, const char* label)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetGlobalDpi(96);
    // The white box's skin is its own archive in the resources, as in the setup's window tests.
    CPaintManagerUI::SetResourceArchive(L"", false);
    if (!ZVCore::LoadSkinResource()) {
        std::printf("%-10s box: no skin\n", label);
        return;
    }
    CWndShadow::Initialize(instance);
    const std::wstring message = Lines(lines);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, Watch);
    g_opened = NowMs();
    const int result = ShowZVWhiteMsgBox(nullptr, kZvWindowCaption, L"提示", message.c_str(), L"确定", L"取消", nullptr,
                                         kZvWindowStyle, kZvWindowExStyle, true, 0);
    const double answered = NowMs() - g_opened;
    ::KillTimer(nullptr, timer);
    std::printf("%-10s white box, %5d lines (%zu K characters): drawn %7.1f ms | answered %7.1f ms (result %d)\n",
                label, lines, message.size() / 1000, g_drawn, answered, result);
    Gdiplus::GdiplusShutdown(gdiplus);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: LongTextBench.exe text|box5000|box20000 [LABEL]\n");
        return 2;
    }
    const char* label = argc > 2 ? argv[2] : "";
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::CoInitialize(nullptr);
    if (std::strcmp(argv[1], "text") == 0) {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR gdiplus = 0;
        Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
        RunText(label);
        Gdiplus::GdiplusShutdown(gdiplus);
    } else if (std::strcmp(argv[1], "box5000") == 0) {
        RunBox(5000, label);
    } else if (std::strcmp(argv[1], "box20000") == 0) {
        RunBox(20000, label);
    }
    ::CoUninitialize();
    return 0;
}
