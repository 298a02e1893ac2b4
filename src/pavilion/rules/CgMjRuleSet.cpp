/*
 * Holds the checkers in test order and stops at the first that accepts, so sorting has to follow
 * the last add. One search builds a checker for the result, the other reports only its rule word
 * and multiplier; firedMultiplier repeats the cases of createFiredChecker so that the two agree.
 */
#include "pavilion/rules/CgMjRuleSet.h"

#include "pavilion/rules/CgCombinedChecker.h"
#include "pavilion/rules/CgMjWinRules.h"

#include <algorithm>

namespace pavilion {

CgMjRuleSet CgMjRuleSet::standard()
{
    // Where rules share a multiplier, their place here decides which is tested first.
    static constexpr uint8_t kOrder[kMjRuleCount] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    CgMjRuleSet set;
    for (uint8_t id : kOrder)
        set.addChecker(createChecker(id));
    set.sortCheckers();
    return set;
}

void CgMjRuleSet::addChecker(std::unique_ptr<CgMjChecker> checker)
{
    if (checker)
        m_checkers.push_back(std::move(checker));
}

void CgMjRuleSet::sortCheckers()
{
    // The sort must be stable: a plain sort could swap rules of equal multiplier and change which
    // one fires.
    std::stable_sort(m_checkers.begin(), m_checkers.end(),
                     [](const auto& a, const auto& b) { return a->multiplier() > b->multiplier(); });
}

std::unique_ptr<CgMjChecker> CgMjRuleSet::findFiredChecker(const CgMjHandAnalysis& analysis) const
{
    if (analysis.decompositions.empty())
        return nullptr;
    for (const auto& checker : m_checkers)
        if (checker->check(analysis))
            return createFiredChecker(static_cast<uint16_t>((analysis.flags & 0xFF00u) | checker->ruleId()));
    return nullptr;
}

bool CgMjRuleSet::findFiredRule(const CgMjHandAnalysis& analysis, Fired& out) const
{
    if (analysis.decompositions.empty())
        return false;
    for (const auto& checker : m_checkers) {
        if (checker->check(analysis)) {
            // The low byte of the flags is dropped to make room for the rule id: flags 0x0300 and
            // rule 7 give 0x0307.
            out.ruleWord = static_cast<uint16_t>((analysis.flags & 0xFF00u) | checker->ruleId());
            return firedMultiplier(out.ruleWord, out.multiplier);
        }
    }
    return false;
}

bool CgMjRuleSet::firedMultiplier(uint16_t ruleWord, uint16_t& out)
{
    const uint8_t id = static_cast<uint8_t>(ruleWord & 0xFF);
    const uint16_t inner = ruleMultiplier(id);
    if ((ruleWord & 0xFF00) == 0) {
        out = inner;
        return id < kMjRuleCount;
    }
    // With flags set, any id gives true, because createFiredChecker then builds a combined checker
    // whatever createChecker returned.
    out = CgCombinedChecker::combinedMultiplier(ruleWord, inner);
    return true;
}

std::unique_ptr<CgMjChecker> CgMjRuleSet::createFiredChecker(uint16_t ruleWord)
{
    uint8_t id = static_cast<uint8_t>(ruleWord & 0xFF);
    std::unique_ptr<CgMjChecker> inner = createChecker(id);
    if ((ruleWord & 0xFF00) == 0)
        return inner;
    return std::make_unique<CgCombinedChecker>(ruleWord, std::move(inner));
}

}
