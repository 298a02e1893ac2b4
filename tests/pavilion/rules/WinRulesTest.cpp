/*
 * Checks the rule checkers that createChecker makes for ids 0 to 18, one hand at a time. Each hand
 * goes through analyseHand with its two wildcard codes and its winning tile, and acceptingRules
 * turns the analysis into the ids that accept it. A hand lists all its accepting rules, not just
 * the best one, so a change to one rule can also show up in rows written for another. Rule 11 is
 * also asked which of its two passes accepted.
 */
#include "pavilion/rules/CgMjWinRules.h"

#include "MjTestHelpers.h"

#include <gtest/gtest.h>

namespace pavilion {
namespace {

using test::acceptingRules;
using test::analyseHand;

// Fills the winTile column for a hand without a winning tile. The same tiles won on 14 also
// satisfy rules 2, 3, 9 and 10, which drop out here.
constexpr uint8_t N = CgMjTile::kNone;

TEST(MjWinRules, namesAndMultipliers)
{
    struct Row {
        uint8_t id;
        const char16_t* name;
        uint16_t multiplier;
    };
    // The multipliers follow a pattern that helps when editing: the wildcard-free rules 3, 8 and
    // 10 carry twice the value of rules 2, 7 and 9, as in 14 against 7.
    const Row rows[] = {
        {0, u"", 1},         {1, u"素胡", 2},       {2, u"捉五", 3},          {3, u"素捉五", 6},
        {4, u"混吊", 2},     {5, u"双混吊", 2},     {6, u"双混捉五", 6},      {7, u"龙", 4},
        {8, u"素龙", 8},     {9, u"捉五龙", 7},     {10, u"素捉五龙", 14},    {11, u"混吊龙", 8},
        {12, u"本混龙", 8},  {13, u"混吊本混龙", 16}, {14, u"本混捉五龙", 14}, {15, u"双混捉五龙", 14},
        {16, u"双混吊本混捉五龙", 28}, {17, u"素本龙", 16}, {18, u"素本捉五龙", 28},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.id));
        auto c = createChecker(r.id);
        // Must stop the test on null, because the next checks dereference the checker.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ruleId(), r.id);
        EXPECT_EQ(c->multiplier(), r.multiplier);
        EXPECT_EQ(c->name().text(), std::u16string(r.name));
    }
    // The first id past the table; adding a rule means adding a row and moving this bound.
    EXPECT_EQ(createChecker(19), nullptr);
    EXPECT_EQ(createChecker(255), nullptr);
}

