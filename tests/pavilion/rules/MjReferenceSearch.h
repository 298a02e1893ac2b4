#pragma once
// The hand search and the dragon search written as plainly as they are
// described, to hold the fast ones to: every try of the hand search works on
// fresh copies of lists and decompositions, nothing is pruned, and the dragon
// search looks the runs up card by card. Its decompositions are plain lists of
// melds, not the packed CgMjDecomposition, so that they also hold the packing
// to account.

#include "pavilion/rules/CgMjHandSplitter.h"

#include "MjTestHelpers.h"

#include <array>
#include <vector>

namespace pavilion::test {

// Each list with the meld formed last first.
struct PlainDecomposition {
    std::vector<CgMjMeld> pairs;
    std::vector<CgMjMeld> triplets;
    std::vector<CgMjMeld> sequences;
};

// The same melds through CgMjDecomposition's own add functions.
inline CgMjDecomposition packed(const PlainDecomposition& p)
{
    CgMjDecomposition d;
    // Each add inserts at the front: the last of a list goes in first.
    for (size_t i = p.sequences.size(); i-- > 0;)
        d.addSequence(p.sequences[i]);
    for (size_t i = p.pairs.size(); i-- > 0;)
        d.addPair(p.pairs[i]);
    for (size_t i = p.triplets.size(); i-- > 0;)
        d.addTriplet(p.triplets[i]);
    return d;
}

inline std::string describe(const PlainDecomposition& p)
{
    return describeLists(p.pairs, p.sequences, p.triplets);
}

class ReferenceSearch {
public:
    static std::vector<PlainDecomposition> decompose(const CgMjCardList& tiles, const CgMjCard& winTile)
    {
        ReferenceSearch s;
        s.m_gap = winTile.code == CgMjTile::kCatchFive || tiles.isWildCode(winTile);
        for (size_t i = 0;; ++i) {
            CgMjCardList rest = tiles;
            CgMjMeld pair;
            if (!CgMjHandSplitter::takePair(rest, i, pair))
                break;
            if (rest.empty())
                s.m_out.push_back(PlainDecomposition{{pair}, {}, {}});
            else
                s.split(rest, PlainDecomposition(), pair);
        }
        return s.m_out;
    }

    struct Straight {
        bool found = false;
        uint8_t suit = CgMjTile::kNone;
        std::array<uint8_t, 3> runIndex{CgMjTile::kNone, CgMjTile::kNone, CgMjTile::kNone};
    };

    static Straight straight(const PlainDecomposition& d, const CgMjWildCodes& codes)
    {
        Straight s;
        if (d.sequences.size() < 3)
            return s;
        for (uint8_t base : {0, 20, 10}) {
            std::array<uint8_t, 3> used{CgMjTile::kNone, CgMjTile::kNone, CgMjTile::kNone};
            bool all = true;
            for (uint8_t run = 0; run < 3 && all; ++run) {
                const uint8_t from = uint8_t(base + 3 * run);
                all = false;
                for (size_t i = d.sequences.size(); i-- > 0 && !all;) {
                    if (used[0] == i || used[1] == i || used[2] == i)
                        continue;
                    const CgMjMeld& m = d.sequences[i];
                    bool natural = m.findCard(from) && m.findCard(uint8_t(from + 1)) && m.findCard(uint8_t(from + 2));
                    if (natural || m.countWild(codes) == 3) {
                        s.runIndex[run] = uint8_t(i);
                        used[run] = uint8_t(i);
                        all = true;
                    }
                }
            }
            if (all) {
                s.suit = base;
                s.found = true;
                return s;
            }
        }
        return s;
    }

private:
    void split(const CgMjCardList& r, const PlainDecomposition& d, const CgMjMeld& pair)
    {
        for (int k : {0, 1, 2, 10}) {
            if (k == 10 && !m_gap)
                continue;
            tryShape(r, d, pair, true, k);
        }
        for (int k : {0, 1, 2})
            tryShape(r, d, pair, false, k);
    }

    void tryShape(const CgMjCardList& r, const PlainDecomposition& d, const CgMjMeld& pair, bool sequence, int k)
    {
        CgMjCardList rest = r;
        PlainDecomposition next = d;
        CgMjMeld meld;
        if (!(sequence ? CgMjHandSplitter::takeSequence(rest, k, meld) : CgMjHandSplitter::takeTriplet(rest, k, meld)))
            return;
        auto& list = sequence ? next.sequences : next.triplets;
        list.insert(list.begin(), meld);
        if (rest.empty()) {
            next.pairs.insert(next.pairs.begin(), pair);
            m_out.push_back(next);
        } else {
            split(rest, next, pair);
        }
    }

    bool m_gap = false;
    std::vector<PlainDecomposition> m_out;
};

}
