#pragma once
// The nineteen win rules, ids 0 to 18. Each rule's accepts() is the test; a
// rule written in terms of another asks that rule's accepts() directly.
// Rules that scan decompositions take them in index order, and a straight and
// the other conditions of a rule are always found in the same decomposition.

#include "pavilion/rules/CgMjChecker.h"

#include <memory>

namespace pavilion {

constexpr uint8_t kMjRuleCount = 19;

// A new checker of the rule with that id; null for an id of 19 or more.
std::unique_ptr<CgMjChecker> createChecker(uint8_t id);
// The multiplier of the rule with that id; 0 for an id of 19 or more.
uint16_t ruleMultiplier(uint8_t id);

// 0: a plain win: the tiles split into one pair and melds.
class CgMjCommonChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 0;
    static constexpr uint16_t kMultiplier = 1;
    CgMjCommonChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 1: a plain win without wildcard tiles.
class CgMjNoWildcardChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 1;
    static constexpr uint16_t kMultiplier = 2;
    CgMjNoWildcardChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 2: a win on five completing 四万 五万 六万.
class CgCatchFiveChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 2;
    static constexpr uint16_t kMultiplier = 3;
    CgCatchFiveChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 3: catch-five without wildcard tiles.
class CgNoWcCatchFiveChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 3;
    static constexpr uint16_t kMultiplier = 6;
    CgNoWcCatchFiveChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 4: the winning tile paired with a wildcard.
class CgOneWcSpareChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 4;
    static constexpr uint16_t kMultiplier = 2;
    CgOneWcSpareChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 5: the winning tile completes a meld of two wildcards.
class CgDbWcSpareChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 5;
    static constexpr uint16_t kMultiplier = 2;
    CgDbWcSpareChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 6: rule 5 on a win on five.
class CgDblWcCatchFiveChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 6;
    static constexpr uint16_t kMultiplier = 6;
    CgDblWcCatchFiveChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 7: a straight 1 to 9 of one suit.
class CgLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 7;
    static constexpr uint16_t kMultiplier = 4;
    CgLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 8: a straight without wildcard tiles.
class CgNoWcLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 8;
    static constexpr uint16_t kMultiplier = 8;
    CgNoWcLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 9: a straight and a catch-five in one decomposition.
class CgCatchFiveLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 9;
    static constexpr uint16_t kMultiplier = 7;
    CgCatchFiveLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 10: rule 9 without wildcard tiles.
class CgNoWcCatchFiveLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 10;
    static constexpr uint16_t kMultiplier = 14;
    CgNoWcCatchFiveLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 11: a straight with a two-wildcard fourth meld or a wildcard-spare pair.
// The first pass (fourth meld) is tried over every decomposition before the
// second (pair); acceptingPass() says which pass accepted. The pass is not
// kept in the checker, so that one rule set can be asked from two threads.
class CgWcSpareLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 11;
    static constexpr uint16_t kMultiplier = 8;
    CgWcSpareLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
    // 0 when the first pass accepted, 1 the second, -1 none.
    static int acceptingPass(const CgMjHandAnalysis& a);
};

// 12: a straight in the first wildcard's suit.
class CgWcLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 12;
    static constexpr uint16_t kMultiplier = 8;
    CgWcLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 13: rule 11 with the straight in the first wildcard's suit.
class CgWcWildcardLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 13;
    static constexpr uint16_t kMultiplier = 16;
    CgWcWildcardLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 14: rule 12 with a catch-five.
class CgWildcardLongCatchFiveChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 14;
    static constexpr uint16_t kMultiplier = 14;
    CgWildcardLongCatchFiveChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 15: rule 11 through its fourth meld, on a win on five.
class CgDblWcCatchFiveLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 15;
    static constexpr uint16_t kMultiplier = 14;
    CgDblWcCatchFiveLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 16: a straight in the wildcard suit with a two-wildcard fourth meld, on a win on five.
class CgDblWcCatchFiveWildCardLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 16;
    static constexpr uint16_t kMultiplier = 28;
    CgDblWcCatchFiveWildCardLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 17: rule 12 holding exactly the two different wildcard tiles.
class CgPlainWCLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 17;
    static constexpr uint16_t kMultiplier = 16;
    CgPlainWCLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

// 18: rule 14 holding exactly the two different wildcard tiles.
class CgPlanWCCatchFiveLongChecker : public CgMjChecker {
public:
    static constexpr uint16_t kRuleId = 18;
    static constexpr uint16_t kMultiplier = 28;
    CgPlanWCCatchFiveLongChecker();
    bool check(const CgMjHandAnalysis& a) const override { return accepts(a); }
    static bool accepts(const CgMjHandAnalysis& a);
};

}
