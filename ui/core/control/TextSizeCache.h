#pragma once
// A text size a control measured, kept until what it was measured from changes.

#include <windows.h>

#include "utils/UIString.h"

namespace ZvUI {

class CPaintManagerUI;

// Measuring a long text costs far more than a layout pass (GDI+ lays out every line), and a
// layout asks a control's size at every pass and every resize. The owner forgets the size when
// its text changes; everything else the size depends on is in the key, what the manager holds
// (every font markup may name, the text table) through its measure generation.
class CTextSizeCache {
public:
    struct Key {
        // The rectangle measured in: its width is where lines wrap.
        SIZE room = {0, 0};
        UINT style = 0;
        bool html = false;
        // GDI+ (layered windows, "gdiplustext") measures apart from GDI.
        bool gdiplus = false;
        int scale = 0;
        // The font as its record describes it, not its address or handle: a font made again at
        // a DPI change, or given another size under the same id, measures anew.
        CUIString face;
        int size = 0;
        bool bold = false;
        bool underline = false;
        bool italic = false;
        // CPaintManagerUI::GetMeasureGeneration as the size was measured.
        unsigned long long generation = 0;

        bool operator==(const Key& other) const;
    };

    static Key KeyOf(CPaintManagerUI& manager, int font, UINT style, bool html, const RECT& room);
    // Measuring may itself add fonts (the markup's bold or italic variants): the size is kept
    // under the generation that follows them, which it was measured with.
    static void TakeGeneration(CPaintManagerUI& manager, Key& key);

    // The size kept for key; false when none is.
    bool Find(const Key& key, SIZE& size) const;
    void Keep(const Key& key, SIZE size);
    void Forget() { m_valid = false; }

private:
    Key m_key;
    SIZE m_size = {0, 0};
    bool m_valid = false;
};

} // namespace ZvUI
