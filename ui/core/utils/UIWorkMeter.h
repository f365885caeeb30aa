#pragma once
// Steps of the framework's per-item walks (items compared, visited or shifted), one of the work
// counts; the framework never reads it.

#include "UIWorkCounts.h"

namespace ZvUI::work_meter {

inline void Count(unsigned long long steps)
{
    work_count::Add(work_count::kListSteps, steps);
}

inline unsigned long long Read()
{
    return work_count::Read(work_count::kListSteps);
}

} // namespace ZvUI::work_meter
