/*
 * Decides which winning rules a hand meets, with one checker class for each rule id. Tests on the
 * whole analysis usually come first, followed by a search for one decomposition that meets the
 * rest, so conditions on melds must hold together in a single split of the hand. The straight
 * rules go through anyStraight, which can fix the suit and add a further test. Several strict
 * rules call the accepts of a looser one, so a hand can pass more than one rule.
 */
#include "pavilion/rules/CgMjWinRules.h"

#include "pavilion/rules/CgMjRuleTerms.h"

namespace pavilion {

using namespace mjterms;

namespace {

// True when pred holds for some decomposition, tried in index order.
template <class Pred>
bool anyDecomposition(const CgMjHandAnalysis& a, Pred pred)
{
    for (const CgMjDecomposition& d : a.decompositions)
        if (pred(d))
            return true;
    return false;
}

// Looks for a decomposition that holds a straight and also passes the extra test. A suit of kNone
// accepts a straight of any suit, and a null also adds no test. The suit is compared with the
// straight the search reports, which is the first complete one in the order dots, bamboo,
// characters.
bool anyStraight(const CgMjHandAnalysis& a, uint8_t suit, bool (*also)(CgMjStraightInfo&, const CgMjHandAnalysis&))
{
    return anyDecomposition(a, [&](const CgMjDecomposition& d) {
        if (d.sequenceCount() < 3)
            return false; // no straight
        // A new object for each decomposition, yet the search is not repeated for every rule: its
        // result is kept with the decomposition for the same wildcard codes.
        CgMjStraightInfo s(d);
        if (!s.ensure(a) || (suit != CgMjTile::kNone && s.suit != suit))
            return false;
        // Reached only once ensure has succeeded, so the extra test can rely on the suit and run
        // indexes in s.
        return !also || also(s, a);
    });
}

bool catchFiveOf(CgMjStraightInfo& s, const CgMjHandAnalysis& a)
{
    // Looks at the whole decomposition and is not told which sequences form the straight, so one
    // of the straight's own runs is not ruled out.
    return hasCatchFiveSequence(s.decomposition(), a);
}

bool fourthOrPair(CgMjStraightInfo& s, const CgMjHandAnalysis& a)
{
    // Either form will do within the same decomposition. CgWcSpareLongChecker::acceptingPass keeps
    // the two apart because one of its callers needs to know which one matched.
    return straightWithTwoWildcardFourth(s, a) || straightWithSparePair(s, a);
}

}

// kRuleId and kMultiplier are looked up in the class being constructed, so the lines look alike
// but each passes its own class's constants.
CgMjCommonChecker::CgMjCommonChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"")) {}
CgMjNoWildcardChecker::CgMjNoWildcardChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"素胡")) {}
CgCatchFiveChecker::CgCatchFiveChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"捉五")) {}
CgNoWcCatchFiveChecker::CgNoWcCatchFiveChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"素捉五")) {}
CgOneWcSpareChecker::CgOneWcSpareChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"混吊")) {}
CgDbWcSpareChecker::CgDbWcSpareChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"双混吊")) {}
CgDblWcCatchFiveChecker::CgDblWcCatchFiveChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"双混捉五")) {}
CgLongChecker::CgLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"龙")) {}
CgNoWcLongChecker::CgNoWcLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"素龙")) {}
CgCatchFiveLongChecker::CgCatchFiveLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"捉五龙")) {}
CgNoWcCatchFiveLongChecker::CgNoWcCatchFiveLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"素捉五龙")) {}
CgWcSpareLongChecker::CgWcSpareLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"混吊龙")) {}
CgWcLongChecker::CgWcLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"本混龙")) {}
CgWcWildcardLongChecker::CgWcWildcardLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"混吊本混龙")) {}
CgWildcardLongCatchFiveChecker::CgWildcardLongCatchFiveChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"本混捉五龙")) {}
CgDblWcCatchFiveLongChecker::CgDblWcCatchFiveLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"双混捉五龙")) {}
CgDblWcCatchFiveWildCardLongChecker::CgDblWcCatchFiveWildCardLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"双混吊本混捉五龙")) {}
CgPlainWCLongChecker::CgPlainWCLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"素本龙")) {}
CgPlanWCCatchFiveLongChecker::CgPlanWCCatchFiveLongChecker() : CgMjChecker(kRuleId, kMultiplier, NzFoundation::CzString(u"素本捉五龙")) {}

