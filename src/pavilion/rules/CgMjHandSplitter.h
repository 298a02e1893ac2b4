#pragma once
// The exhaustive search that splits the concealed tiles into one pair and
// melds, wildcard tiles standing in for other tiles. Nothing is pruned or
// deduplicated: the same partition may be reported more than once when
// different shapes lead to it, and the win rules rely on seeing every split.
//
// Order of the search (depth first): for each pair candidate in turn, the rest
// is split by trying, at every level and whether or not an earlier try worked,
// sequence shapes 0, 1, 2, then the gap shape 10 (only when the winning tile is
// 五万 or a wildcard), then triplet shapes 0, 1, 2. The search itself runs on
// tile counts (CgMjSplitSearch); the shape functions below work on lists and
// define what each shape takes.

#include "pavilion/rules/CgMjCardList.h"
#include "pavilion/rules/CgMjHandAnalysis.h"

namespace pavilion {

class CgMjHandSplitter {
public:
    void setTiles(const CgMjCardList& tiles) { m_tiles = tiles; }
    void setWinTile(const CgMjCard& card) { m_winTile = card; }
    // Call after setTiles and setWinTile.
    CgMjHandAnalysis decomposeHand();
    // The same analysis into out, whose list of decompositions keeps the room
    // it has: a caller that tests hand after hand allocates nothing once it
    // has room enough. Every field of out is replaced.
    void decomposeInto(CgMjHandAnalysis& out);

    // The shapes, each taking its cards out of r; false (r unchanged) when the
    // shape is not there. Public so that tests can pin each shape down.
    // Pair candidate by index: two wildcards at their faces (when two are held),
    // then for each natural code ascending: that tile with a wildcard, that tile twice.
    static bool takePair(CgMjCardList& r, size_t index, CgMjMeld& out);
    // k = 0 three naturals, 1 two naturals and a wildcard, 2 one natural and two wildcards.
    static bool takeTriplet(CgMjCardList& r, int k, CgMjMeld& out);
    // k = 0 three naturals (or three wildcards at their faces when no natural is
    // left), 1 two naturals and a wildcard, 10 the same with the gap only,
    // 2 one natural and two wildcards in its run of 1-2-3, 4-5-6 or 7-8-9.
    static bool takeSequence(CgMjCardList& r, int k, CgMjMeld& out);

private:
    CgMjCardList m_tiles;
    CgMjCard m_winTile;
    bool m_gapAllowed = false;
};

}
