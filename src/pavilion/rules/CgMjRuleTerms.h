#pragma once
// The terms the win rules are written in; w is the analysis's winning tile.

#include "pavilion/rules/CgMjHandAnalysis.h"
#include "pavilion/rules/CgMjStraightInfo.h"

namespace pavilion::mjterms {

// w is a tile (code 255, none, is not).
bool validWinTile(const CgMjHandAnalysis& a);
// w is 五万 or a wildcard tile.
bool winOnFive(const CgMjHandAnalysis& a);
bool noWildcardHeld(const CgMjHandAnalysis& a);
// Exactly two wildcard tiles in the hand, of different codes.
bool twoDifferentWildcardsHeld(const CgMjHandAnalysis& a);
// Base code (0, 10, 20) of the first wildcard's suit; 255 when the first
// wildcard is an honour tile or there is none.
uint8_t wildcardSuit(const CgMjHandAnalysis& a);
// A sequence 四万 五万 六万 whose 五万 is wild when w is.
bool hasCatchFiveSequence(const CgMjDecomposition& d, const CgMjHandAnalysis& a);
// w paired with a wildcard standing for it, or two wild cards when w is wild.
bool isWildcardSparePair(const CgMjMeld& pair, const CgMjHandAnalysis& a);
// Two of the meld's three cards are wild and w completes it; three wild cards when w is wild.
// Inline: the rules ask it of every meld of every decomposition.
inline bool isTwoWildcardMeld(const CgMjMeld& meld, const CgMjHandAnalysis& a)
{
    const uint32_t wild = meld.countWild(a.wildcardCodes);
    if (a.isWild(a.winTile))
        return wild == 3;
    if (wild != 2)
        return false;
    uint32_t n = meld.countCode(a.winTile.code);
    if (n == 3)
        return true;
    if (n != 1)
        return false;
    const CgMjCard* card = meld.findCard(a.winTile.code);
    return card && !a.isWild(*card);
}
// A straight whose decomposition's pair is a wildcard-spare pair.
bool straightWithSparePair(CgMjStraightInfo& s, const CgMjHandAnalysis& a);
// A straight whose fourth meld is a two-wildcard meld.
bool straightWithTwoWildcardFourth(CgMjStraightInfo& s, const CgMjHandAnalysis& a);

}
