#pragma once
// Internal to lord_rules: how many cards of each value a list holds. The kind
// tests and the searches work on these counts instead of on grouped arrays, so
// classifying a play allocates nothing.

#include "lord/rules/CardList.h"

#include <array>
#include <cstdint>

namespace lord::detail {

struct ValueCounts {
    std::array<uint8_t, CardValue::kBigJoker + 1> n{};
    uint32_t total = 0;
    // False when a card's value is 0 or above 17; such a list is no play. Values
    // 1 and 2 are accepted so that a play lowered by one still classifies.
    bool valid = true;

    explicit ValueCounts(const CardList& list)
    {
        for (const CCard& c : list) {
            if (c.value == 0 || c.value > CardValue::kBigJoker) {
                valid = false;
                continue;
            }
            ++n[c.value];
            ++total;
        }
    }

    // The two jokers counted as a pair of big jokers.
    ValueCounts withJokerPair() const
    {
        ValueCounts j = *this;
        if (j.n[CardValue::kSmallJoker] > 0 && j.n[CardValue::kBigJoker] > 0) {
            --j.n[CardValue::kSmallJoker];
            ++j.n[CardValue::kBigJoker];
        }
        return j;
    }

    uint32_t lowest() const
    {
        for (uint32_t v = 0; v < n.size(); ++v)
            if (n[v])
                return v;
        return 0;
    }
    uint32_t highest() const
    {
        for (uint32_t v = static_cast<uint32_t>(n.size()); v-- > 0;)
            if (n[v])
                return v;
        return 0;
    }
    uint32_t groups() const
    {
        uint32_t g = 0;
        for (uint8_t c : n)
            g += c != 0;
        return g;
    }
    // Number of values held exactly k times.
    uint32_t groupsOf(uint32_t k) const
    {
        uint32_t g = 0;
        for (uint8_t c : n)
            g += c == k;
        return g;
    }
    // The first value held exactly k times, or 0.
    uint32_t valueWith(uint32_t k) const
    {
        for (uint32_t v = 0; v < n.size(); ++v)
            if (n[v] == k)
                return v;
        return 0;
    }
};

// sameLordType() on the shapes of two plays already classified.
inline bool comparableKinds(const LordPlayShape& a, uint32_t countA, const LordPlayShape& b, uint32_t countB)
{
    if (a.type == b.type)
        return true;
    auto fourWithTwo = [](LordHandType t) {
        return t == LordHandType::FourWithTwoSingles || t == LordHandType::FourWithPair;
    };
    if (fourWithTwo(a.type) && fourWithTwo(b.type))
        return true;
    return a.type == LordHandType::TripleChain && countA == 12 && b.type == LordHandType::TripleChainWithSingles &&
           countB == 12;
}

}
