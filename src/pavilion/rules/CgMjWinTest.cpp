#include "pavilion/rules/CgMjWinTest.h"

#include "pavilion/rules/CgMjHandSplitter.h"

#include <algorithm>

namespace pavilion {

void CgMjWinLimits::setAllowedRules(const uint32_t* ids, uint32_t count)
{
    allowedRuleIds.clear();
    for (uint32_t i = 0; ids && i < count; ++i)
        if (ids[i] != kNoRule)
            allowedRuleIds.push_back(ids[i]);
}

bool CgMjWinLimits::isRuleAllowed(const CgMjChecker* checker) const
{
    return checker && isRuleAllowed(checker->ruleId(), checker->multiplier());
}

bool CgMjWinLimits::isRuleAllowed(uint32_t ruleId, uint32_t multiplier) const
{
    if (std::find(allowedRuleIds.begin(), allowedRuleIds.end(), ruleId) != allowedRuleIds.end())
        return true;
    return multiplier >= minMultiplier;
}

uint32_t CgMjWinTest::tileCount(const CgMjWinTestInput& input)
{
    uint32_t n = 0;
    while (n < input.tiles.size() && input.tiles[n] != CgMjTile::kNone)
        ++n;
    return n;
}

CgMjCard CgMjWinTest::winTileOf(const CgMjWinTestInput& input)
{
    if (input.firstTurn && input.kongKind == 0)
        return CgMjCard();
    uint32_t n = tileCount(input);
    if (n % 3 != 2)
        return CgMjCard();
    return CgMjCard(input.tiles[n - 1]);
}

CgMjHandAnalysis CgMjWinTest::analyse(const CgMjWinTestInput& input)
{
    CgMjHandAnalysis analysis;
    analysis.decompositions.reserve(CgMjHandAnalysis::kFirstRoom);
    analyseInto(input, analysis);
    return analysis;
}

void CgMjWinTest::analyseInto(const CgMjWinTestInput& input, CgMjHandAnalysis& analysis)
{
    const uint8_t codes[2] = {input.wildcard1, input.wildcard2};
    CgMjCardList tiles(codes, 2);
    CgMjCard winTile = winTileOf(input);
    // A code that is no tile makes the hand unreadable: no decomposition.
    if (tiles.addTiles(input.tiles.data(), tileCount(input))) {
        CgMjHandSplitter splitter;
        splitter.setTiles(tiles);
        splitter.setWinTile(winTile);
        splitter.decomposeInto(analysis);
    } else {
        analysis.decompositions.clear();
        analysis.flags = 0;
        analysis.wildcardCodes = tiles.wildcardCodes();
        analysis.wildcardsHeld.clear();
    }
    analysis.setWinTile(winTile);
    if (input.firstTurn)
        analysis.flags |= kMjFlagDealerFirst;
    if (input.kongKind == 1)
        analysis.flags |= kMjFlagExposedKong;
    else if (input.kongKind == 2 || input.kongKind == 3)
        analysis.flags |= kMjFlagConcealedKong;
}

CgMjWinVerdict CgMjWinTest::isHuPai(const CgMjWinTestInput& input, const CgMjRuleSet& rules, const CgMjWinLimits& limits)
{
    CgMjWinVerdict verdict;
    verdict.firstTurn = input.firstTurn;
    if (input.winCheckDisabled) {
        verdict.firedRule = 0;
        return verdict;
    }
    verdict.firedRule = input.firedRule;

    CgMjWinTestInput state = input;
    // Only the dealer's first test of a set counts as before the first discard.
    if (input.ownUserId != input.dealerUserId)
        state.firstTurn = false;
    verdict.firstTurn = state.firstTurn;

    // The winning tile follows the flag as it stood before; the dealer-first
    // flag follows it as it stands now.
    // One analysis a thread, reused hand after hand, so that the test does not
    // allocate its list of decompositions each time (the rules may be asked
    // from the message thread and the UI thread alike).
    thread_local CgMjHandAnalysis analysis;
    analyseInto(input, analysis);
    if (!state.firstTurn)
        analysis.flags &= ~uint32_t(kMjFlagDealerFirst);

    CgMjRuleSet::Fired fired;
    if (rules.findFiredRule(analysis, fired) && limits.isRuleAllowed(fired.ruleWord, fired.multiplier)) {
        verdict.win = true;
        verdict.firedRule = fired.ruleWord;
    }
    return verdict;
}

}
