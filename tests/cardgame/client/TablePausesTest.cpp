// The share a program sets for a table's own pauses.
#include "cardgame/client/TablePauses.h"

#include <gtest/gtest.h>

namespace {

TEST(TablePauses, ASetShareShortensEachPauseAndAnyOtherKeepsThemAsGiven)
{
    // The result is rounded down: 1% of 150 is 1.5 and gives 1. The share of 0 follows 50 and
    // still gives 1500, so a share out of range restores the full pause.
    const struct {
        uint32_t percent;
        uint32_t ms;
        uint32_t expected;
    } rows[] = {
        {100, 1500, 1500}, {20, 1500, 300}, {20, 5500, 1100}, {1, 150, 1}, {50, 1, 0},
        {0, 1500, 1500},   {101, 1500, 1500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.percent << "% of " << row.ms);
        cardgame::setTablePausePercent(row.percent);
        EXPECT_EQ(cardgame::tablePauseMs(row.ms), row.expected);
    }
    // The share outlives this test, so later tests in the same program need it back at 100.
    cardgame::setTablePausePercent(100);
}

}
