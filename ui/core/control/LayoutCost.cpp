// What building one layout may cost.
#include "control/LayoutCost.h"

namespace ZvUI {
namespace layout_cost {

namespace {

// Layouts are built on the thread of their window; one budget is in force at a time.
LayoutBudget* g_current = nullptr;

} // namespace

bool Spend(long long units)
{
    if (g_current == nullptr)
        return true;
    if (g_current->refused)
        return false;
    g_current->spent += units;
    if (g_current->spent > kMaxUnits)
        g_current->refused = true;
    return !g_current->refused;
}

long long ForLength(long long length)
{
    return 1 + length / kCharsPerUnit;
}

long long ForList(long long length)
{
    return kList + length / kListCharsPerUnit;
}

bool Exhausted()
{
    return g_current != nullptr && g_current->refused;
}

LayoutBudget* Current()
{
    return g_current;
}

Scope::Scope(LayoutBudget& budget) : m_own(g_current == nullptr)
{
    if (m_own)
        g_current = &budget;
}

Scope::~Scope()
{
    if (m_own)
        g_current = nullptr;
}

} // namespace layout_cost
} // namespace ZvUI
