#include "pavilion/rules/CgMjStraightInfo.h"

namespace pavilion {

bool CgMjStraightInfo::ensure(const CgMjHandAnalysis& analysis)
{
    if (!found)
        search(analysis);
    return found;
}

void CgMjStraightInfo::search(const CgMjHandAnalysis& analysis)
{
    if (m_decomposition.sequenceCount() < 3)
        return;
    const CgMjDecomposition::Straight* kept = m_decomposition.keptStraight(analysis.wildcardCodes);
    const CgMjDecomposition::Straight s = kept ? *kept : find(m_decomposition, analysis.wildcardCodes);
    found = s.found;
    suit = s.suit;
    runIndex = s.runIndex;
}

CgMjDecomposition::Straight CgMjStraightInfo::find(const CgMjDecomposition& d, const CgMjWildCodes& codes)
{
    CgMjDecomposition::Straight s;
    const size_t count = d.sequenceCount();
    if (count < 3)
        return s;
    // What each sequence can serve: the run it holds (three cards of
    // consecutive codes, the first of which is kept), or any run when all
    // three cards are wild.
    std::array<uint8_t, CgMjDecomposition::Melds::kCapacity> holds{};
    std::array<bool, CgMjDecomposition::Melds::kCapacity> wild{};
    for (size_t i = 0; i < count; ++i) {
        // Both need three cards; read them one by one rather than in a loop
        // over a list the compiler cannot tell is that short.
        const CgMjMeld& m = d.sequence(i);
        const bool three = m.size() == 3;
        bool run = three && m[1].code == m[0].code + 1 && m[2].code == m[1].code + 1;
        holds[i] = run ? m[0].code : kNone;
        wild[i] = three && codes.isWild(m[0]) && codes.isWild(m[1]) && codes.isWild(m[2]);
    }
    static constexpr uint8_t kSuitOrder[3] = {0, 20, 10};
    for (uint8_t base : kSuitOrder) {
        std::array<uint8_t, 3> used{kNone, kNone, kNone};
        bool all = true;
        for (uint8_t run = 0; run < 3 && all; ++run) {
            const uint8_t from = uint8_t(base + 3 * run);
            all = false;
            for (size_t i = count; i-- > 0;) {
                if (used[0] == i || used[1] == i || used[2] == i)
                    continue;
                if (holds[i] == from || wild[i]) {
                    s.runIndex[run] = uint8_t(i);
                    used[run] = uint8_t(i);
                    all = true;
                    break;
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

}
