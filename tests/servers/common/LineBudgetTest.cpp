/*
 * Runs timed requests from a table against a line budget and checks which are granted. The steps
 * of a row share one budget started at time 0, so each answer depends on the takes before it.
 */
#include "servers/common/LineBudget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    int64_t atMs;
    bool granted;
};

TEST(LineBudgetTest, GrantsTheBurstThenRefillsAtItsRate)
{
    struct Row {
        const char* name;
        uint32_t burst;
        uint32_t perSecond;
        std::vector<Step> steps;
    };
    // At 4 a second a line takes 250 ms to return, so refused takes at 100 and 200 must keep the
    // part already refilled. When the clock falls from 5000 to 1000, the wait restarts there and
    // ends at 2000.
    const Row rows[] = {
        {"burst then refused", 2, 1, {{0, true}, {0, true}, {0, false}}},
        {"one line back after a second", 1, 1, {{0, true}, {999, false}, {1000, true}, {1000, false}}},
        {"partial refills add up", 1, 4, {{0, true}, {100, false}, {200, false}, {250, true}}},
        {"a long silence refills no more than the burst", 2, 5,
         {{0, true}, {0, true}, {86'400'000, true}, {86'400'000, true}, {86'400'000, false}}},
        {"a clock going back grants nothing", 1, 1, {{5000, true}, {1000, false}, {1999, false}, {2000, true}}},
        {"no refill at rate 0", 1, 0, {{0, true}, {1'000'000, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        servers::LineBudget budget(row.burst, row.perSecond, 0);
        for (size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(budget.take(row.steps[i].atMs), row.steps[i].granted);
        }
    }
}

}
