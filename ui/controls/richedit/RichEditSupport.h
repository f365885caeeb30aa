#pragma once
// For the rich edit's own sources only: the caret timer's id, the text services' view, a rectangle less a padding.

#include <windows.h>

namespace ZvUI {

namespace richedit_support {

// The caret's blink timer; the text services' own timers carry CTxtWinHost::kTimerIdBit.
constexpr UINT kCaretTimerId = 20;
// The content view of OLE drawing (value 1): the only one text services draw.
constexpr DWORD kDrawContent = 1;

inline RECT Deflate(RECT rc, const RECT& by)
{
    rc.left += by.left;
    rc.top += by.top;
    rc.right -= by.right;
    rc.bottom -= by.bottom;
    return rc;
}

} // namespace richedit_support

} // namespace ZvUI
