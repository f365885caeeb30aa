#pragma once
// Typing one UTF-16 unit at a time (WM_CHAR, WM_IME_CHAR) into a field with a length limit: a
// character outside the basic plane arrives as two units, and goes in whole or not at all.

#include <windows.h>

namespace ZvUI {

class CSurrogateTyping {
public:
    // Takes one typed unit; `room` is how many units the field can still take. Answers how many
    // units of `out` to type now: 0 (a high half held for its low one, or a unit dropped), 1 or 2
    // (a whole pair).
    [[nodiscard]] int Take(wchar_t unit, long room, wchar_t (&out)[2]);

private:
    wchar_t m_high = 0;
};

} // namespace ZvUI
