/*
 * Tests on a decomposition or a found straight that need more than one meld looked at.
 */
#include "pavilion/rules/CgMjRuleTerms.h"

namespace pavilion::mjterms {

bool hasCatchFiveSequence(const CgMjDecomposition& d, const CgMjHandAnalysis& a)
{
    bool winWild = a.isWild(a.winTile);
    for (const CgMjMeld& seq : d.sequences()) {
        const CgMjCard* five = seq.findCard(14);
        if (!five || !seq.findCard(13) || !seq.findCard(15))
            continue;
        if (!winWild || a.isWild(*five))
            return true;
    }
    return false;
}

bool straightWithSparePair(CgMjStraightInfo& s, const CgMjHandAnalysis& a)
{
    // ensure has to succeed before the decomposition is read.
    return s.ensure(a) && isWildcardSparePair(s.decomposition().pair(0), a);
}

bool straightWithTwoWildcardFourth(CgMjStraightInfo& s, const CgMjHandAnalysis& a)
{
    if (!s.ensure(a))
        return false;
    const CgMjDecomposition& d = s.decomposition();
    if (d.meldCount() < 4)
        return false;
    // With three sequences the straight uses them all, so the fourth meld is the triplet.
    if (d.sequenceCount() == 3)
        return isTwoWildcardMeld(d.triplet(0), a);
    for (size_t i = 0; i < d.sequenceCount(); ++i) {
        // Skips the straight's own runs: with runIndex 0, 1 and 3, sequence 2 is tested.
        if (s.runIndex[0] == i || s.runIndex[1] == i || s.runIndex[2] == i)
            continue;
        return isTwoWildcardMeld(d.sequence(i), a);
    }
    return false;
}

}
