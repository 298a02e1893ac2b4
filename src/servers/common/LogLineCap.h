#pragma once
// How many lines of one kind a server writes to its log: a bucket of `burst`
// lines that refills at `perSecond` lines a second, so a busy moment is
// logged whole and a flood adds at most perSecond lines a second. The lines
// left out are counted and handed back for a summary line, at most once a
// second. Time comes in as an input.

#include "servers/common/LineBudget.h"

#include <cstdint>

namespace servers {

class LogLineCap {
public:
    LogLineCap(uint32_t perSecond, uint32_t burst, int64_t nowMs);

    // True when a line may be written at nowMs; false when it is left out
    // (and counted).
    bool take(int64_t nowMs);
    // The lines left out that no summary has told yet, once a second has
    // passed since the first of them was left out and since the last
    // summary; 0 otherwise. What it returns counts as told.
    uint64_t leftOut(int64_t nowMs);

private:
    LineBudget m_budget;
    uint64_t m_untold = 0;
    // When the untold lines may be told next.
    int64_t m_tellAtMs = 0;
};

}
