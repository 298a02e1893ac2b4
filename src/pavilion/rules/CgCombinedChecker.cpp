#include "pavilion/rules/CgCombinedChecker.h"

namespace pavilion {

CgCombinedChecker::CgCombinedChecker(uint16_t ruleWord, std::unique_ptr<CgMjChecker> inner)
    : CgMjChecker(ruleWord, 0, NzFoundation::CzString()), m_inner(std::move(inner))
{
    if (!m_inner)
        return;
    uint32_t multiplier = m_inner->multiplier();
    std::u16string name;
    switch (ruleWord & (kMjFlagExposedKong | kMjFlagConcealedKong)) {
    case kMjFlagExposedKong:
        multiplier *= 2;
        name = u"明杠杠开";
        break;
    case kMjFlagConcealedKong:
        multiplier *= 2;
        name = u"暗杠杠开";
        break;
    default: // neither, or both (which the win test never sets)
        break;
    }
    if (ruleWord & kMjFlagDealerFirst) {
        multiplier *= 8;
        name = u"天胡" + name;
    }
    m_multiplier = static_cast<uint16_t>(multiplier);
    m_name = NzFoundation::CzString(name + m_inner->name().text());
}

bool CgCombinedChecker::check(const CgMjHandAnalysis& analysis) const
{
    return (m_ruleId & 0xFF00u) == analysis.flags && m_inner && m_inner->check(analysis);
}

}
