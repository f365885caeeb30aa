#pragma once
// What the window benches share: a window procedure that hands messages to the manager kept in
// GWLP_USERDATA, and a millisecond clock.

#include <windows.h>

#include "manager/PaintManagerUI.h"

inline LRESULT CALLBACK BenchManagerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* manager = reinterpret_cast<ZvUI::CPaintManagerUI*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (manager != nullptr && manager->HandleWindowMessage(msg, wParam, lParam, result))
        return result;
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline double BenchNowMs()
{
    LARGE_INTEGER freq;
    LARGE_INTEGER count;
    ::QueryPerformanceFrequency(&freq);
    ::QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}
