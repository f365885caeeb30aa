// The selection set of a list: an ordered vector beside a set of the same indices.
#include "list/ListSelection.h"

#include "utils/UIWorkMeter.h"

namespace ZvUI {

bool CListSelection::Add(int index)
{
    if (!m_members.insert(index).second)
        return false;
    m_order.push_back(index);
    return true;
}

bool CListSelection::Remove(int index)
{
    if (m_members.erase(index) == 0)
        return false;
    // The latest selections are the likeliest to go: look from the back.
    for (size_t pos = m_order.size(); pos-- > 0;) {
        if (m_order[pos] == index) {
            work_meter::Count(m_order.size() - pos);
            m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(pos));
            return true;
        }
    }
    return true;
}

void CListSelection::RemoveAt(int pos)
{
    const auto at = static_cast<size_t>(pos);
    m_members.erase(m_order[at]);
    work_meter::Count(m_order.size() - at);
    m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(at));
}

void CListSelection::Empty()
{
    // The buckets of a large selection go too: clearing them costs their number every time.
    std::vector<int>().swap(m_order);
    std::unordered_set<int>().swap(m_members);
    m_hint = 0;
}

int CListSelection::Next(int after) const
{
    if (m_order.empty())
        return -1;
    if (after < 0)
        return m_order.front();
    if (!Has(after))
        return -1;
    size_t pos = m_hint < m_order.size() && m_order[m_hint] == after ? m_hint : m_order.size();
    if (pos == m_order.size()) {
        for (pos = 0; pos < m_order.size() && m_order[pos] != after; ++pos) {
        }
        work_meter::Count(pos + 1);
    }
    if (pos + 1 >= m_order.size())
        return -1;
    m_hint = pos + 1;
    return m_order[pos + 1];
}

} // namespace ZvUI
