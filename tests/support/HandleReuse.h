#pragma once
// Test helper: makes the handle of a window gone come back as the next user object's handle.
// Each slot of the user handle table carries a 16-bit counter bumped at every reuse; menus cycle it
// fast (under Wine 8 about 65,000 menus a second), so the slot's next owner gets the old value.

#include <windows.h>

namespace handle_reuse {

// Cycles the freed slot of gone until the next user object made (a window, say) gets gone's
// value. False when the slot was not reached (another thread took it, or the table differs).
inline bool BringBack(HWND gone)
{
    const ULONG_PTR before = reinterpret_cast<ULONG_PTR>(gone) - 0x10000;
    for (int i = 0; i < 0x20000; ++i) {
        const HMENU menu = ::CreateMenu();
        const bool reached = reinterpret_cast<ULONG_PTR>(menu) == before;
        ::DestroyMenu(menu);
        if (reached)
            return true;
    }
    return false;
}

} // namespace handle_reuse
