#include "pavilion/rules/CgMjWinTest.h"

#include "MjRandomHands.h"
#include "MjTestHelpers.h"

#include <gtest/gtest.h>

namespace pavilion {
namespace {

using test::analyseHand;
using test::completeHand;
using test::RandomHand;
using test::ReferenceChecker;

// Any hand of four sets and a pair, with any tiles turned into wildcards, is
// complete; changing one tile so that no split is left makes it incomplete.
TEST(MjWinProperty, completeHandsAreRecognised)
{
    const CgMjRuleSet rules = CgMjRuleSet::standard();
    std::mt19937 rng(20240607);
    int broken = 0;
    for (int round = 0; round < 3000; ++round) {
        const int wildcards = round % 4;
        RandomHand h = completeHand(rng, wildcards);
        SCOPED_TRACE(::testing::Message() << "round " << round << " wildcards " << int(h.wc1) << "," << int(h.wc2)
                                          << " tiles " << ::testing::PrintToString(std::vector<int>(h.tiles.begin(), h.tiles.end())));
        ASSERT_TRUE(ReferenceChecker::isComplete(h));
        CgMjHandAnalysis a = analyseHand(h.tiles, h.wc1, h.wc2);
        ASSERT_GT(a.decompositionCount(), 0u);
        auto fired = rules.findFiredChecker(a);
        ASSERT_NE(fired, nullptr);

        // Change one tile to another kind.
        RandomHand changed = h;
        size_t i = rng() % changed.tiles.size();
        uint8_t t;
        do {
            t = test::randomTile(rng);
        } while (t == changed.tiles[i] || test::countOf(changed.tiles, t) >= 4);
        changed.tiles[i] = t;
        bool complete = ReferenceChecker::isComplete(changed);
        broken += complete ? 0 : 1;
        SCOPED_TRACE(::testing::Message() << "changed slot " << i << " to " << int(t));
        EXPECT_EQ(analyseHand(changed.tiles, changed.wc1, changed.wc2).decompositionCount() > 0, complete);
    }
    EXPECT_GT(broken, 1000); // most changes break the hand
}

}
}
