#pragma once
// A server's loop over whole hands with the given engine: every seat plays the
// suggested card, which the server's check must accept, until the hands are
// empty; every scoring card must end in some pile and the relative scores must
// balance.

#include "pig/rules/CGameAL.h"

#include "PigCards.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pig::test {

template <class Engine>
void playWholeHands(uint32_t tricksPerHand, uint32_t scoringCards, int64_t scoreSlack)
{
    const uint32_t users[4] = {11, 22, 33, 44};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Engine g;
        g.resetForDeal();
        g.setSeats(11, 22, 33, 44);
        if (seed % 2 == 0)
            g.setSeats(11, 22, 33, 44); // a later game of the same seating
        g.deal(rng);
        g.sortHands();
        if (g.hasShowPhase()) {
            for (uint32_t u : users)
                ASSERT_EQ(g.applyShow(u, CardList()), CGameAL::Refusal::None);
        }
        uint32_t tricks = 0;
        while (!g.isHandOver()) {
            g.setLeader(g.nextLeader());
            do {
                CardList pick;
                g.suggestCard(g.toPlay, pick);
                ASSERT_EQ(g.applyPlay(g.toPlay, pick), CGameAL::Refusal::None)
                    << "trick " << tricks << " user " << g.toPlay << " played " << show(pick);
            } while (!g.isTrickComplete());
            g.endTrick();
            ASSERT_LE(++tricks, tricksPerHand);
        }
        uint32_t won = 0;
        int64_t sum = 0;
        for (int s = 0; s < 4; ++s) {
            won += g.seats[s].won.count();
            sum += g.relativeScore(s);
        }
        EXPECT_EQ(won, scoringCards);
        EXPECT_LE(std::abs(sum), scoreSlack);
        g.endGame();
        EXPECT_EQ(g.lastPigHolder, g.pigHolderAtDeal);
    }
}

}
