#pragma once
// The terms the win rules are written in; w is the analysis's winning tile.

#include "pavilion/rules/CgMjHandAnalysis.h"
#include "pavilion/rules/CgMjStraightInfo.h"

namespace pavilion::mjterms {

// Inline: the rules ask these of every hand, several times over.
// w is a tile (code 255, none, is not).
inline bool validWinTile(const CgMjHandAnalysis& a)
{
    return CgMjTile::isValid(a.winTile.code);
}
// w is 五万 or a wildcard tile.
inline bool winOnFive(const CgMjHandAnalysis& a)
{
    return a.winTile.code == CgMjTile::kCatchFive || a.isWild(a.winTile);
}
inline bool noWildcardHeld(const CgMjHandAnalysis& a)
{
    return a.wildcardsHeld.empty();
}
// Exactly two wildcard tiles in the hand, of different codes.
inline bool twoDifferentWildcardsHeld(const CgMjHandAnalysis& a)
{
    return a.wildcardsHeld.size() == 2 && a.wildcardsHeld[0].code != a.wildcardsHeld[1].code;
}
// Base code (0, 10, 20) of the first wildcard's suit; 255 when the first
// wildcard is an honour tile or there is none.
inline uint8_t wildcardSuit(const CgMjHandAnalysis& a)
{
    return a.wildcardCodes.empty() ? CgMjTile::kNone : CgMjTile::suitBase(a.wildcardCodes[0]);
}
// A sequence 四万 五万 六万 whose 五万 is wild when w is.
bool hasCatchFiveSequence(const CgMjDecomposition& d, const CgMjHandAnalysis& a);
// What the meld and pair tests below read of the analysis, read once for
// every meld of every decomposition a rule scans.
struct WinTileFacts {
    const CgMjWildCodes& codes;
    uint8_t win;
    bool winWild;
    explicit WinTileFacts(const CgMjHandAnalysis& a) : codes(a.wildcardCodes), win(a.winTile.code), winWild(a.isWild(a.winTile)) {}
};
// Calls f on each card of a meld or pair. The loop's bound is the meld's
// capacity, so that the compiler unrolls it instead of vectorising a loop of
// up to 255 cards.
template <class F>
inline void forEachCard(const CgMjMeld& m, F f)
{
    const size_t n = m.size();
    for (size_t i = 0; i < CgMjMeld::kCapacity; ++i)
        if (i < n)
            f(m[i]);
}
// Cards of the meld that are wild.
inline uint32_t wildCards(const CgMjMeld& m, const WinTileFacts& f)
{
    uint32_t wild = 0;
    forEachCard(m, [&](const CgMjCard& c) { wild += f.codes.isWild(c) ? 1 : 0; });
    return wild;
}
// Cards of the meld whose code or wildCode is w.
inline uint32_t cardsOfWin(const CgMjMeld& m, const WinTileFacts& f)
{
    uint32_t n = 0;
    forEachCard(m, [&](const CgMjCard& c) { n += (c.code == f.win || c.wildCode == f.win) ? 1 : 0; });
    return n;
}
// w paired with a wildcard standing for it, or two wild cards when w is wild.
inline bool isWildcardSparePair(const CgMjMeld& pair, const WinTileFacts& f)
{
    if (f.winWild)
        return wildCards(pair, f) == 2;
    // Most pairs are not of w: codes are compared before asking which cards are wild.
    return cardsOfWin(pair, f) == 2 && wildCards(pair, f) == 1;
}
inline bool isWildcardSparePair(const CgMjMeld& pair, const CgMjHandAnalysis& a)
{
    return isWildcardSparePair(pair, WinTileFacts(a));
}
// Two of the meld's three cards are wild and w completes it; three wild cards when w is wild.
// The rules ask it of every meld of every decomposition, and most melds hold
// no card of w: codes are compared before asking which cards are wild.
inline bool isTwoWildcardMeld(const CgMjMeld& meld, const WinTileFacts& f)
{
    if (f.winWild)
        return wildCards(meld, f) == 3;
    const uint32_t n = cardsOfWin(meld, f);
    if (n != 1 && n != 3)
        return false;
    if (wildCards(meld, f) != 2)
        return false;
    if (n == 3)
        return true;
    // One card of w: the first card of code w must be natural.
    const CgMjCard* card = meld.findCard(f.win);
    return card && !f.codes.isWild(*card);
}
inline bool isTwoWildcardMeld(const CgMjMeld& meld, const CgMjHandAnalysis& a)
{
    return isTwoWildcardMeld(meld, WinTileFacts(a));
}
// A straight whose decomposition's pair is a wildcard-spare pair.
bool straightWithSparePair(CgMjStraightInfo& s, const CgMjHandAnalysis& a);
// A straight whose fourth meld is a two-wildcard meld.
bool straightWithTwoWildcardFourth(CgMjStraightInfo& s, const CgMjHandAnalysis& a);

}
