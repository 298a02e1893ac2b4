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
    if (!kept)
        m_decomposition.keepStraight(analysis.wildcardCodes, s);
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
    std::array<uint8_t, CgMjDecomposition::kMaxMelds> holds{};
    std::array<bool, CgMjDecomposition::kMaxMelds> wild{};
    const CgMjDecomposition::MeldList sequences = d.sequences();
    bool opens = false;
    for (size_t i = 0; i < count; ++i) {
        // Both need three cards, read straight from the packed meld.
        const uint64_t m = sequences.packed(i);
        const bool three = CgMjMeld::packedSize(m) == 3;
        const CgMjCard c0 = CgMjMeld::packedCard(m, 0);
        const CgMjCard c1 = CgMjMeld::packedCard(m, 1);
        const CgMjCard c2 = CgMjMeld::packedCard(m, 2);
        const bool run = three && c1.code == c0.code + 1 && c2.code == c1.code + 1;
        holds[i] = run ? c0.code : kNone;
        wild[i] = three && codes.isWild(c0) && codes.isWild(c1) && codes.isWild(c2);
        opens |= wild[i] || holds[i] == 0 || holds[i] == 10 || holds[i] == 20;
    }
    // No sequence can serve the first run of any suit: no suit gets a run,
    // and the result is the empty one.
    if (!opens)
        return s;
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
