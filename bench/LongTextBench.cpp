// A long text drawn with GDI+: a Text of 5,000 short lines (49 KB) in a window that draws its text
// through GDI+, laid out and resized; and the setup's white message box (a layered window) opened
// with 5,000 and with 20,000 lines, timed until it is drawn and until it has answered a click.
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

LRESULT CALLBACK ManagedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* pm = reinterpret_cast<CPaintManagerUI*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (pm != nullptr && pm->HandleWindowMessage(msg, wParam, lParam, result))
        return result;
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// First layout and paint, then ten resizes, each laid out and painted at once.
void RunText(const char* label)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ManagedProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZvLongTextBench";
    ::RegisterClassW(&wc);
    CPaintManagerUI pm;
    const HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"long text", WS_POPUP, 0, 0, 400, 300, nullptr,
                                          nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pm));
    pm.AttachWindow(window);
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
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
}

// --- the white message box ---

double g_opened = 0;
double g_drawn = -1;
bool g_clicked = false;

CPaintManagerUI* ManagerOf(HWND window)
{
    CUIPtrArray* managers = CPaintManagerUI::GetAllManagers();
    for (int i = 0; managers != nullptr && i < managers->GetSize(); ++i) {
        auto* pm = static_cast<CPaintManagerUI*>(managers->GetAt(i));
        if (pm != nullptr && pm->GetWindowHandle() == window)
            return pm;
    }
    return nullptr;
}

// Runs whenever the box's modal loop has nothing else to do: the first time it finds the box laid
// out and visible, the box has been drawn; it then clicks OK as a user would.
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_clicked)
        return;
    const HWND box = ::FindWindowW(L"zvwhitemsgbox", nullptr);
    CPaintManagerUI* pm = box != nullptr ? ManagerOf(box) : nullptr;
    CControlUI* ok = pm != nullptr ? pm->FindControl(L"okBtn") : nullptr;
    if (ok == nullptr || !::IsWindowVisible(box) || ::IsRectEmpty(&ok->GetPos()))
        return;
    g_drawn = NowMs() - g_opened;
    const RECT rc = ok->GetPos();
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::PostMessageW(box, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(box, WM_LBUTTONUP, 0, at);
    g_clicked = true;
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
