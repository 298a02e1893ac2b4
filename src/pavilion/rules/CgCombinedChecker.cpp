/*
 * Builds the multiplier and name of a win from its inner rule and the flags in the rule word's
 * high byte. The constructor works both out once, and check accepts a hand when the flags and the
 * inner rule both match.
 */
#include "pavilion/rules/CgCombinedChecker.h"

namespace pavilion {

// The base starts with multiplier 0 and an empty name, which remain when inner is null. The
// dealer's prefix goes in front of the kong's, and the inner name comes last.
CgCombinedChecker::CgCombinedChecker(uint16_t ruleWord, std::unique_ptr<CgMjChecker> inner)
    : CgMjChecker(ruleWord, 0, NzFoundation::CzString()), m_inner(std::move(inner))
{
    if (!m_inner)
        return;
    std::u16string name;
    switch (ruleWord & (kMjFlagExposedKong | kMjFlagConcealedKong)) {
    case kMjFlagExposedKong:
        name = u"明杠杠开";
        break;
    case kMjFlagConcealedKong:
        name = u"暗杠杠开";
        break;
    default: // neither, or both (which the win test never sets)
        break;
    }
    if (ruleWord & kMjFlagDealerFirst)
        name = u"天胡" + name;
    m_multiplier = combinedMultiplier(ruleWord, m_inner->multiplier());
    m_name = NzFoundation::CzString(name + m_inner->name().text());
}

// The factors stack: 0x0600 with an inner multiplier of 2 gives 2 x 2 x 8 = 32. The result is
// narrowed to 16 bits, so with both factors the inner multiplier can be at most 4095.
uint16_t CgCombinedChecker::combinedMultiplier(uint16_t ruleWord, uint32_t innerMultiplier)
{
    uint32_t multiplier = innerMultiplier;
    const uint32_t kong = ruleWord & (kMjFlagExposedKong | kMjFlagConcealedKong);
    // One kind of kong doubles; neither, or both (which the win test never sets), does not.
    if (kong == kMjFlagExposedKong || kong == kMjFlagConcealedKong)
        multiplier *= 2;
    if (ruleWord & kMjFlagDealerFirst)
        multiplier *= 8;
    return static_cast<uint16_t>(multiplier);
}

// An exact match: a word with 0x500 refuses a hand flagged 0x100 alone.
bool CgCombinedChecker::check(const CgMjHandAnalysis& analysis) const
{
    return (m_ruleId & 0xFF00u) == analysis.flags && m_inner && m_inner->check(analysis);
}

}
