// Time and peak memory (above the program's start) of a multi-line rich edit holding 6 KB of text
// while its window is resized to 1 x 1, 0 x 0, 37 x 23 and back to 420 x 300, each step laid out
// and painted. One case a run,
// so that a case that hangs on an older tree ends that run alone (a watchdog prints it and exits).
// Usage: RichEditTinyBench.exe list | RichEditTinyBench.exe INDEX DPI
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostWindowSupport.h"
#include "PeakMemory.h"
#include "layout/ContainerUI.h"
#include "manager/PaintManagerUI.h"
#include "richedit/RichEditUI.h"

using namespace ZvUI;

namespace {

constexpr DWORD kHangMs = 30000;

struct TinyCase {
    const char* name;
    std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
    std::vector<SIZE> steps;
};

std::vector<TinyCase> Cases()
{
    const std::vector<SIZE> tiny = {{1, 1}, {0, 0}, {37, 23}, {420, 300}};
    return {
        {"multi-line", {}, tiny},
        {"multi-line, vertical bar", {{L"vscrollbar", L"true"}, {L"autovscroll", L"true"}}, tiny},
        {"multi-line, padding leaving 4 px", {{L"textpadding", L"0,0,416,0"}}, tiny},
        {"multi-line, straight to 37 x 23", {}, {{37, 23}, {420, 300}}},
    };
}

std::wstring SixKilobytes()
{
    std::wstring text;
    while (text.size() < 6 * 1024)
        text += L"velmora ";
    return text;
}

// Runs the queue and paints until neither is left.
void Settle(HWND hwnd)
{
    for (int round = 0; round < 50; ++round) {
        bool busy = false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            busy = true;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::InvalidateRect(hwnd, nullptr, FALSE);
        ::UpdateWindow(hwnd);
        if (!busy)
            return;
    }
}

// The peak of a step above the program's start.
size_t AboveStart(zvcost::PeakMemory& meter, size_t stepStart, size_t programStart)
{
    return meter.Growth() + (stepStart > programStart ? stepStart - programStart : 0);
}

void Run(const TinyCase& tiny, int dpi)
{
    const size_t programStart = zvcost::PeakMemory::Counters().PagefileUsage;
    CPaintManagerUI::SetGlobalDpi(dpi);
    zvcost::PeakMemory meter;
    HWND hwnd = ::CreateWindowExW(0, L"ZvRichEditTiny", L"RichEditTinyBench", WS_POPUP, 0, 0, 420, 300, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    {
        CPaintManagerUI manager;
        manager.AttachWindow(hwnd, L"tiny");
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&manager));
        auto* root = new CContainerUI;
        auto* edit = new CRichEditUI;
        edit->SetAttribute(L"multiline", L"true");
        for (const auto& attribute : tiny.attributes)
            edit->SetAttribute(attribute.first, attribute.second);
        edit->SetAttribute(L"text", SixKilobytes().c_str());
        // The container takes ownership of edit, the manager of root.
        root->Add(edit);
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
        size_t stepStart = zvcost::PeakMemory::Counters().PagefileUsage;
        meter.Start();
        ULONGLONG start = ::GetTickCount64();
        manager.SetRootControl(root);
        Settle(hwnd);
        std::printf("420 x 300 %5llu ms %4zu MiB %5d lines", ::GetTickCount64() - start,
                    AboveStart(meter, stepStart, programStart) >> 20, edit->GetLineCount());
        std::fflush(stdout);
        for (const SIZE size : tiny.steps) {
            stepStart = zvcost::PeakMemory::Counters().PagefileUsage;
            meter.Start();
            start = ::GetTickCount64();
            ::SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            Settle(hwnd);
            std::printf(" | %ld x %ld %5llu ms %4zu MiB %5d lines", size.cx, size.cy, ::GetTickCount64() - start,
                        AboveStart(meter, stepStart, programStart) >> 20, edit->GetLineCount());
            std::fflush(stdout);
        }
        std::printf("\n");
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    ::DestroyWindow(hwnd);
}

DWORD WINAPI Watchdog(LPVOID)
{
    ::Sleep(kHangMs);
    std::printf(" | hung (over %lu s)\n", kHangMs / 1000);
    std::fflush(stdout);
    ::ExitProcess(3);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<TinyCase> cases = Cases();
    if (argc < 3) {
        for (size_t i = 0; i < cases.size(); ++i)
            std::printf("%zu %s\n", i, cases[i].name);
        return 0;
    }
    const size_t index = std::strtoul(argv[1], nullptr, 10);
    const int dpi = std::atoi(argv[2]);
    if (index >= cases.size() || dpi <= 0)
        return 2;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = host_support::ManagedWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZvRichEditTiny";
    ::RegisterClassExW(&wc);
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    ::CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    Run(cases[index], dpi);
    return 0;
}
