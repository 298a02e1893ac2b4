/*
 * Takes single melds off a card list and starts the search that splits a whole hand. The take
 * methods share one contract: a number selects one way to form the meld, cards leave the list only
 * once that way is known to work, and false leaves both list and meld unchanged. They rely on the
 * naturals being in ascending order. decomposeInto() gives the tiles to CgMjSplitSearch and then
 * fills in the winning tile and wildcards that the rules read beside the melds.
 */
#include "pavilion/rules/CgMjHandSplitter.h"

#include "pavilion/rules/CgMjSplitSearch.h"

#include <utility>

namespace pavilion {

namespace {

// The first wildcard tile of r, now counting as code.
CgMjCard standIn(CgMjCardList& r, uint8_t code)
{
    CgMjCard w = r.removeFirstWildcard();
    // The card carries the wildcard's own code beside the code it stands for.
    return CgMjCard(code, w.code);
}

// Index of the first natural of that code, or -1.
int findNatural(const CgMjCardList& r, uint8_t code)
{
    const auto& a = r.naturals();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].code == code)
            return static_cast<int>(i);
        // The ascending order makes it pointless to look further.
        if (a[i].code > code)
            break;
    }
    return -1;
}

bool isRunEnd(uint8_t code)
{
    // These codes open the next suit, so a run reaching them would cross suits, as 8 + 2 = 10
    // would.
    return code == 10 || code == 20;
}

}

// Counts the possible pairs in a fixed order until it reaches index. With two wildcards and
// naturals 3, 3, 5, index 0 is both wildcards, 1 is 3 with a wildcard, 2 is 3-3, 3 is 5 with a
// wildcard, and 4 returns false.
bool CgMjHandSplitter::takePair(CgMjCardList& r, size_t index, CgMjMeld& out)
{
    const auto& a = r.naturals();
    const auto& b = r.wildcards();
    size_t candidate = 0;
    if (b.size() >= 2) {
        if (candidate == index) {
            out.add(r.removeFirstWildcard());
            out.add(r.removeFirstWildcard());
            return true;
        }
        ++candidate;
    }
    for (size_t i = 0; i < a.size();) {
        uint8_t c = a[i].code;
        bool second = i + 1 < a.size() && a[i + 1].code == c;
        if (!b.empty()) {
            if (candidate == index) {
                out.add(r.removeNatural(i));
                out.add(standIn(r, c));
                return true;
            }
            ++candidate;
        }
        if (second) {
            if (candidate == index) {
                out.add(r.removeNatural(i));
                // The second tile has moved into position i after the first removal.
                out.add(r.removeNatural(i));
                return true;
            }
            ++candidate;
        }
        // Skipping all copies of a code keeps equal pairs from being counted twice.
        while (i < a.size() && a[i].code == c)
            ++i;
    }
    return false;
}

// k is the number of wildcards used, and the triplet is formed on the lowest natural, so equal
// tiles stand at the front.
bool CgMjHandSplitter::takeTriplet(CgMjCardList& r, int k, CgMjMeld& out)
{
    const auto& a = r.naturals();
    const auto& b = r.wildcards();
    if (a.empty())
        return false;
    uint8_t f = a[0].code;
    switch (k) {
    case 0:
        if (a.size() < 3 || a[1].code != f || a[2].code != f)
            return false;
        for (int i = 0; i < 3; ++i)
            out.add(r.removeNatural(0));
        return true;
    case 1:
        if (a.size() < 2 || b.empty() || a[1].code != f)
            return false;
        out.add(r.removeNatural(0));
        out.add(r.removeNatural(0));
        out.add(standIn(r, f));
        return true;
    case 2:
        if (b.size() < 2)
            return false;
        out.add(r.removeNatural(0));
        out.add(standIn(r, f));
        out.add(standIn(r, f));
        return true;
    default:
        return false;
    }
}

