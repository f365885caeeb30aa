// What building layouts may cost a window.
#include "control/LayoutCost.h"

#include <utility>

#include "utils/UIWorkCounts.h"

namespace ZvUI {
namespace layout_cost {

namespace {

// Layouts are built on the thread of their window; one budget is in force at a time.
std::shared_ptr<LayoutBudget> g_current;
Charge* g_account = nullptr;

bool Check(LayoutBudget& budget, long long more)
{
    if (!budget.refused && budget.Total() + more > kMaxUnits)
        budget.refused = true;
    return !budget.refused;
}

} // namespace

bool Spend(long long units)
{
    work_count::Add(work_count::kCharged, units > 0 ? static_cast<unsigned long long>(units) : 0);
    if (!g_current)
        return true;
    if (g_current->refused)
        return false;
    if (g_account != nullptr)
        g_account->Add(g_current, units);
    else
        g_current->work += units;
    return Check(*g_current, 0);
}

bool Fits(long long units)
{
    return !g_current || Check(*g_current, units);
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
    return g_current && g_current->refused;
}

LayoutBudget* Current()
{
    return g_current.get();
}

Scope::Scope(std::shared_ptr<LayoutBudget> budget) : m_own(!g_current && budget)
{
    if (!m_own)
        return;
    budget->work = 0;
    budget->refused = budget->refusedHolding >= 0 && budget->Total() >= budget->refusedHolding;
    if (!budget->refused)
        budget->refusedHolding = -1;
    g_current = std::move(budget);
}

Scope::~Scope()
{
    if (!m_own)
        return;
    // The work was this build's; what the build made and kept is held.
    g_current->work = 0;
    if (g_current->refused)
        g_current->refusedHolding = g_current->Total();
    g_current.reset();
}

void Charge::Add(const std::shared_ptr<LayoutBudget>& budget, long long units)
{
    // A control is charged by the one build that makes it.
    if (m_budget != budget) {
        GiveBack();
        m_budget = budget;
    }
    m_units += units;
    budget->held += units;
}

void Charge::GiveBack()
{
    if (m_budget)
        m_budget->held -= m_units;
    m_budget.reset();
    m_units = 0;
}

void Charge::MoveTo(const std::shared_ptr<LayoutBudget>& budget)
{
    if (!m_budget || !budget || m_budget == budget)
        return;
    m_budget->held -= m_units;
    m_budget = budget;
    m_budget->held += m_units;
}

Account::Account(Charge& charge) : m_outer(g_account)
{
    g_account = &charge;
}

Account::~Account()
{
    g_account = m_outer;
}

} // namespace layout_cost
} // namespace ZvUI
