#pragma once
// The test policy for a table's own pauses (the deal animation's steps, a
// shake, the wait before playing by itself): the environment variable
// ATRIUM_PAUSE_PERCENT (1 to 100) shortens each to that share, so
// whole-system tests play hands faster. Unset, or out of range, the pauses
// are as given.

#include <cstdint>
#include <cstdlib>

namespace cardgame {

inline uint32_t tablePauseMs(uint32_t ms)
{
    static const long percent = [] {
        const char* v = std::getenv("ATRIUM_PAUSE_PERCENT");
        long p = v ? std::strtol(v, nullptr, 10) : 100;
        return p >= 1 && p <= 100 ? p : 100L;
    }();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms) * static_cast<uint64_t>(percent) / 100);
}

}
