#pragma once
// Replaced manager fonts handed to the native windows that still hold them.

#include <windows.h>

#include <unordered_map>

namespace ZvUI {

// A native window keeps the font handle it was given, whatever its state: hidden, or under a
// minimised window where no layout runs to give it another. When the manager replaces a font (a
// DPI change rebuilds them all) the windows of this thread holding the old handle, child windows
// and pop-ups of any manager alike, are given the replacement. A deleted handle's value can come
// back for the next font made, so the old handles are looked for before anything but the
// replacements has been made, and each window is looked up once.
class CFontHandOver {
public:
    CFontHandOver() = default;
    CFontHandOver(const CFontHandOver&) = delete;
    CFontHandOver& operator=(const CFontHandOver&) = delete;
    // Hands over what is still collected.
    ~CFontHandOver();

    // old (alive or deleted a moment ago) was replaced by replacement.
    void Replace(HFONT old, HFONT replacement);
    // Every window holding a replaced font takes its replacement; the collection is emptied.
    void Finish();
    // Replace and Finish for one font.
    static void HandOver(HFONT old, HFONT replacement);

private:
    std::unordered_map<HFONT, HFONT> m_replacements;
};

} // namespace ZvUI
