#pragma once
// The deal's shuffle, one for every card game: Fisher-Yates with an unbiased
// index draw of our own, so that a seed deals the same cards with every
// standard library (tests and replays rely on seeded deals).

#include <cstddef>
#include <cstdint>
#include <utility>

namespace cardgame {

// A number in [0, bound) from a generator of 32-bit values, without modulo bias.
template <class Rng>
uint32_t drawBelow(Rng& rng, uint32_t bound)
{
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t x = static_cast<uint32_t>(rng());
    while (x >= limit)
        x = static_cast<uint32_t>(rng());
    return x % bound;
}

template <class Deck, class Rng>
void shuffleDeck(Deck& deck, Rng& rng)
{
    for (size_t i = deck.size(); i > 1; --i)
        std::swap(deck[i - 1], deck[drawBelow(rng, static_cast<uint32_t>(i))]);
}

}
