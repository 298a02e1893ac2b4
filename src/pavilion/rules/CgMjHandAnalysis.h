#pragma once
// What the hand search found: every decomposition in the order it was
// completed, the winning tile, the win flags and the wildcards of the hand.

#include "pavilion/rules/CgMjCardList.h"
#include "pavilion/rules/CgMjDecomposition.h"

#include <vector>

namespace pavilion {

// Flag bits of the win test; they also form the high byte of a rule word.
enum CgMjWinFlag : uint32_t {
    kMjFlagExposedKong = 0x100,   // won on the replacement tile of an exposed or added kong
    kMjFlagConcealedKong = 0x200, // won on the replacement tile of a concealed kong
    kMjFlagDealerFirst = 0x400,   // the dealer won before the first discard
};

class CgMjHandAnalysis {
public:
    // Room a new analysis starts its list with: most hands split a few ways,
    // and a first block under 1 KiB comes from the allocator's fast
    // small-block cache; hands with many splits grow it.
    static constexpr size_t kFirstRoom = 1000 / sizeof(CgMjDecomposition);

    std::vector<CgMjDecomposition> decompositions;
    // Code 255 when there is none.
    CgMjCard winTile;
    uint32_t flags = 0;
    CgMjWildCodes wildcardCodes;
    // The wildcard tiles in the concealed hand, ascending.
    CgMjCardList::Cards wildcardsHeld;

    size_t decompositionCount() const { return decompositions.size(); }
    // An empty decomposition for an index out of range.
    const CgMjDecomposition& decomposition(size_t i) const;
    void setWinTile(const CgMjCard& card) { winTile = card; }
    bool isWild(const CgMjCard& card) const { return wildcardCodes.isWild(card); }
};

}
