#pragma once
// The three rows only the Crest result popup shows, from the deal's state
// and the result words of the scores: what each seat did (行为), the fund
// rate and how the deal went for each seat (战况). Pure functions, one cell
// per table seat.

#include "cardgame/client/GameRecords.h"
#include "crest/rules/CrestGameState.h"

#include <array>

namespace crest {

cardgame::RecordRow buildActionRow(const CrestGameState& state);
cardgame::RecordRow buildCrestFundRow(uint32_t fundPercent);
// resultWords: the result word of each table seat from the scores.
cardgame::RecordRow buildResultRow(const CrestGameState& state, const std::array<uint32_t, 3>& resultWords);

}