// The ids 0 to 18 must name the same rules as the table in ruleMultiplier: 7 is CgLongChecker in
// both. An unknown id gives null, which the caller has to test for.
std::unique_ptr<CgMjChecker> createChecker(uint8_t id)
{
    switch (id) {
    case 0:
        return std::make_unique<CgMjCommonChecker>();
    case 1:
        return std::make_unique<CgMjNoWildcardChecker>();
    case 2:
        return std::make_unique<CgCatchFiveChecker>();
    case 3:
        return std::make_unique<CgNoWcCatchFiveChecker>();
    case 4:
        return std::make_unique<CgOneWcSpareChecker>();
    case 5:
        return std::make_unique<CgDbWcSpareChecker>();
    case 6:
        return std::make_unique<CgDblWcCatchFiveChecker>();
    case 7:
        return std::make_unique<CgLongChecker>();
    case 8:
        return std::make_unique<CgNoWcLongChecker>();
    case 9:
        return std::make_unique<CgCatchFiveLongChecker>();
    case 10:
        return std::make_unique<CgNoWcCatchFiveLongChecker>();
    case 11:
        return std::make_unique<CgWcSpareLongChecker>();
    case 12:
        return std::make_unique<CgWcLongChecker>();
    case 13:
        return std::make_unique<CgWcWildcardLongChecker>();
    case 14:
        return std::make_unique<CgWildcardLongCatchFiveChecker>();
    case 15:
        return std::make_unique<CgDblWcCatchFiveLongChecker>();
    case 16:
        return std::make_unique<CgDblWcCatchFiveWildCardLongChecker>();
    case 17:
        return std::make_unique<CgPlainWCLongChecker>();
    case 18:
        return std::make_unique<CgPlanWCCatchFiveLongChecker>();
    default:
        return nullptr;
    }
}

uint16_t ruleMultiplier(uint8_t id)
{
    // Indexed by rule id, so a multiplier can be read without building a checker. A new rule goes
    // at the position of its id; if kMjRuleCount grows without a new entry here, the last slot is
    // silently 0.
    static constexpr uint16_t kMultipliers[kMjRuleCount] = {
        CgMjCommonChecker::kMultiplier, CgMjNoWildcardChecker::kMultiplier, CgCatchFiveChecker::kMultiplier,
        CgNoWcCatchFiveChecker::kMultiplier, CgOneWcSpareChecker::kMultiplier, CgDbWcSpareChecker::kMultiplier,
        CgDblWcCatchFiveChecker::kMultiplier, CgLongChecker::kMultiplier, CgNoWcLongChecker::kMultiplier,
        CgCatchFiveLongChecker::kMultiplier, CgNoWcCatchFiveLongChecker::kMultiplier, CgWcSpareLongChecker::kMultiplier,
        CgWcLongChecker::kMultiplier, CgWcWildcardLongChecker::kMultiplier, CgWildcardLongCatchFiveChecker::kMultiplier,
        CgDblWcCatchFiveLongChecker::kMultiplier, CgDblWcCatchFiveWildCardLongChecker::kMultiplier,
        CgPlainWCLongChecker::kMultiplier, CgPlanWCCatchFiveLongChecker::kMultiplier};
    return id < kMjRuleCount ? kMultipliers[id] : 0;
}

bool CgMjCommonChecker::accepts(const CgMjHandAnalysis& a)
{
    // The count is tested first because decomposition 0 exists only when the list is not empty.
    // Only that first decomposition is looked at.
    return a.decompositionCount() > 0 && a.decomposition(0).pairCount() == 1;
}

bool CgMjNoWildcardChecker::accepts(const CgMjHandAnalysis& a)
{
    return noWildcardHeld(a) && CgMjCommonChecker::accepts(a);
}

bool CgCatchFiveChecker::accepts(const CgMjHandAnalysis& a)
{
    // winOnFive depends on the analysis alone, so a hand that fails it skips the walk through the
    // decompositions.
    return winOnFive(a) && anyDecomposition(a, [&](const CgMjDecomposition& d) { return hasCatchFiveSequence(d, a); });
}

bool CgNoWcCatchFiveChecker::accepts(const CgMjHandAnalysis& a)
{
    return noWildcardHeld(a) && CgCatchFiveChecker::accepts(a);
}

bool CgOneWcSpareChecker::accepts(const CgMjHandAnalysis& a)
{
    if (!validWinTile(a))
        return false;
    // Built once, after the win tile has passed its check, and shared by all decompositions since
    // it depends only on the analysis.
    const WinTileFacts f(a);
    return anyDecomposition(a, [&](const CgMjDecomposition& d) {
        for (const CgMjMeld& p : d.pairs())
            if (isWildcardSparePair(p, f))
                return true;
        return false;
    });
}

