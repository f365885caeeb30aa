#pragma once
// Test helper: the calling thread's processor time, for bounds on work that must hold whatever
// else the machine is doing (a wall clock on a loaded machine tells more of the load than of us).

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
