#pragma once
// The concealed tiles given to the hand search, split into natural tiles and
// wildcard tiles (tiles whose code is one of the set's wildcard codes), each
// kept in ascending code order; cards of equal code stay in the order added.

#include "pavilion/rules/CgFixedList.h"
#include "pavilion/rules/CgMjCard.h"
#include "pavilion/rules/CgMjWildCodes.h"

#include <array>

namespace pavilion {

class CgMjCardList {
public:
    // A concealed hand holds at most 14 tiles.
    static constexpr size_t kCapacity = 14;
    using Cards = CgFixedList<CgMjCard, kCapacity>;

    CgMjCardList() = default;
    // An empty list whose wildcard codes are the given codes, in order.
    CgMjCardList(const uint8_t* wildcardCodes, uint32_t count) : m_wildcardCodes(wildcardCodes, count) {}

    // False (nothing added) for a code that is no tile or when the list is full.
    bool add(const CgMjCard& card);
    // Adds each code as a natural card; false when any was refused.
    bool addTiles(const uint8_t* codes, uint32_t count);

    // Natural cards whose code or wildCode is x.
    uint32_t countCode(uint8_t x) const;
    // Natural cards that are wild for the given codes, each counted once.
    uint32_t countWild(const CgMjWildCodes& codes) const;
    // Copies the first natural card of that code.
    bool findCard(uint8_t code, CgMjCard& out) const;
    bool isWildCode(const CgMjCard& card) const { return m_wildcardCodes.matches(card.code); }

    const Cards& naturals() const { return m_naturals; }
    const Cards& wildcards() const { return m_wildcards; }
    const CgMjWildCodes& wildcardCodes() const { return m_wildcardCodes; }
    size_t cardCount() const { return m_naturals.size() + m_wildcards.size(); }
    bool empty() const { return m_naturals.empty() && m_wildcards.empty(); }

    // Removal, used by the hand search.
    CgMjCard removeNatural(size_t index);
    CgMjCard removeFirstWildcard();

private:
    static bool insertSorted(Cards& cards, const CgMjCard& card);
    // Merges added[c] new natural cards of each code c in the bit set codes.
    static void mergeAdded(Cards& cards, const std::array<uint8_t, CgMjTile::kCodeLimit>& added, uint64_t codes);

    Cards m_naturals;
    Cards m_wildcards;
    CgMjWildCodes m_wildcardCodes;
};

}
