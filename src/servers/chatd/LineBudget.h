#pragma once
// How many chat lines a connection may still send: a bucket that holds up to
// `burst` lines and refills at `perSecond` lines a second. One frame may carry
// many commands, so the frame limit alone would let one client make the server
// send thousands of lines to every member of a room. Time comes in as an input.

#include <cstdint>

namespace chatd {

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
