/*
 * Judges a hand from its scores and moves a player's stage on by that result.
 */
#include "servers/common/MatchRounds.h"

#include <algorithm>

namespace servers {

namespace {
constexpr uint32_t kWon = 9;
}

bool mayPlayMatch(uint32_t stage) { return stage % 2 == 1 && stage < kWon; }

// From stage 3, Won gives 5 and Lost gives 4; from 7, Won gives 9, where mayPlayMatch turns false.
uint32_t stageAfterRound(uint32_t stage, RoundResult result)
{
    if (!mayPlayMatch(stage) || result == RoundResult::None)
        return stage;
    // Round k (stage 2k - 1): on to round k + 1 (2k + 1), or out before it (2k).
    return result == RoundResult::Won ? stage + 2 : stage + 1;
}

std::vector<RoundResult> roundResults(const std::vector<int64_t>& scores)
{
    std::vector<RoundResult> out(scores.size(), RoundResult::None);
    if (scores.empty())
        return out;
    const int64_t best = *std::max_element(scores.begin(), scores.end());
    if (best <= 0)
        return out;
    // Scores 5, 5, -10 give Won, Won, Lost.
    for (size_t i = 0; i < scores.size(); ++i)
        out[i] = scores[i] == best ? RoundResult::Won : RoundResult::Lost;
    return out;
}

}
