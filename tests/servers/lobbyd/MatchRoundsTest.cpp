// The match's rounds: what one hand does to a player's stage, and who won it.
#include "servers/common/MatchRounds.h"

#include <gtest/gtest.h>

namespace {

using servers::RoundResult;

// Odd stages 1, 3, 5 and 7 hold the right to play round (stage + 1) / 2; a win adds 2 and a loss
// adds 1, so an even stage means knocked out. Stage 3 is round 2: won gives 5, lost gives 4.
// Stages 0, 9, the even ones and unknown ones must come back unchanged whatever the result.
TEST(MatchRounds, AStageGoesOnOrOutByTheRoundsResult)
{
    struct Row {
        const char* name;
        uint32_t stage;
        RoundResult result;
        uint32_t after;
    } rows[] = {
        {"round 1 won: the right to round 2", 1, RoundResult::Won, 3},
        {"round 1 lost: out before round 2", 1, RoundResult::Lost, 2},
        {"round 2 won", 3, RoundResult::Won, 5},
        {"round 2 lost", 3, RoundResult::Lost, 4},
        {"round 3 won", 5, RoundResult::Won, 7},
        {"round 3 lost", 5, RoundResult::Lost, 6},
        {"round 4 won: the match is won", 7, RoundResult::Won, 9},
        {"round 4 lost: out before round 5", 7, RoundResult::Lost, 8},
        {"a drawn hand decides nothing", 3, RoundResult::None, 3},
        {"no right yet: nothing moves", 0, RoundResult::Won, 0},
        {"knocked out: nothing moves", 4, RoundResult::Won, 4},
        {"the winner plays no more", 9, RoundResult::Lost, 9},
        {"a stage the match does not know", 11, RoundResult::Won, 11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(servers::stageAfterRound(row.stage, row.result), row.after);
    }
}

// Results stand in seat order. With {20, 20, -40, 0} the best is 20, so seats 0 and 1 win and the
// last seat loses although it paid nothing; without a positive score nobody loses either.
TEST(MatchRounds, TheBestScoreAboveZeroWinsTheHand)
{
    using R = RoundResult;
    struct Row {
        const char* name;
        std::vector<int64_t> scores;
        std::vector<RoundResult> results;
    } rows[] = {
        {"one winner, one payer", {40, -40, 0, 0}, {R::Won, R::Lost, R::Lost, R::Lost}},
        {"a self-drawn win", {-10, 30, -10, -10}, {R::Lost, R::Won, R::Lost, R::Lost}},
        {"equal best scores win together", {20, 20, -40, 0}, {R::Won, R::Won, R::Lost, R::Lost}},
        {"a drawn wall", {0, 0, 0, 0}, {R::None, R::None, R::None, R::None}},
        {"nobody above zero", {-5, -5, 0, 0}, {R::None, R::None, R::None, R::None}},
        {"no seats", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing whole vectors checks the length too: no scores must give no results.
        EXPECT_EQ(servers::roundResults(row.scores), row.results);
    }
}

}
