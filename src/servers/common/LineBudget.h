#pragma once
// How many lines may still go out: a bucket that holds up to `burst` lines
// and refills at `perSecond` lines a second (a connection's chat lines, a
// server's log lines of one kind). Time comes in as an input.

#include <cstdint>

namespace servers {

class LineBudget {
public:
    LineBudget() = default;
    LineBudget(uint32_t burst, uint32_t perSecond, int64_t nowMs);

    // Takes one line from the budget at nowMs; false when none is left.
    bool take(int64_t nowMs);

private:
    void refill(int64_t nowMs);

    uint32_t m_burst = 0;
    uint32_t m_perSecond = 0;
    // Kept in thousandths of a line so that slow refill rates add up exactly.
    uint64_t m_milliLines = 0;
    int64_t m_lastMs = 0;
};

}
