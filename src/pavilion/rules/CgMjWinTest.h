#pragma once
// The win test of the own hand: whether the concealed tiles win, under which
// rule word, and whether the table's limits allow declaring it. Pure: the
// hand passes its state in and stores the verdict's fired rule word and
// first-turn flag back.

#include "pavilion/rules/CgMjHandAnalysis.h"
#include "pavilion/rules/CgMjRuleSet.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pavilion {

// The table's limits, sent by the server (CmMjWinRuleLimit).
class CgMjWinLimits {
public:
    static constexpr uint32_t kNoRule = 0xFFFFFFFFu;

    uint32_t minMultiplier = 2;
    std::vector<uint32_t> allowedRuleIds;

    // Replaces the list with the given ids, leaving out 0xFFFFFFFF.
    void setAllowedRules(const uint32_t* ids, uint32_t count);
    // A checker passes when its rule id (the whole rule word for a combined
    // checker) is in the list, or its multiplier reaches minMultiplier.
    bool isRuleAllowed(const CgMjChecker* checker) const;
    bool isRuleAllowed(uint32_t ruleId, uint32_t multiplier) const;
};

// The hand's state the test reads.
struct CgMjWinTestInput {
    // The concealed tiles in slot order; the first 255 ends the hand.
    std::array<uint8_t, 14> tiles;
    uint8_t wildcard1 = CgMjTile::kNone;
    uint8_t wildcard2 = CgMjTile::kNone;
    // The own kong of this turn: 0 none, 1 exposed or added, 2 concealed.
    uint8_t kongKind = 0;
    // Set at every reset of the hand, cleared by the player's first discard.
    bool firstTurn = true;
    bool winCheckDisabled = false;
    uint32_t ownUserId = 0;
    uint32_t dealerUserId = 0;
    // The hand's fired rule word before the test; a refused win leaves it.
    uint16_t firedRule = 0;

    CgMjWinTestInput() { tiles.fill(CgMjTile::kNone); }
};

struct CgMjWinVerdict {
    bool win = false;
    // The rule word to declare (the input's when no rule may be declared, 0
    // when the win check is disabled).
    uint16_t firedRule = 0;
    // The hand's first-turn flag after the test: only the dealer keeps it.
    bool firstTurn = true;
};

class CgMjWinTest {
public:
    static CgMjWinVerdict isHuPai(const CgMjWinTestInput& input, const CgMjRuleSet& rules, const CgMjWinLimits& limits);
    // The analysis the test decides on, flags included.
    static CgMjHandAnalysis analyse(const CgMjWinTestInput& input);
    // The same into out, keeping the room of its list (see decomposeInto).
    static void analyseInto(const CgMjWinTestInput& input, CgMjHandAnalysis& out);
    // The winning tile: none before the first discard without a kong, else the
    // last tile when the hand holds 2, 5, 8, 11 or 14.
    static CgMjCard winTileOf(const CgMjWinTestInput& input);
    static uint32_t tileCount(const CgMjWinTestInput& input);
};

}
