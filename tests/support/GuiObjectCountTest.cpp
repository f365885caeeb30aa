// The leak tests' object counts: every GDI object or window left behind moves them, and freeing it
// moves them back (GetGuiResources alone answers 0 under Wine 8 and saw no leak at all).
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include "GuiObjectCount.h"

TEST(GuiObjectCount, EveryGdiObjectLeftBehindIsCounted)
{
    const std::function<HGDIOBJ()> kinds[] = {
        [] { return HGDIOBJ(::CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial")); },
        [] { return HGDIOBJ(::CreateSolidBrush(RGB(1, 2, 3))); },
        [] { return HGDIOBJ(::CreateRectRgn(0, 0, 4, 4)); },
        [] { return HGDIOBJ(::CreateBitmap(4, 4, 1, 32, nullptr)); },
        [] { return HGDIOBJ(::CreateCompatibleDC(nullptr)); },
    };
    for (const auto& make : kinds) {
        // A first font, or DC, loads what the process keeps for all later ones.
        HGDIOBJ first = make();
        ::GetObjectType(first) == OBJ_MEMDC ? ::DeleteDC(static_cast<HDC>(first)) : ::DeleteObject(first);
        const DWORD before = guicount::GdiObjects();
        std::vector<HGDIOBJ> leaked;
        for (int i = 0; i < 10; ++i)
            leaked.push_back(make());
        EXPECT_EQ(guicount::GdiObjects(), before + 10);
        for (HGDIOBJ object : leaked)
            ::GetObjectType(object) == OBJ_MEMDC ? ::DeleteDC(static_cast<HDC>(object)) : ::DeleteObject(object);
        EXPECT_EQ(guicount::GdiObjects(), before);
    }
}

TEST(GuiObjectCount, EveryWindowLeftOpenIsCounted)
{
    // While a thread has a window, it has its hidden input-method window too.
    HWND holder = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const DWORD before = guicount::UserObjects();
    HWND top = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 2, 2, child, nullptr, nullptr, nullptr);
    ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    EXPECT_EQ(guicount::UserObjects(), before + 4) << "a window, its child, a grandchild and an owned pop-up";
    ::DestroyWindow(top);
    EXPECT_EQ(guicount::UserObjects(), before);
    ::DestroyWindow(holder);
}
