#pragma once
// String-keyed hash map of untyped pointers, with move-to-front lookups.

#include <windows.h>

#include <functional>

namespace ZvUI {

// Owns its nodes and key copies, never the values.
class CUIStringMap {
public:
    static constexpr int kDefaultBuckets = 83;

    // A map made without a count grows as it fills, so a lookup stays a few steps however many
    // keys it holds; one made with a count keeps it (its order is that count's bucket order).
    CUIStringMap();
    explicit CUIStringMap(int buckets);
    CUIStringMap(const CUIStringMap&) = delete;
    CUIStringMap& operator=(const CUIStringMap&) = delete;
    ~CUIStringMap();

    // h = h*33 + c over the characters from last to first, wrapping.
    static UINT HashKey(LPCWSTR key);

    // A found node moves to the head of its bucket when moveToFront is set.
    LPVOID Find(LPCWSTR key, bool moveToFront = true) const;
    // False when the key is present already or the map has no buckets.
    bool Insert(LPCWSTR key, LPVOID data);
    // Returns the previous value, or null when the key was new.
    LPVOID Set(LPCWSTR key, LPVOID data);
    bool Remove(LPCWSTR key);
    void RemoveAll();
    // Drops every item; n buckets afterwards (no minimum here).
    int Resize(int n);
    int GetSize() const { return m_nCount; }
    // Grows with every insert, set, remove and resize: a value freed and a new one stored at its
    // address under the same key still reads as a change.
    unsigned GetChangeCount() const { return m_changes; }

    // Keys in bucket order, last bucket first; null past the end. Asking for the next index
    // after the last one asked for is one step, so a walk by index is linear while the map
    // does not change (a lookup that moves a key to the front changes it).
    LPCWSTR GetAt(int index) const;
    LPCWSTR operator[](int index) const { return GetAt(index); }

    // Every key with its value, in GetAt's order; the map must not change during the walk.
    void ForEach(const std::function<void(LPCWSTR key, LPVOID data)>& visit) const;
    // The first key, in the same order, whose item matches; null when none does.
    LPCWSTR FindKeyIf(const std::function<bool(LPCWSTR key, LPVOID data)>& match) const;

private:
    struct Node;
    Node* FindNode(LPCWSTR key, UINT* bucket) const;
    // Makes the buckets a default map has put off; false when the map has none.
    bool HasBuckets();
    void Grow();
    void ForgetCursor() const { m_cursorIndex = -1; }

    Node** m_aT = nullptr;
    int m_nBuckets = 0;
    int m_nCount = 0;
    bool m_grows = false;
    // Made without a count and not given buckets yet.
    bool m_deferred = false;
    // Where the last GetAt ended.
    mutable int m_cursorIndex = -1;
    mutable int m_cursorBucket = 0;
    mutable Node* m_cursorNode = nullptr;
    unsigned m_changes = 0;
};

} // namespace ZvUI
