/*
 * Runs whole win tests on fixed hands and checks the verdict, the fired rule word and the
 * first-turn flag that come back. The word holds the rule id in its low bits, plus 0x100 for an
 * exposed kong, 0x200 for a concealed one and 0x400 for the first turn. The analysis step and the
 * list of allowed rules are then checked on their own.
 */
#include "pavilion/rules/CgMjWinTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pavilion {
namespace {

// Fires rule 1, whose multiplier of 2 just meets a minimum of 2.
const std::vector<uint8_t> kPlainNoWildcard = {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33};
// The wildcard 30 replaces tile 2, which leaves only rule 0 with multiplier 1, below that minimum.
const std::vector<uint8_t> kPlainWithWildcard = {0, 1, 30, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33};

// Pass no more tiles than in.tiles holds; a shorter list leaves the remaining slots at their
// defaults, which the thirteen-tile row relies on.
CgMjWinTestInput makeInput(const std::vector<uint8_t>& tiles)
{
    CgMjWinTestInput in;
    std::copy(tiles.begin(), tiles.end(), in.tiles.begin());
    in.wildcard1 = 30;
    in.wildcard2 = 31;
    in.ownUserId = 7;
    in.dealerUserId = 8;
    // A preset that no winning row expects, so a losing row that reads 0x77 shows the word was
    // left untouched.
    in.firedRule = 0x77;
    return in;
}

TEST(MjWinTest, verdicts)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> tiles;
        uint8_t kongKind;
        bool firstTurn;
        bool dealer;
        bool disabled;
        uint32_t minMultiplier;
        std::vector<uint32_t> allowed;
        bool win;
        uint16_t fired;
        bool firstTurnAfter;
    };
    // An exposed kong lifts rule 0 from 1 to 2, enough for a minimum of 2 but not of 3. The
    // allowed list is matched against the whole word, so after that kong {0} does not admit 0x0100
    // but {0x0100} does.
    const Row rows[] = {
        {"win check disabled", kPlainNoWildcard, 0, true, false, true, 2, {}, false, 0, true},
        {"another player's first test: no flag, flag cleared", kPlainNoWildcard, 0, true, false, false, 2, {}, true, 0x0001, false},
        {"the dealer's first test", kPlainNoWildcard, 0, true, true, false, 2, {}, true, 0x0401, true},
        {"plain win below the minimum", kPlainWithWildcard, 0, false, false, false, 2, {}, false, 0x77, false},
        {"plain win after an exposed kong", kPlainWithWildcard, 1, false, false, false, 2, {}, true, 0x0100, false},
        {"the allowed list admits the plain win", kPlainWithWildcard, 0, false, false, false, 3, {0}, true, 0x0000, false},
        {"the allowed list does not admit it after a kong", kPlainWithWildcard, 1, false, false, false, 3, {0}, false, 0x77, false},
        {"the allowed list takes the whole rule word", kPlainWithWildcard, 1, false, false, false, 3, {0x0100}, true, 0x0100, false},
        {"the dealer's kong before the first discard", kPlainNoWildcard, 1, true, true, false, 2, {}, true, 0x0501, true},
        {"a concealed kong", kPlainNoWildcard, 2, false, false, false, 2, {}, true, 0x0201, false},
        {"kind 3 counts as concealed", kPlainNoWildcard, 3, false, false, false, 2, {}, true, 0x0201, false},
        {"a code that is no tile", {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 9, 9}, 0, false, false, false, 2, {}, false, 0x77, false},
        {"thirteen tiles", {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33}, 0, false, false, false, 2, {}, false, 0x77, false},
    };
    CgMjRuleSet rules = CgMjRuleSet::standard();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CgMjWinTestInput in = makeInput(r.tiles);
        in.kongKind = r.kongKind;
        in.firstTurn = r.firstTurn;
        in.winCheckDisabled = r.disabled;
        // Equal user ids are what make the player the dealer; makeInput keeps them different.
        if (r.dealer)
            in.dealerUserId = in.ownUserId;
        CgMjWinLimits limits;
        limits.minMultiplier = r.minMultiplier;
        limits.setAllowedRules(r.allowed.data(), uint32_t(r.allowed.size()));
        CgMjWinVerdict v = CgMjWinTest::isHuPai(in, rules, limits);
        EXPECT_EQ(v.win, r.win);
        EXPECT_EQ(v.firedRule, r.fired);
        EXPECT_EQ(v.firstTurn, r.firstTurnAfter);
    }
}

TEST(MjWinTest, winningTileAndFlags)
{
    struct Row {
        const char* name;
        uint8_t kongKind;
        bool firstTurn;
        uint8_t winTile;
        uint32_t flags;
    };
    // The last tile, 33, is the winning tile except before the first discard without a kong. The
    // flag 0x400 appears here although the player is not the dealer: analyse goes by firstTurn
    // alone, and isHuPai clears it for other players.
    const Row rows[] = {
        {"before the first discard", 0, true, CgMjTile::kNone, 0x400},
        {"after the first discard", 0, false, 33, 0},
        {"exposed kong before the first discard", 1, true, 33, 0x500},
        {"concealed kong", 2, false, 33, 0x200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CgMjWinTestInput in = makeInput(kPlainNoWildcard);
        in.kongKind = r.kongKind;
        in.firstTurn = r.firstTurn;
        CgMjHandAnalysis a = CgMjWinTest::analyse(in);
        EXPECT_EQ(a.winTile.code, r.winTile);
        EXPECT_EQ(a.flags, r.flags);
    }
}

TEST(MjWinLimits, allowedRulesSkipNoRule)
{
    CgMjWinLimits limits;
    // The 7 after a gap shows that 0xFFFFFFFF entries are skipped and do not end the list.
    const uint32_t ids[10] = {3, 0xFFFFFFFF, 7, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    limits.setAllowedRules(ids, 10);
    EXPECT_EQ(limits.allowedRuleIds, (std::vector<uint32_t>{3, 7}));
    const uint32_t none[10] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                               0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    limits.setAllowedRules(none, 10);
    EXPECT_TRUE(limits.allowedRuleIds.empty());
    EXPECT_FALSE(limits.isRuleAllowed(nullptr));
}

}
}