// A near-miss row keeps the hand of a neighbouring row and changes one thing, such as the winning
// tile, the order of the wildcards or one tile, so a failure points at a single condition.
TEST(MjWinRules, rulesAcceptingEachHand)
{
    // wc1 and wc2 say which codes act as wildcards, whether or not the hand holds them. Their
    // order matters, since the suit rules look at the first one only.
    struct Row {
        const char* name;
        std::vector<uint8_t> tiles;
        uint8_t wc1, wc2, winTile;
        std::vector<int> accepted;
    };
    // One hand can be read in several ways. In the row for rule 6, tiles 14, 30 and 31 form
    // 13-14-15 for the catch-five rules or a triplet of 14 for rule 5, while 14 with 30 as the
    // pair and 33, 33, 31 as a meld satisfies rule 4. A held wildcard code counts as a wildcard
    // even in its natural place: with 0 as a wildcard, the straight from 0 to 8 loses rules 1 and
    // 8.
    const Row rows[] = {
        // Plain wins and the pair of the winning tile.
        {"plain win without wildcards", {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 33, {0, 1}},
        {"plain win with a wildcard in a meld", {0, 1, 30, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 33, {0}},
        {"no decomposition, no rule", {0, 1, 3, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 33, {}},
        {"4: winning tile paired with a wildcard", {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 30}, 30, 31, 33, {0, 4}},
        {"4 near miss: another winning tile", {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 30}, 30, 31, 2, {0}},
        {"4: a wildcard winning tile needs two wild cards in the pair",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 30, 31}, 30, 31, 31, {0, 4, 7, 11}},
        // Two wildcards in the meld the winning tile completes.
        {"5: triplet of the winning tile with two wildcards (4: or paired with one)", {0, 1, 2, 10, 11, 12, 22, 23, 24, 33, 33, 34, 30, 31}, 30, 31, 34, {0, 4, 5}},
        {"5 near miss: the winning tile is in the pair", {0, 1, 2, 10, 11, 12, 22, 23, 24, 33, 33, 34, 30, 31}, 30, 31, 33, {0}},
        {"6: 五万 between two wildcards", {14, 30, 31, 0, 1, 2, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 14, {0, 2, 4, 5, 6}},
        // Catch-five.
        {"2: catch-five with a wildcard held", {13, 14, 15, 0, 1, 30, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 14, {0, 2}},
        {"2 near miss: not won on 五万", {13, 14, 15, 0, 1, 30, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 33, {0}},
        {"2 near miss: a wildcard winning tile needs a wild 五万", {13, 14, 15, 0, 1, 30, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 30, {0}},
        {"3: catch-five without wildcards", {13, 14, 15, 0, 1, 2, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31, 14, {0, 1, 2, 3}},
        // Dragons.
        {"7: a straight", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 30, 33, 33}, 30, 31, 33, {0, 7}},
        {"8: a straight without wildcards", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 33}, 30, 31, 33, {0, 1, 7, 8}},
        {"9: a straight and a catch-five", {0, 1, 30, 3, 4, 5, 6, 7, 8, 13, 14, 15, 33, 33}, 30, 31, 14, {0, 2, 7, 9}},
        {"10: rule 9 without wildcards", {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 33, 33}, 30, 31, 14, {0, 1, 2, 3, 7, 8, 9, 10}},
        {"no winning tile: only 0, 1, 7 and 8 can accept", {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 33, 33}, 30, 31, N, {0, 1, 7, 8}},
        {"11 second pass: a straight with a wildcard-spare pair", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 30}, 30, 31, 33, {0, 4, 7, 11}},
        {"15: rule 11's fourth meld on a win on five", {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 30, 31, 33, 33}, 30, 31, 14,
         {0, 2, 4, 5, 6, 7, 9, 11, 15}},
        // Dragons in the first wildcard's suit.
        {"12: a straight in the wildcard suit", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 33}, 0, 31, 33, {0, 7, 12}},
        {"12 near miss: only the first wildcard names the suit", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 33}, 31, 0, 33, {0, 7}},
        {"17: two different wildcards held", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 31, 33, 33}, 0, 31, 33, {0, 7, 12, 17}},
        {"17 near miss: two wildcards of one code", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 0, 33, 33}, 0, 31, 33, {0, 7, 12}},
        {"13: wildcard-suit straight with a wildcard-spare pair", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 31}, 0, 31, 33,
         {0, 4, 7, 11, 12, 13, 17}},
        {"14: wildcard-suit straight with a catch-five", {10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 33, 33}, 10, 31, 14,
         {0, 2, 7, 9, 12, 14}},
        {"18: rule 14 holding two different wildcards", {10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 31, 33, 33}, 10, 31, 14,
         {0, 2, 7, 9, 12, 14, 17, 18}},
        {"16: wildcard-suit straight with a two-wildcard fourth meld", {20, 21, 22, 23, 24, 25, 26, 27, 28, 14, 20, 31, 33, 33}, 20, 31,
         14, {0, 2, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15, 16}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Compares whole lists, so an extra rule fails as surely as a missing one, and the ids
        // must be in ascending order.
        EXPECT_EQ(acceptingRules(analyseHand(r.tiles, r.wc1, r.wc2, r.winTile)), r.accepted);
    }
}

TEST(MjWinRules, ruleElevenTellsWhichPassAccepted)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> tiles;
        uint8_t winTile;
        int pass;
    };
    // The first hand also splits with 14 and 30 as the pair and 33, 33, 31 as a meld, yet pass 0
    // is expected: the fourth meld takes precedence. In the last hand the pair is two real 33s and
    // no wildcard is held, so neither pass accepts and the result is -1.
    const Row rows[] = {
        {"fourth meld", {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 30, 31, 33, 33}, 14, 0},
        {"spare pair", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 30}, 33, 1},
        {"neither", {0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23, 24, 33, 33}, 33, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CgWcSpareLongChecker::acceptingPass(analyseHand(r.tiles, 30, 31, r.winTile)), r.pass);
    }
}

}
}
