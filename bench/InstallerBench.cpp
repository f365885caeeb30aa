// Start-up bench: time from CreateProcess to the first painted frame of a program's main
// window, for the installer and for a bare Win32 window, several runs each, medians and ratio;
// for an installer also the switch from the start page to the custom page after a click on
// "自定义安装 >". An older installer, when given, takes its turn in every round.
// Usage: InstallerBench <installer.exe> <bare-window.exe> [runs] [window-steps.exe] [old-installer.exe]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchMedian.h"

namespace {

struct Search {
    DWORD pid;
    HWND found;
};

// The process's largest visible top-level window: the main window, not a shadow strip.
BOOL CALLBACK FindMain(HWND wnd, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    RECT r{}, best{};
    if (pid != search->pid || !IsWindowVisible(wnd) || !GetClientRect(wnd, &r) || r.right < 100)
        return TRUE;
    if (!search->found || (GetClientRect(search->found, &best) && r.right * r.bottom > best.right * best.bottom))
        search->found = wnd;
    return TRUE;
}

COLORREF ScreenPixel(POINT p)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// A point in the upper middle of the client area: painted on both programs' first frame.
POINT Probe(HWND wnd)
{
    RECT r{};
    GetClientRect(wnd, &r);
    POINT p{r.right / 2, r.bottom / 4};
    ClientToScreen(wnd, &p);
    return p;
}

struct Run {
    double window = -1;  // a visible main window exists
    double painted = -1; // its pixels differ from the empty screen
    double idle = -1;    // WaitForInputIdle returned after that
    double pageSwitch = -1; // click on the start page's custom link to the custom page on screen
};

// Points of the client area where the start page and the custom page differ.
std::vector<POINT> SwitchProbes(HWND wnd)
{
    RECT r{};
    GetClientRect(wnd, &r);
    std::vector<POINT> probes;
    for (const POINT f : {POINT{1, 2}, POINT{1, 1}, POINT{2, 3}, POINT{3, 2}, POINT{1, 3}}) {
        POINT p{r.right * f.x / 4, r.bottom * f.y / 4};
        ClientToScreen(wnd, &p);
        probes.push_back(p);
    }
    return probes;
}

// The skin's custom link lies at (579..680, 370..402) of the 700 x 420 start page; its place
// scales with the window.
double SwitchToCustomPage(HWND wnd)
{
    RECT r{};
    GetClientRect(wnd, &r);
    const LPARAM at = MAKELPARAM(r.right * 629 / 700, r.bottom * 386 / 420);
    const std::vector<POINT> probes = SwitchProbes(wnd);
    std::vector<COLORREF> before;
    for (const POINT& p : probes)
        before.push_back(ScreenPixel(p));
    PostMessageW(wnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    const double start = BenchNow();
    PostMessageW(wnd, WM_LBUTTONUP, 0, at);
    while (BenchNow() - start < 10) {
        for (size_t i = 0; i < probes.size(); ++i) {
            if (ScreenPixel(probes[i]) != before[i])
                return BenchNow() - start;
        }
        Sleep(1);
    }
    return -1;
}

Run Measure(const std::wstring& exe, bool switchPage = false)
{
    Run run;
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const double start = BenchNow();
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return run;
    const COLORREF empty = RGB(0, 0, 0);
    Search search{info.dwProcessId, nullptr};
    while (BenchNow() - start < 30) {
        if (!search.found) {
            EnumWindows(FindMain, reinterpret_cast<LPARAM>(&search));
            if (search.found)
                run.window = BenchNow() - start;
        }
        if (search.found && ScreenPixel(Probe(search.found)) != empty) {
            run.painted = BenchNow() - start;
            WaitForInputIdle(info.hProcess, 10000);
            run.idle = BenchNow() - start;
            if (switchPage) {
                // The frame settles first (its shadow and icon follow the first frame).
                Sleep(300);
                run.pageSwitch = SwitchToCustomPage(search.found);
            }
            break;
        }
        Sleep(1);
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return run;
}

// Waits until the screen under the last window is empty again, so the next run starts clean.
void WaitForEmptyScreen(POINT p)
{
    for (int i = 0; i < 200 && ScreenPixel(p) != RGB(0, 0, 0); ++i)
        Sleep(10);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::printf("usage: InstallerBench <installer.exe> <bare-window.exe> [runs] [window-steps.exe] "
                    "[old-installer.exe]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 11;
    struct Program {
        const char* name;
        std::wstring exe;
        bool installer;
    };
    std::vector<Program> programs = {{"installer", argv[1], true}, {"bare window", argv[2], false}};
    if (argc > 4 && argv[4][0] != L'\0')
        programs.push_back({"window steps", argv[4], false});
    if (argc > 5 && argv[5][0] != L'\0')
        programs.push_back({"old installer", argv[5], true});
    const size_t count = programs.size();
    std::vector<std::vector<double>> shown(count), painted(count), idle(count), switched(count);
    const POINT centre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - 100};

    // One untimed start of each first: the first start of a session loads more from disk.
    for (const auto& program : programs) {
        Measure(program.exe);
        WaitForEmptyScreen(centre);
    }
    // Alternating rounds: a load that comes and goes meets every program alike.
    for (int i = 0; i < runs; ++i) {
        for (size_t k = 0; k < count; ++k) {
            const Run run = Measure(programs[k].exe, programs[k].installer);
            WaitForEmptyScreen(centre);
            if (run.painted < 0) {
                std::printf("%s: no painted window within 30 s\n", programs[k].name);
                return 1;
            }
            shown[k].push_back(run.window);
            painted[k].push_back(run.painted);
            idle[k].push_back(run.idle);
            if (run.pageSwitch >= 0)
                switched[k].push_back(run.pageSwitch);
        }
    }
    for (size_t k = 0; k < count; ++k) {
        std::printf("%-13s medians of %d runs: window visible %7.1f ms, first painted frame %7.1f ms, idle %7.1f ms",
                    programs[k].name, runs, BenchMedian(shown[k]) * 1000, BenchMedian(painted[k]) * 1000,
                    BenchMedian(idle[k]) * 1000);
        if (programs[k].installer)
            std::printf(", start -> custom page %6.1f ms (%zu of %d seen)", BenchMedian(switched[k]) * 1000,
                        switched[k].size(), runs);
        std::printf("\n");
    }
    const double bare = BenchMedian(painted[1]);
    std::printf("ratio installer / bare window: %.2f\n", BenchMedian(painted[0]) / bare);
    for (size_t k = 2; k < count; ++k) {
        if (std::string(programs[k].name) == "window steps") {
            std::printf("ratio window steps / bare window: %.2f (the installer's window steps alone, no skin)\n",
                        BenchMedian(painted[k]) / bare);
            std::printf("ratio installer / window steps: %.2f (what the skin adds)\n",
                        BenchMedian(painted[0]) / BenchMedian(painted[k]));
        } else {
            std::printf("ratio old installer / bare window: %.2f\n", BenchMedian(painted[k]) / bare);
        }
    }
    return 0;
}
