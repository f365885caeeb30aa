#pragma once
// The links a text row's html cells held at its last paint. A row that shows no html holds no
// slots: eight link texts would cost every row a kilobyte.

#include <windows.h>

#include <memory>

#include "utils/UIString.h"

namespace ZvUI {

class CPaintManagerUI;

class CListLinks {
public:
    static constexpr int kMax = 8;

    int GetCount() const { return m_count; }
    // The link under pt; -1 when none.
    int At(POINT pt) const;
    // The text of a link; null outside the links.
    const CUIString* GetText(int index) const;

    // A paint starts with no link.
    void Begin() { m_count = 0; }
    // Draws html text into cell and keeps its links in the slots left.
    void DrawHtml(HDC hDC, CPaintManagerUI* manager, RECT cell, LPCWSTR text, DWORD color, int font, UINT style);
    // The slots past the links found are cleared.
    void End();

private:
    struct Slots {
        RECT rects[kMax] = {};
        CUIString texts[kMax];
    };
    std::unique_ptr<Slots> m_slots;
    int m_count = 0;
};

} // namespace ZvUI
