#pragma once
// Fonts of one resource set by face, size and styles, kept beside the map by id, so that a font
// asked for by these (the markup does so with every tag) is found at once.

#include <windows.h>

#include <cstddef>
#include <string>
#include <unordered_map>

namespace ZvUI {

class CUIStringMap;
struct UIFontInfo;

// The table answers only what the map holds now. It keeps the map's change count as of its last
// reading; the manager reports each change it makes right after the map made it (Added, Removed,
// Cleared), which moves the table on by exactly that change. Any other change, made through
// CPaintManagerUI::GetFontMap, leaves the counts apart, and the table reads the whole map again
// before it answers. A record is answered only when its face, size and styles are the ones asked
// for. Nothing here takes a map as unchanged from a record's address, a handle or a count of
// records: the allocator gives a freed record's address to the next one.
class CUIFontTable {
public:
    // The record of fonts with exactly this face, size and styles, or null. Equal records under
    // several ids are one font here: one of them is answered.
    UIFontInfo* Find(const CUIStringMap& fonts, LPCWSTR face, int size, bool bold, bool underline, bool italic);
    // The map has just taken info.
    void Added(const CUIStringMap& fonts, UIFontInfo* info);
    // The map has just let go of info, which is not freed yet.
    void Removed(const CUIStringMap& fonts, const UIFontInfo* info);
    // The map has just been emptied.
    void Cleared(const CUIStringMap& fonts);
    // Grows whenever a font may have left the map, by the manager or by hand: an id found taken
    // stays taken until it changes.
    unsigned GetRemovals(const CUIStringMap& fonts);

private:
    struct Key {
        std::wstring face;
        int size = 0;
        unsigned styles = 0;
        bool operator==(const Key& other) const
        {
            return size == other.size && styles == other.styles && face == other.face;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        UIFontInfo* info = nullptr;
        // Records with this key in the map, the answered one included.
        int count = 0;
    };

    static Key KeyOf(const UIFontInfo& info);
    // True when the map's last change is the one being reported; otherwise the table is marked
    // to be read again.
    bool Follows(const CUIStringMap& fonts);
    // A change the manager did not report marks the table to be read again.
    void CatchUp(const CUIStringMap& fonts);
    void Insert(UIFontInfo* info);
    void Rebuild(const CUIStringMap& fonts);

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    // The map's change count that the entries reflect.
    unsigned m_changes = 0;
    bool m_stale = false;
    unsigned m_removals = 0;
};

} // namespace ZvUI
