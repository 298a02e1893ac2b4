/*
 * Checks how a rule is chosen for an analysed hand and how flags change its value. A rule set
 * keeps its checkers by falling multiplier, so the first one that accepts is the most valuable.
 * The fired result carries a rule word, with the rule id in the low byte and the flags above it. A
 * combined checker built from such a word wraps the plain rule, raises its multiplier and extends
 * its name.
 */
#include "pavilion/rules/CgMjRuleSet.h"

#include "MjTestHelpers.h"
#include "pavilion/rules/CgCombinedChecker.h"

#include <gtest/gtest.h>

namespace pavilion {
namespace {

using test::analyseHand;

TEST(MjRuleSet, standardOrderIsByMultiplierThenAsAdded)
{
    CgMjRuleSet set = CgMjRuleSet::standard();
    std::vector<int> ids;
    for (size_t i = 0; i < set.checkerCount(); ++i)
        ids.push_back(set.checker(i)->ruleId());
    // Rule 0, the plain win, comes last, so it fires only when no other rule accepts.
    EXPECT_EQ(ids, (std::vector<int>{16, 18, 13, 17, 10, 14, 15, 8, 11, 12, 9, 3, 6, 7, 2, 1, 5, 4, 0}));
    // A null checker is ignored, so the count stays at 19.
    set.addChecker(nullptr);
    EXPECT_EQ(set.checkerCount(), 19u);
    set.clearCheckers();
    EXPECT_EQ(set.checkerCount(), 0u);
}

TEST(MjRuleSet, firesTheMostValuableRule)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> tiles;
        uint8_t wc1, wc2, winTile;
        uint32_t flags;
        // The whole rule word is expected, not just the id: rule 7 with flags 0x500 gives 0x507.
        int fired; // -1: none
    };
    // Some rows differ by one tile. Wildcard 30 in place of the natural 2 turns rule 1 into the
    // plain win, and 30 in place of 24 turns rule 8 into rule 7.
    const Row rows[] = {
        {"no decomposition", {0, 1, 3, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 33, 0, -1},
        {"plain win", {0, 1, 30, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 33, 0, 0},
        {"1 before 5 and 4 at multiplier 2", {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 33, 0, 1},
        {"8 over 7", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 33}, 30, 31, 33, 0, 8},
        {"9 over 7 and 2", {0, 1, 30, 3, 4, 5, 6, 7, 8, 13, 14, 15, 33, 33}, 30, 31, 14, 0, 9},
        {"13 before 17 at multiplier 16", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 31}, 0, 31, 33, 0, 13},
        {"16 first", {20, 21, 22, 23, 24, 25, 26, 27, 28, 14, 20, 31, 33, 33}, 20, 31, 14, 0, 16},
        {"flags go into the rule word", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 30, 33, 33}, 30, 31, 33, 0x500, 0x507},
    };
    CgMjRuleSet set = CgMjRuleSet::standard();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CgMjHandAnalysis a = analyseHand(r.tiles, r.wc1, r.wc2, r.winTile);
        // The search leaves the flags at 0, so they are set before the rules are asked.
        a.flags = r.flags;
        auto fired = set.findFiredChecker(a);
        if (r.fired == -1) {
            EXPECT_EQ(fired, nullptr);
        } else {
            ASSERT_NE(fired, nullptr);
            EXPECT_EQ(fired->ruleId(), r.fired);
        }
    }
}

TEST(MjRuleSet, fiveBeforeFourWhenBothAccept)
{
    // Rules 5 and 4 both accept (see the rules table); 5 was added first.
    CgMjHandAnalysis a = analyseHand({14, 30, 31, 0, 1, 2, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 14);
    CgMjRuleSet set;
    // Rule 0 goes in first although its multiplier is the lowest, so the sort has to move it back
    // while keeping 5 ahead of 4.
    set.addChecker(createChecker(0));
    set.addChecker(createChecker(5));
    set.addChecker(createChecker(4));
    set.sortCheckers();
    auto fired = set.findFiredChecker(a);
    ASSERT_NE(fired, nullptr);
    EXPECT_EQ(fired->ruleId(), 5);
}

TEST(MjRuleSet, emptySetFiresNothing)
{
    // The hand is complete, a run and a pair, so the null result comes from the empty set alone.
    CgMjHandAnalysis a = analyseHand({0, 1, 2, 33, 33}, 30, 31, 33);
    EXPECT_EQ(CgMjRuleSet().findFiredChecker(a), nullptr);
}

TEST(MjCombinedChecker, flagsRaiseMultiplierAndName)
{
    struct Row {
        const char* name;
        uint16_t word;
        uint16_t multiplier;
        std::u16string text;
    };
    // A single kong bit doubles the multiplier and the dealer's first turn multiplies it by 8:
    // rule 7 goes from 4 to 4 * 2 * 8 = 64 with both. Rule 16 is worth 28, hence 28 * 16 = 448. In
    // the name, the dealer's part comes before the kong and the rule's own text last.
    const Row rows[] = {
        {"plain rule", 0x0007, 4, u"龙"},
        {"exposed kong", 0x0107, 8, u"明杠杠开龙"},
        {"concealed kong", 0x0207, 8, u"暗杠杠开龙"},
        {"both kong bits: neither applies", 0x0307, 4, u"龙"},
        {"dealer's first", 0x0407, 32, u"天胡龙"},
        {"dealer's first after an exposed kong", 0x0507, 64, u"天胡明杠杠开龙"},
        {"dealer's first after a concealed kong", 0x0607, 64, u"天胡暗杠杠开龙"},
        {"the largest product", 0x0510, 448, u"天胡明杠杠开双混吊本混捉五龙"},
        {"plain win after a kong", 0x0100, 2, u"明杠杠开"},
        {"unknown rule with flags", 0x0113, 0, u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto c = CgMjRuleSet::createFiredChecker(r.word);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ruleId(), r.word);
        EXPECT_EQ(c->multiplier(), r.multiplier);
        EXPECT_EQ(c->name().text(), r.text);
        EXPECT_EQ(c->name().utf8(), NzFoundation::CzString(r.text).utf8());
    }
    // Id 0x13 is 19, one past the last standard rule. Without flags there is no checker at all,
    // whereas 0x0113 above still gives one, with multiplier 0 and no text.
    EXPECT_EQ(CgMjRuleSet::createFiredChecker(0x0013), nullptr);
}

TEST(MjCombinedChecker, checksTheExactFlags)
{
    CgMjHandAnalysis a = analyseHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 30, 33, 33}, 30, 31, 33);
    CgCombinedChecker c(0x0507, createChecker(7));
    a.flags = 0x500;
    EXPECT_TRUE(c.check(a));
    // The kong bit alone is part of 0x500, but the flags must be equal, not merely overlap.
    a.flags = 0x100;
    EXPECT_FALSE(c.check(a));
    // With matching flags again, the two refusals below come from the inner rule: one does not
    // accept the hand, the other is missing.
    a.flags = 0x500;
    EXPECT_FALSE(CgCombinedChecker(0x0508, createChecker(8)).check(a)); // rule 8 needs no wildcard held
    EXPECT_FALSE(CgCombinedChecker(0x0513, nullptr).check(a));
}

}
}