bool CgMjHandSplitter::takeSequence(CgMjCardList& r, int k, CgMjMeld& out)
{
    const auto& a = r.naturals();
    const auto& b = r.wildcards();
    if (k == 0) {
        if (a.size() < 3) {
            // Only a list with no naturals left may form a run of three wildcards.
            if (!a.empty() || b.size() < 3)
                return false;
            for (int i = 0; i < 3; ++i)
                out.add(r.removeFirstWildcard());
            return true;
        }
        uint8_t f = a[0].code;
        if (f >= CgMjTile::kFirstHonour || f + 2 >= CgMjTile::kFirstHonour || isRunEnd(uint8_t(f + 2)))
            return false;
        int i1 = findNatural(r, uint8_t(f + 1));
        int i2 = findNatural(r, uint8_t(f + 2));
        if (i1 < 0 || i2 < 0)
            return false;
        CgMjCard x2 = r.removeNatural(size_t(i2)); // i2 > i1 > 0: remove from the back
        CgMjCard x1 = r.removeNatural(size_t(i1));
        out.add(r.removeNatural(0));
        out.add(x1);
        out.add(x2);
        return true;
    }
    // Both values use one wildcard, but 10 skips neighbours and accepts only a gap. From 3, 4, 5,
    // k = 1 takes 3-4 with the wildcard as 5, while k = 10 takes 3 and 5 with the wildcard as 4.
    if (k == 1 || k == 10) {
        if (a.size() < 2 || b.empty())
            return false;
        uint8_t f = a[0].code;
        if (f >= CgMjTile::kFirstHonour)
            return false;
        for (size_t i = 1; i < a.size(); ++i) {
            uint8_t x = a[i].code;
            if (x >= CgMjTile::kFirstHonour)
                continue;
            if (x == f + 1 && k == 1) {
                // The wildcard completes the run of 1-2-3, 4-5-6 or 7-8-9 when it can.
                uint8_t n = f % 10;
                // Tiles 4 and 5 get a 3, and 0 and 1 get a 2. For 7 and 8 the wildcard must be 6,
                // as the suit ends at 8.
                uint8_t c = (n == 1 || n == 4 || n == 7) ? uint8_t(f - 1) : uint8_t(f + 2);
                CgMjCard cx = r.removeNatural(i);
                out.add(r.removeNatural(0));
                out.add(cx);
                out.add(standIn(r, c));
                return true;
            }
            if (x == f + 2 && !isRunEnd(x)) {
                CgMjCard cx = r.removeNatural(i);
                out.add(r.removeNatural(0));
                out.add(standIn(r, uint8_t(f + 1)));
                out.add(cx);
                return true;
            }
        }
        return false;
    }
    if (k == 2) {
        if (a.empty() || b.size() < 2)
            return false;
        uint8_t f = a[0].code;
        if (f >= CgMjTile::kFirstHonour)
            return false;
        CgMjCard nat = r.removeNatural(0);
        // One natural fixes the block of three it lies in: 4 takes wildcards as 3 and 5, and 8
        // takes them as 6 and 7.
        switch (f % 10) {
        case 0: case 3: case 6:
            out.add(standIn(r, uint8_t(f + 1)));
            out.add(standIn(r, uint8_t(f + 2)));
            break;
        case 1: case 4: case 7:
            out.add(standIn(r, uint8_t(f - 1)));
            out.add(standIn(r, uint8_t(f + 1)));
            break;
        default:
            out.add(standIn(r, uint8_t(f - 2)));
            out.add(standIn(r, uint8_t(f - 1)));
            break;
        }
        out.add(nat);
        return true;
    }
    return false;
}

CgMjHandAnalysis CgMjHandSplitter::decomposeHand()
{
    CgMjHandAnalysis result;
    result.decompositions.reserve(CgMjHandAnalysis::kFirstRoom);
    decomposeInto(result);
    return result;
}

void CgMjHandSplitter::decomposeInto(CgMjHandAnalysis& out)
{
    // Clearing keeps the vector's storage, so an analysis can be refilled without allocating
    // again.
    out.decompositions.clear();
    m_gapAllowed = m_winTile.code == CgMjTile::kCatchFive || m_tiles.isWildCode(m_winTile);
    CgMjSplitSearch(m_tiles, m_gapAllowed).run(out.decompositions);
    out.winTile = m_winTile;
    // The search knows nothing of kongs or the first turn, so the win flags start empty.
    out.flags = 0;
    out.wildcardCodes = m_tiles.wildcardCodes();
    out.wildcardsHeld = m_tiles.wildcards();
}

}
