#pragma once
// Where a list body means a row to be: a row out of view is not moved when the body scrolls or is
// laid out; it is placed when it comes into view or when something asks for its rectangle.

#include <windows.h>

namespace ZvUI {

class CControlUI;
class CListBodyUI;

class CListRowPlacement {
public:
    // The row was just placed at rc, wherever from: it is where it belongs at the body's shift.
    void NotePlaced(const CControlUI& row, const RECT& rc);
    // The body means the row to be at target and leaves it where it is for now.
    void NotePending(const CListBodyUI& body, const RECT& target);
    // Where the row belongs now; false when it is there already (or no body manages it).
    bool IsBehind(const CControlUI& row, RECT& due) const;

private:
    const CListBodyUI* m_pBody = nullptr;
    RECT m_target = {0, 0, 0, 0};
    // The body's shift when m_target was right.
    LONGLONG m_shiftX = 0;
    LONGLONG m_shiftY = 0;
    // The row has not been moved to m_target yet.
    bool m_bPending = false;
};

} // namespace ZvUI
