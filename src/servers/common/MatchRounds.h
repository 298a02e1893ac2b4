#pragma once
// The mahjong match's rounds, for the game server (which judges a hand) and
// the lobby server (which keeps every player's stage). A match hand is one
// round: the best score above zero wins it (equal best scores win together)
// and the others at the table are knocked out; a hand nobody won (a drawn
// wall) decides nothing and is played again.
//
// Stages: 0 no right to play yet; 2k - 1 the right to play round k (k = 1
// to 4); 2k knocked out before round k (the right must be taken again); 9 won.

#include <cstdint>
#include <vector>

namespace servers {

enum class RoundResult : uint8_t { None = 0, Won = 1, Lost = 2 };

// True for the stages that give the right to play a round.
bool mayPlayMatch(uint32_t stage);
// The stage after playing a round with that result (unchanged for None, or
// for a stage without the right to play).
uint32_t stageAfterRound(uint32_t stage, RoundResult result);
// Every seat's result of a hand from all its seats' scores (server-side
// players included, who may win a round too).
std::vector<RoundResult> roundResults(const std::vector<int64_t>& scores);

}
