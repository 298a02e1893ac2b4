// A server's cap on log lines of one kind, on a clock the test moves: which
// lines are written, and when the summary tells how many were left out.
#include "servers/common/LogLineCap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    int64_t atMs;
    // Lines offered at that moment, and how many of them may be written.
    uint32_t offered;
    uint32_t written;
    // What a summary asked for right after them tells (0: no summary yet).
    uint64_t told;
};

TEST(LogLineCapTest, WritesTheBurstThenItsRateAndTellsWhatItLeftOutOnceASecond)
{
    struct Row {
        const char* name;
        uint32_t perSecond, burst;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"a quiet server writes every line", 2, 5, {{0, 1, 1, 0}, {500, 1, 1, 0}, {3000, 5, 5, 0}, {9000, 1, 1, 0}}},
        {"a burst, then the rest left out and told a second later", 2, 5,
         {{0, 8, 5, 0}, {999, 0, 0, 0}, {1000, 0, 0, 3}, {1000, 0, 0, 0}}},
        // A second after the burst the bucket holds two lines again. The
        // lines left out just as a summary is due wait a second for theirs.
        {"a steady flood writes its rate", 2, 5,
         {{0, 8, 5, 0}, {1000, 10, 2, 11}, {2000, 10, 2, 0}, {2500, 10, 1, 0}, {3000, 10, 1, 26}}},
        {"one summary a second however the flood comes", 1, 1,
         {{0, 2, 1, 0}, {1000, 2, 1, 2}, {1500, 1, 0, 0}, {1999, 0, 0, 0}, {2000, 0, 0, 1}}},
        {"after a quiet spell the first left out is told a second later", 1, 1,
         {{0, 2, 1, 0}, {1000, 0, 0, 1}, {60000, 3, 1, 0}, {60999, 0, 0, 0}, {61000, 0, 0, 2}}},
        {"nothing left out: nothing to tell", 10, 10, {{0, 10, 10, 0}, {5000, 0, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        servers::LogLineCap cap(row.perSecond, row.burst, 0);
        for (size_t i = 0; i < row.steps.size(); ++i) {
            const Step& s = row.steps[i];
            SCOPED_TRACE(i);
            uint32_t written = 0;
            for (uint32_t line = 0; line < s.offered; ++line)
                written += cap.take(s.atMs) ? 1 : 0;
            EXPECT_EQ(written, s.written);
            EXPECT_EQ(cap.leftOut(s.atMs), s.told);
        }
    }
}

}
