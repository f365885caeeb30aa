#pragma once
// Test helper: the calling thread's processor time, for hang guards only (ten times a case's
// quiet figure): what a test judges is work it counts, since processor time too grows with a
// slower or busier machine (a wall clock more so).

#include <windows.h>

namespace thread_time {

// Milliseconds of processor time (user and kernel) the calling thread has used.
inline ULONGLONG CpuMs()
{
    FILETIME created, ended, kernel, user;
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000;
}

// Processor time of this thread since it was made.
class Stopwatch {
public:
    Stopwatch() : m_start(CpuMs()) {}
    ULONGLONG Ms() const { return CpuMs() - m_start; }

private:
    ULONGLONG m_start;
};

} // namespace thread_time