bool CgDbWcSpareChecker::accepts(const CgMjHandAnalysis& a)
{
    if (!validWinTile(a))
        return false;
    const WinTileFacts f(a);
    return anyDecomposition(a, [&](const CgMjDecomposition& d) {
        for (const CgMjMeld& m : d.sequences())
            if (isTwoWildcardMeld(m, f))
                return true;
        // A wild win tile rules out the triplets only. The sequences have already been tried by
        // now, so such a hand can still be accepted through one of them.
        if (f.winWild)
            return false;
        for (const CgMjMeld& m : d.triplets())
            if (isTwoWildcardMeld(m, f))
                return true;
        return false;
    });
}

bool CgDblWcCatchFiveChecker::accepts(const CgMjHandAnalysis& a)
{
    // The two tests are independent: no catch-five sequence is asked for, only a win on five and a
    // meld that passes isTwoWildcardMeld.
    return winOnFive(a) && CgDbWcSpareChecker::accepts(a);
}

bool CgLongChecker::accepts(const CgMjHandAnalysis& a)
{
    return anyStraight(a, CgMjTile::kNone, nullptr);
}

bool CgNoWcLongChecker::accepts(const CgMjHandAnalysis& a)
{
    return noWildcardHeld(a) && CgLongChecker::accepts(a);
}

bool CgCatchFiveLongChecker::accepts(const CgMjHandAnalysis& a)
{
    // The straight and the catch-five sequence must be in the same decomposition; a hand that
    // shows them only in two different splits is refused.
    return winOnFive(a) && anyStraight(a, CgMjTile::kNone, catchFiveOf);
}

bool CgNoWcCatchFiveLongChecker::accepts(const CgMjHandAnalysis& a)
{
    return noWildcardHeld(a) && CgCatchFiveLongChecker::accepts(a);
}

// Returns 0 when some decomposition has the two-wildcard fourth meld beside its straight, 1 when
// only the spare pair form is found, and -1 when neither is.
int CgWcSpareLongChecker::acceptingPass(const CgMjHandAnalysis& a)
{
    if (!validWinTile(a))
        return -1;
    if (anyStraight(a, CgMjTile::kNone, straightWithTwoWildcardFourth))
        return 0;
    // Tried only after every decomposition has failed the first form, so 0 wins even if an earlier
    // decomposition would match this one.
    if (anyStraight(a, CgMjTile::kNone, straightWithSparePair))
        return 1;
    return -1;
}

bool CgWcSpareLongChecker::accepts(const CgMjHandAnalysis& a)
{
    return acceptingPass(a) >= 0;
}

bool CgWcLongChecker::accepts(const CgMjHandAnalysis& a)
{
    uint8_t suit = wildcardSuit(a);
    // The kNone test must stay: passed on to anyStraight, kNone would mean any suit, and a hand
    // without a wildcard suit would be accepted for any straight.
    return suit != CgMjTile::kNone && anyStraight(a, suit, nullptr);
}

bool CgWcWildcardLongChecker::accepts(const CgMjHandAnalysis& a)
{
    if (!validWinTile(a))
        return false;
    uint8_t suit = wildcardSuit(a);
    return suit != CgMjTile::kNone && anyStraight(a, suit, fourthOrPair);
}

bool CgWildcardLongCatchFiveChecker::accepts(const CgMjHandAnalysis& a)
{
    if (!winOnFive(a))
        return false;
    uint8_t suit = wildcardSuit(a);
    return suit != CgMjTile::kNone && anyStraight(a, suit, catchFiveOf);
}

bool CgDblWcCatchFiveLongChecker::accepts(const CgMjHandAnalysis& a)
{
    // Only pass 0 counts, so a straight that qualifies through its spare pair alone is not enough
    // here.
    return winOnFive(a) && CgWcSpareLongChecker::acceptingPass(a) == 0;
}

bool CgDblWcCatchFiveWildCardLongChecker::accepts(const CgMjHandAnalysis& a)
{
    if (!winOnFive(a))
        return false;
    uint8_t suit = wildcardSuit(a);
    // The same fourth-meld test as pass 0 of CgWcSpareLongChecker, but the straight must also lie
    // in the wildcard's suit.
    return suit != CgMjTile::kNone && anyStraight(a, suit, straightWithTwoWildcardFourth);
}

bool CgPlainWCLongChecker::accepts(const CgMjHandAnalysis& a)
{
    // Adds one condition to CgWcLongChecker, so a hand accepted here is accepted there too.
    return twoDifferentWildcardsHeld(a) && CgWcLongChecker::accepts(a);
}

bool CgPlanWCCatchFiveLongChecker::accepts(const CgMjHandAnalysis& a)
{
    if (!winOnFive(a))
        return false;
    uint8_t suit = wildcardSuit(a);
    // The tests on the analysis stand before anyStraight, so the decompositions are walked only
    // for a hand that can still qualify.
    return suit != CgMjTile::kNone && twoDifferentWildcardsHeld(a) && anyStraight(a, suit, catchFiveOf);
}

}
