#pragma once
// The win rules a hand tests, most valuable first: the first checker that
// accepts an analysis is the rule that fires.

#include "pavilion/rules/CgMjChecker.h"

#include <memory>
#include <vector>

namespace pavilion {

class CgMjRuleSet {
public:
    // One checker of each rule, added 0, 1, 2, 3, 5, 4, 6, 7 ... 18, then sorted;
    // the test order starts 16, 18, 13, 17 and ends 1, 5, 4, 0.
    static CgMjRuleSet standard();

    // A null checker is ignored.
    void addChecker(std::unique_ptr<CgMjChecker> checker);
    // By multiplier, highest first; equal multipliers keep the order added.
    void sortCheckers();
    void clearCheckers() { m_checkers.clear(); }
    size_t checkerCount() const { return m_checkers.size(); }
    const CgMjChecker* checker(size_t i) const { return i < m_checkers.size() ? m_checkers[i].get() : nullptr; }

    // A new checker for the first rule that accepts, wrapped with the
    // analysis's flags (flags & 0xFF00 in the high byte of its rule word); null
    // when the analysis has no decomposition or no rule accepts.
    std::unique_ptr<CgMjChecker> findFiredChecker(const CgMjHandAnalysis& analysis) const;

    // The checker of a rule word: the plain rule when its high byte is 0, else a
    // combined checker. Null for a plain word whose rule id is 19 or more.
    static std::unique_ptr<CgMjChecker> createFiredChecker(uint16_t ruleWord);

    // What findFiredChecker's checker would report, without building it: its
    // rule word and multiplier. False where findFiredChecker gives null. The
    // win test asks this of every hand, so it allocates nothing.
    struct Fired {
        uint16_t ruleWord = 0;
        uint16_t multiplier = 0;
    };
    bool findFiredRule(const CgMjHandAnalysis& analysis, Fired& out) const;
    // The multiplier of createFiredChecker(ruleWord); false where that is null.
    static bool firedMultiplier(uint16_t ruleWord, uint16_t& out);

private:
    std::vector<std::unique_ptr<CgMjChecker>> m_checkers;
};

}
