#pragma once
// What a build, a layout and a DPI change did, by kind, summed so that a test can hold a skin to
// the work it should cost whatever the machine's speed; the framework never reads it.

#include <atomic>

namespace ZvUI::work_count {

enum Kind {
    kCharged,   // layout budget units asked for, whether a budget was in force or not
    kPlaced,    // controls given a position
    kMeasured,  // controls and containers asked for their size
    kFontsMade, // fonts made through GDI
    kMapSteps,  // string map entries and buckets visited
    kTextCalls, // messages sent to a rich edit's text services
    kTrackRequests, // requests to the system to track the pointer (TrackMouseEvent)
    kListSteps, // items of the manager's and containers' lists compared, visited or shifted
    kKinds
};

inline std::atomic<unsigned long long> g_counts[kKinds];

inline void Add(Kind kind, unsigned long long n = 1)
{
    g_counts[kind].fetch_add(n, std::memory_order_relaxed);
}

inline unsigned long long Read(Kind kind)
{
    return g_counts[kind].load(std::memory_order_relaxed);
}

} // namespace ZvUI::work_count
