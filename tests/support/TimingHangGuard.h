#pragma once
// Test helper: a wall clock that catches a hang, not a slow machine. It fails only past ten times
// the quiet figure of what it times (measured alone on an idle machine); speed is the benches'.

#include <windows.h>

#include <cstdio>

namespace timing {

class HangGuard {
public:
    explicit HangGuard(ULONGLONG quietMs) : m_limit(10 * quietMs), m_start(::GetTickCount64()) {}

    ULONGLONG Ms() const { return ::GetTickCount64() - m_start; }
    ULONGLONG Limit() const { return m_limit; }
    // Past the limit; with ZV_PRINT_TIMES set, says what it took, for measuring the quiet figure.
    bool Hung(const char* what = "") const
    {
        const ULONGLONG ms = Ms();
        if (::GetEnvironmentVariableW(L"ZV_PRINT_TIMES", nullptr, 0) > 0)
            std::fprintf(stderr, "time: %s %llu ms (hang past %llu)\n", what, ms, m_limit);
        return ms > m_limit;
    }

private:
    ULONGLONG m_limit;
    ULONGLONG m_start;
};

} // namespace timing
