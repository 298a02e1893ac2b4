#pragma once
// The hand search and the dragon search written as plainly as they are
// described, to hold the fast ones to: every try of the hand search works on
// fresh copies of lists and decompositions, nothing is pruned, and the dragon
// search looks the runs up card by card.

#include "pavilion/rules/CgMjHandSplitter.h"

#include <array>
#include <vector>

namespace pavilion::test {

class ReferenceSearch {
public:
    static std::vector<CgMjDecomposition> decompose(const CgMjCardList& tiles, const CgMjCard& winTile)
    {
        ReferenceSearch s;
        s.m_gap = winTile.code == CgMjTile::kCatchFive || tiles.isWildCode(winTile);
        for (size_t i = 0;; ++i) {
            CgMjCardList rest = tiles;
            CgMjMeld pair;
            if (!CgMjHandSplitter::takePair(rest, i, pair))
                break;
            if (rest.empty()) {
                CgMjDecomposition d;
                d.addPair(pair);
                s.m_out.push_back(d);
            } else {
                s.split(rest, CgMjDecomposition(), pair);
            }
        }
        return s.m_out;
    }

    struct Straight {
        bool found = false;
        uint8_t suit = CgMjTile::kNone;
        std::array<uint8_t, 3> runIndex{CgMjTile::kNone, CgMjTile::kNone, CgMjTile::kNone};
    };

    static Straight straight(const CgMjDecomposition& d, const CgMjWildCodes& codes)
    {
        Straight s;
        if (d.sequenceCount() < 3)
            return s;
        for (uint8_t base : {0, 20, 10}) {
            std::array<uint8_t, 3> used{CgMjTile::kNone, CgMjTile::kNone, CgMjTile::kNone};
            bool all = true;
            for (uint8_t run = 0; run < 3 && all; ++run) {
                const uint8_t from = uint8_t(base + 3 * run);
                all = false;
                for (size_t i = d.sequenceCount(); i-- > 0 && !all;) {
                    if (used[0] == i || used[1] == i || used[2] == i)
                        continue;
                    const CgMjMeld& m = d.sequence(i);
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
    void split(const CgMjCardList& r, const CgMjDecomposition& d, const CgMjMeld& pair)
    {
        for (int k : {0, 1, 2, 10}) {
            if (k == 10 && !m_gap)
                continue;
            tryShape(r, d, pair, true, k);
        }
        for (int k : {0, 1, 2})
            tryShape(r, d, pair, false, k);
    }

    void tryShape(const CgMjCardList& r, const CgMjDecomposition& d, const CgMjMeld& pair, bool sequence, int k)
    {
        CgMjCardList rest = r;
        CgMjDecomposition next = d;
        CgMjMeld meld;
        if (!(sequence ? CgMjHandSplitter::takeSequence(rest, k, meld) : CgMjHandSplitter::takeTriplet(rest, k, meld)))
            return;
        if (sequence)
            next.addSequence(meld);
        else
            next.addTriplet(meld);
        if (rest.empty()) {
            next.addPair(pair);
            m_out.push_back(next);
        } else {
            split(rest, next, pair);
        }
    }

    bool m_gap = false;
    std::vector<CgMjDecomposition> m_out;
};

}
