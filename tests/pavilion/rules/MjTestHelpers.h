#pragma once
// Shared helpers of the mahjong rules tests: building an analysis from a list
// of codes, and describing decompositions as short text.

#include "pavilion/rules/CgMjHandSplitter.h"
#include "pavilion/rules/CgMjWinRules.h"

#include <string>
#include <vector>

namespace pavilion::test {

inline CgMjHandAnalysis analyseHand(const std::vector<uint8_t>& tiles, uint8_t wc1, uint8_t wc2,
                                    uint8_t winTile = CgMjTile::kNone)
{
    const uint8_t codes[2] = {wc1, wc2};
    CgMjCardList list(codes, 2);
    list.addTiles(tiles.data(), static_cast<uint32_t>(tiles.size()));
    CgMjHandSplitter splitter;
    splitter.setTiles(list);
    splitter.setWinTile(CgMjCard(winTile));
    return splitter.decomposeHand();
}

// "13" for a natural card or a wildcard at its face, "6>10" for wildcard 6 standing for 10.
inline std::string describe(const CgMjMeld& m)
{
    std::string s;
    for (const CgMjCard& c : m) {
        if (!s.empty())
            s += ' ';
        if (c.standsIn())
            s += std::to_string(c.wildCode) + '>';
        s += std::to_string(c.code);
    }
    return s;
}

// Pairs, then sequences, then triplets, each list in its order.
template <class Lists>
inline std::string describeLists(const Lists& pairs, const Lists& sequences, const Lists& triplets)
{
    std::string s;
    for (const CgMjMeld& m : pairs)
        s += "P[" + describe(m) + "]";
    for (const CgMjMeld& m : sequences)
        s += "S[" + describe(m) + "]";
    for (const CgMjMeld& m : triplets)
        s += "T[" + describe(m) + "]";
    return s;
}

inline std::string describe(const CgMjDecomposition& d)
{
    return describeLists(d.pairs(), d.sequences(), d.triplets());
}

inline std::vector<std::string> describeAll(const CgMjHandAnalysis& a)
{
    std::vector<std::string> out;
    for (const CgMjDecomposition& d : a.decompositions)
        out.push_back(describe(d));
    return out;
}

inline std::vector<int> acceptingRules(const CgMjHandAnalysis& a)
{
    std::vector<int> ids;
    for (uint8_t id = 0; id < kMjRuleCount; ++id)
        if (createChecker(id)->check(a))
            ids.push_back(id);
    return ids;
}

}
