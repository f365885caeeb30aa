#include "edit/SurrogateTyping.h"

namespace ZvUI {

int CSurrogateTyping::Take(wchar_t unit, long room, wchar_t (&out)[2])
{
    if (IS_HIGH_SURROGATE(unit)) {
        // Held: typed alone it would leave half a character at the limit. A high half still
        // waiting is dropped, its low half never came.
        m_high = unit;
        return 0;
    }
    const wchar_t high = m_high;
    m_high = 0;
    if (IS_LOW_SURROGATE(unit)) {
        if (high == 0 || room < 2)
            return 0;
        out[0] = high;
        out[1] = unit;
        return 2;
    }
    out[0] = unit;
    return 1;
}

} // namespace ZvUI
