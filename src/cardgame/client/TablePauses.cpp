/*
 * Scales pause lengths by one percentage shared by the whole process, 100 until set.
 */
#include "cardgame/client/TablePauses.h"

namespace cardgame {

namespace {
uint32_t g_percent = 100;
}

void setTablePausePercent(uint32_t percent) { g_percent = percent >= 1 && percent <= 100 ? percent : 100; }

uint32_t tablePauseMs(uint32_t ms)
{
    // The product is taken in 64 bits so it cannot wrap; 150 ms at 25 gives 37, rounded down.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms) * g_percent / 100);
}

}
