#pragma once
// Steps of the framework's per-item walks (items compared, visited or shifted), summed so that a
// test can hold an operation to the work it should cost; the framework never reads it.

#include <atomic>

namespace ZvUI::work_meter {

inline std::atomic<unsigned long long> g_steps{0};

inline void Count(unsigned long long steps)
{
    g_steps.fetch_add(steps, std::memory_order_relaxed);
}

inline unsigned long long Read()
{
    return g_steps.load(std::memory_order_relaxed);
}

} // namespace ZvUI::work_meter
