#pragma once
// Random plays of a chosen kind and random hands, for the property test and the
// benchmark.

#include "lord/rules/CardList.h"
#include "lord/rules/LordGameState.h"

#include <random>

namespace lordtest {

inline uint32_t pick(std::mt19937& rng, uint32_t lo, uint32_t hi) // inclusive
{
    return lo + static_cast<uint32_t>(rng() % (hi - lo + 1));
}

// Adds k cards of value v, suits continuing from those already in the list.
inline void addValue(lord::CardList& l, uint32_t v, uint32_t k)
{
    for (uint32_t i = 0; i < k; ++i)
        l.add(v, 1 + (l.countOfValue(v) % 4));
}

// A value in [lo, hi] other than those of `taken` held at all.
inline uint32_t otherValue(std::mt19937& rng, const lord::CardList& taken, uint32_t lo, uint32_t hi)
{
    for (;;) {
        uint32_t v = pick(rng, lo, hi);
        if (taken.countOfValue(v) == 0)
            return v;
    }
}

// A play of the kind, or of no kind when the draw missed (rare; callers retry).
inline lord::CardList randomPlayOfKind(std::mt19937& rng, lord::LordHandType kind)
{
    using lord::LordHandType;
    lord::CardList l;
    auto chain = [&](uint32_t width, uint32_t minLen, uint32_t maxLen) {
        uint32_t len = pick(rng, minLen, maxLen);
        uint32_t start = pick(rng, 3, 15 - len);
        for (uint32_t v = start; v < start + len; ++v)
            addValue(l, v, width);
        return len;
    };
    switch (kind) {
    case LordHandType::NoPlay: break;
    case LordHandType::Single: addValue(l, pick(rng, 3, 17), 1); break;
    case LordHandType::Pair: addValue(l, pick(rng, 3, 15), 2); break;
    case LordHandType::Triple: addValue(l, pick(rng, 3, 15), 3); break;
    case LordHandType::Bomb: addValue(l, pick(rng, 3, 15), 4); break;
    case LordHandType::Rocket: addValue(l, 16, 1), addValue(l, 17, 1); break;
    case LordHandType::TripleWithSingle:
        addValue(l, pick(rng, 3, 15), 3), addValue(l, otherValue(rng, l, 3, 17), 1);
        break;
    case LordHandType::TripleWithPair:
        addValue(l, pick(rng, 3, 15), 3), addValue(l, otherValue(rng, l, 3, 15), 2);
        break;
    case LordHandType::Straight: chain(1, 5, 12); break;
    case LordHandType::PairChain: chain(2, 3, 8); break;
    case LordHandType::TripleChain: chain(3, 2, 5); break;
    case LordHandType::TripleChainWithSingles: {
        uint32_t m = chain(3, 2, 4);
        for (uint32_t i = 0; i < m; ++i)
            addValue(l, otherValue(rng, l, 3, 17), 1);
        break;
    }
    case LordHandType::TripleChainWithPairs: {
        uint32_t m = chain(3, 2, 3);
        for (uint32_t i = 0; i < m; ++i)
            addValue(l, otherValue(rng, l, 3, 15), 2);
        break;
    }
    case LordHandType::FourWithSingle:
        addValue(l, pick(rng, 3, 15), 4), addValue(l, otherValue(rng, l, 3, 17), 1);
        break;
    case LordHandType::FourWithTwoSingles:
        addValue(l, pick(rng, 3, 15), 4), addValue(l, otherValue(rng, l, 3, 17), 1);
        addValue(l, otherValue(rng, l, 3, 17), 1);
        break;
    case LordHandType::FourWithPair:
        addValue(l, pick(rng, 3, 15), 4), addValue(l, otherValue(rng, l, 3, 15), 2);
        break;
    case LordHandType::FourWithTwoPairs:
        addValue(l, pick(rng, 3, 15), 4), addValue(l, otherValue(rng, l, 3, 15), 2);
        addValue(l, otherValue(rng, l, 3, 15), 2);
        break;
    }
    return l;
}

// A play of a random kind (1 to 16) that classifies as that kind.
inline lord::CardList randomPlay(std::mt19937& rng)
{
    for (;;) {
        auto kind = static_cast<lord::LordHandType>(pick(rng, 1, 16));
        lord::CardList l = randomPlayOfKind(rng, kind);
        if (l.classify().type == kind)
            return l;
    }
}

inline lord::CardList randomHand(std::mt19937& rng, uint32_t size)
{
    auto deck = lord::LordGameState::shuffledDeck(rng);
    lord::CardList hand;
    for (uint32_t i = 0; i < size; ++i)
        hand.add(deck[i]);
    return hand;
}

}
