#pragma once
// The rows a list has selected: their indices in the order they were selected, each once, with
// membership answered without a walk.

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace ZvUI {

class CListSelection {
public:
    bool IsEmpty() const { return m_order.empty(); }
    int GetSize() const { return static_cast<int>(m_order.size()); }
    // The index selected at position pos of the order (0 <= pos < GetSize()).
    int At(int pos) const { return m_order[static_cast<size_t>(pos)]; }
    bool Has(int index) const { return m_members.count(index) != 0; }
    // Appends index when it is not selected yet; true when it was added.
    bool Add(int index);
    // False when index was not selected.
    bool Remove(int index);
    // Takes out the entry at position pos of the order.
    void RemoveAt(int pos);
    void Empty();
    // Every selected index i becomes renumber(i); the order stays.
    template <class Renumber>
    void RenumberAll(Renumber renumber)
    {
        // Rows come and go one by one: the cost is the selection's size, never the buckets a
        // larger selection once needed (clearing walks them all).
        std::unordered_set<int> members;
        members.reserve(m_order.size());
        for (int& index : m_order) {
            index = renumber(index);
            members.insert(index);
        }
        m_members.swap(members);
    }
    // The index after `after` in the order, the first one for a negative `after`; -1 at the end
    // or when `after` is not selected.
    int Next(int after) const;

private:
    std::vector<int> m_order;
    std::unordered_set<int> m_members;
    // Where the last Next found `after`: walking the order with Next costs a step a call.
    mutable size_t m_hint = 0;
};

} // namespace ZvUI
