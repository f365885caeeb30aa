#pragma once
// Test helper: how many GDI objects this process holds and how many windows this thread has,
// counted in a way that moves with a leak under Wine 8 too, where GetGuiResources answers 0.

#include <windows.h>
#include <intrin.h>

namespace guicount {

namespace detail {

// The process's GDI handle table (the PEB's GdiSharedHandleTable) as Windows and Wine lay it
// out for 64-bit code: 24-byte entries, the handle's upper word at 12 and the object type at 14.
// Every used entry is confirmed with GetObjectType, so a slot left behind by a deleted object
// is not counted. 0 when the table cannot be read.
inline DWORD CountGdiTable()
{
#if defined(_WIN64)
    const auto* peb = reinterpret_cast<const BYTE*>(__readgsqword(0x60));
    const BYTE* table = *reinterpret_cast<const BYTE* const*>(peb + 0xF8);
    if (table == nullptr)
        return 0;
    constexpr ULONG_PTR kEntries = 0x10000;
    constexpr size_t kEntrySize = 24;
    DWORD count = 0;
    for (ULONG_PTR index = 0; index < kEntries; ++index) {
        const BYTE* entry = table + index * kEntrySize;
        if (entry[14] == 0)
            continue;
        const ULONG_PTR unique = *reinterpret_cast<const USHORT*>(entry + 12);
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index | (unique << 16))) != 0)
            ++count;
    }
    return count;
#else
    return 0;
#endif
}

inline BOOL CALLBACK CountWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<DWORD*>(counter);
    return TRUE;
}

// A top-level window and every window below it (EnumChildWindows goes down the whole tree).
inline BOOL CALLBACK CountWindowTree(HWND window, LPARAM counter)
{
    CountWindow(window, counter);
    ::EnumChildWindows(window, CountWindow, counter);
    return TRUE;
}

} // namespace detail

// Live GDI objects of this process: GetGuiResources where it answers, else the handle table.
inline DWORD GdiObjects()
{
    if (const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS))
        return counted;
    return detail::CountGdiTable();
}

// USER objects of this process where GetGuiResources answers, else this thread's windows: its
// top-level windows (pop-ups included) and everything below them.
inline DWORD UserObjects()
{
    if (const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS))
        return counted;
    DWORD windows = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), detail::CountWindowTree, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

} // namespace guicount
