#include "cardgame/cards/Shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

namespace {

// A generator that replays fixed values, to reach the rejection path.
struct Replay {
    std::vector<uint32_t> values;
    size_t next = 0;
    uint32_t operator()() { return values[next++ % values.size()]; }
};

TEST(Shuffle, DrawBelowRejectsTheBiasedTail)
{
    // For bound 10 the top 6 values of the 32-bit range would favour 0..5.
    Replay r{{UINT32_MAX, UINT32_MAX - 3, 23}};
    EXPECT_EQ(cardgame::drawBelow(r, 10), 3u);
    EXPECT_EQ(r.next, 3u);
}

TEST(Shuffle, EveryDealIsAPermutationAndEveryCardReachesEveryPlace)
{
    constexpr size_t kCards = 54;
    constexpr int kDeals = 54000;
    std::mt19937 rng(2024);
    std::array<std::array<int, kCards>, kCards> seen{}; // seen[card][place]
    for (int d = 0; d < kDeals; ++d) {
        std::array<uint8_t, kCards> deck;
        std::iota(deck.begin(), deck.end(), 0);
        cardgame::shuffleDeck(deck, rng);
        std::array<uint8_t, kCards> sorted = deck;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < kCards; ++i)
            ASSERT_EQ(sorted[i], i);
        for (size_t place = 0; place < kCards; ++place)
            ++seen[deck[place]][place];
    }
    // Each (card, place) pair is expected 1,000 times; a fixed seed makes this
    // exact, and a biased shuffle (say the last card never moving) shows far outside.
    for (size_t card = 0; card < kCards; ++card)
        for (size_t place = 0; place < kCards; ++place) {
            EXPECT_GT(seen[card][place], 850) << card << " at " << place;
            EXPECT_LT(seen[card][place], 1150) << card << " at " << place;
        }
}

}
