// Fonts of one resource set by face, size and styles.
#include "manager/UIFontTable.h"

#include <functional>

#include "manager/UIResources.h"
#include "utils/UIStringMap.h"

namespace ZvUI {

namespace {

// Packs the three flags into bits: bold is 1, underline 2, italic 4, so bold with italic gives 5.
unsigned Styles(bool bold, bool underline, bool italic)
{
    return (bold ? 1u : 0u) | (underline ? 2u : 0u) | (italic ? 4u : 0u);
}

} // namespace

size_t CUIFontTable::KeyHash::operator()(const Key& key) const
{
    // Size times 8 leaves the low three bits free for the style bits, so size 12 bold mixes in 97
    // before the multiply.
    return std::hash<std::wstring>()(key.face) ^ (static_cast<size_t>(key.size) * 8 + key.styles) * 0x9E3779B1u;
}

CUIFontTable::Key CUIFontTable::KeyOf(const UIFontInfo& info)
{
    return Key{info.faceName.GetData(), info.size, Styles(info.bold, info.underline, info.italic)};
}

UIFontInfo* CUIFontTable::Find(const CUIStringMap& fonts, LPCWSTR face, int size, bool bold, bool underline,
                               bool italic)
{
    // Changes the table was not told of are caught first, so a stale table is rebuilt before any
    // lookup; a null face searches as an empty string.
    CatchUp(fonts);
    if (m_stale)
        Rebuild(fonts);
    const Key key{face != nullptr ? face : L"", size, Styles(bold, underline, italic)};
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return nullptr;
    // The stored key no longer matches the record's current fields.
    if (!(KeyOf(*found->second.info) == key)) {
        // A record changed in place through the map: read the map again.
        Rebuild(fonts);
        found = m_entries.find(key);
        if (found == m_entries.end())
            return nullptr;
    }
    return found->second.info;
}

bool CUIFontTable::Follows(const CUIStringMap& fonts)
{
    // The table keeps pace only when the map's change count is exactly one past the recorded
    // count; any gap marks it stale, and the next Find rebuilds it.
    if (!m_stale && fonts.GetChangeCount() == m_changes + 1) {
        ++m_changes;
        return true;
    }
    CatchUp(fonts);
    m_stale = true;
    return false;
}

void CUIFontTable::Added(const CUIStringMap& fonts, UIFontInfo* info)
{
    if (Follows(fonts))
        Insert(info);
}

void CUIFontTable::Removed(const CUIStringMap& fonts, const UIFontInfo* info)
{
    // Counted even when the table is not keeping pace.
    ++m_removals;
    if (!Follows(fonts))
        return;
    const auto found = m_entries.find(KeyOf(*info));
    if (found == m_entries.end()) {
        m_stale = true;
        return;
    }
    Entry& entry = found->second;
    if (entry.info != info) {
        // The entry points at a different record of the same key, so only the count drops.
        --entry.count;
    } else if (entry.count > 1) {
        // Another record of this key remains; which one is found by reading the map again.
        m_stale = true;
    } else {
        m_entries.erase(found);
    }
}

void CUIFontTable::Cleared(const CUIStringMap& fonts)
{
    m_entries.clear();
    m_changes = fonts.GetChangeCount();
    // An empty map needs no rebuild.
    m_stale = fonts.GetSize() != 0;
    ++m_removals;
}

unsigned CUIFontTable::GetRemovals(const CUIStringMap& fonts)
{
    // Catching up first makes untracked changes count as removals too.
    CatchUp(fonts);
    return m_removals;
}

void CUIFontTable::CatchUp(const CUIStringMap& fonts)
{
    if (fonts.GetChangeCount() == m_changes)
        return;
    // Changed by hand: anything may have left or come.
    m_changes = fonts.GetChangeCount();
    m_stale = true;
    ++m_removals;
}

void CUIFontTable::Insert(UIFontInfo* info)
{
    Entry& entry = m_entries[KeyOf(*info)];
    // The first record of a key is the one Find returns; later ones only raise the count.
    if (entry.count++ == 0)
        entry.info = info;
}

void CUIFontTable::Rebuild(const CUIStringMap& fonts)
{
    m_entries.clear();
    fonts.ForEach([this](LPCWSTR, LPVOID data) {
        // Null values in the map are skipped.
        if (auto* info = static_cast<UIFontInfo*>(data))
            Insert(info);
    });
    m_changes = fonts.GetChangeCount();
    m_stale = false;
}

} // namespace ZvUI
