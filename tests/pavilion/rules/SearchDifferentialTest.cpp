// The hand search, the dragon search and the rules against the plain
// reference versions, on many random hands: the same decompositions in the
// same order, the same straights, the same accepting rules and fired rule word.

#include "pavilion/rules/CgMjRuleSet.h"
#include "pavilion/rules/CgMjRuleTerms.h"
#include "pavilion/rules/CgMjStraightInfo.h"
#include "pavilion/rules/CgMjWinTest.h"

#include "MjRandomHands.h"
#include "MjReferenceSearch.h"
#include "MjTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace pavilion {
namespace {

using test::describeAll;
using test::RandomHand;
using test::ReferenceSearch;

// Complete hands with 0 to 4 wildcards, the same with one tile changed, and
// hands of random tiles and length; wildcard 2 sometimes missing (255) or an
// honour.
RandomHand randomHand(std::mt19937& rng, int round)
{
    RandomHand h = test::completeHand(rng, round % 5);
    switch (round % 3) {
    case 0:
        break;
    case 1:
        h.tiles[rng() % h.tiles.size()] = test::randomTile(rng);
        break;
    default: {
        const size_t n = 1 + rng() % 14;
        h.tiles.clear();
        while (h.tiles.size() < n) {
            // Lean towards the wildcards so that hands hold several.
            uint8_t t = (rng() % 4 == 0) ? ((rng() & 1) ? h.wc1 : h.wc2) : test::randomTile(rng);
            if (test::countOf(h.tiles, t) < 4)
                h.tiles.push_back(t);
        }
        break;
    }
    }
    if (round % 11 == 0)
        h.wc2 = CgMjTile::kNone;
    return h;
}

uint8_t randomWinTile(std::mt19937& rng, const RandomHand& h)
{
    switch (rng() % 5) {
    case 0:
        return CgMjTile::kCatchFive;
    case 1:
        return h.wc1;
    case 2:
        return CgMjTile::kNone;
    case 3:
        return test::randomTile(rng);
    default:
        return h.tiles.back();
    }
}

// What a failing round names: its wildcard codes, winning tile and tiles.
std::string handText(const RandomHand& h, uint8_t win)
{
    return ::testing::PrintToString(std::vector<int>{h.wc1, h.wc2}) + " win " + std::to_string(win) + " tiles "
        + ::testing::PrintToString(std::vector<int>(h.tiles.begin(), h.tiles.end()));
}

CgMjCardList cardsOf(const RandomHand& h)
{
    const uint8_t codes[2] = {h.wc1, h.wc2};
    CgMjCardList tiles(codes, 2);
    tiles.addTiles(h.tiles.data(), uint32_t(h.tiles.size()));
    return tiles;
}

// The hand search's decompositions of tiles, which must be the plain
// search's in the same order.
void expectTheReferenceList(const CgMjCardList& tiles, uint8_t win, std::vector<std::string>& fast)
{
    CgMjHandSplitter splitter;
    splitter.setTiles(tiles);
    splitter.setWinTile(CgMjCard(win));
    std::vector<std::string> expected;
    for (const test::PlainDecomposition& d : ReferenceSearch::decompose(tiles, CgMjCard(win)))
        expected.push_back(test::describe(d));
    fast = describeAll(splitter.decomposeHand());
    ASSERT_EQ(fast, expected);
}

std::vector<int> rulesOf(const CgMjHandAnalysis& a)
{
    return test::acceptingRules(a);
}

TEST(MjSearchDifferential, matchesTheReferenceOnRandomHands)
{
    const CgMjRuleSet rules = CgMjRuleSet::standard();
    std::mt19937 rng(7110);
    size_t decompositions = 0;
    size_t straights = 0;
    for (int round = 0; round < 4000; ++round) {
        const RandomHand h = randomHand(rng, round);
        const uint8_t win = randomWinTile(rng, h);
        SCOPED_TRACE(::testing::Message() << "round " << round << " wildcards " << handText(h, win));
        const CgMjCardList tiles = cardsOf(h);

        CgMjHandSplitter splitter;
        splitter.setTiles(tiles);
        splitter.setWinTile(CgMjCard(win));
        CgMjHandAnalysis fast = splitter.decomposeHand();

        // The reference's plain lists, and the same melds packed by the
        // decomposition's add functions: the search's melds and the added
        // ones must both read back as the plain lists hold them.
        const std::vector<test::PlainDecomposition> reference = ReferenceSearch::decompose(tiles, CgMjCard(win));
        std::vector<std::string> plainText;
        CgMjHandAnalysis plain;
        for (const test::PlainDecomposition& d : reference) {
            plainText.push_back(test::describe(d));
            plain.decompositions.push_back(test::packed(d));
        }
        plain.winTile = CgMjCard(win);
        plain.wildcardCodes = tiles.wildcardCodes();
        plain.wildcardsHeld = tiles.wildcards();

        ASSERT_EQ(describeAll(fast), plainText);
        ASSERT_EQ(describeAll(plain), plainText);
        decompositions += fast.decompositionCount();

        for (size_t i = 0; i < fast.decompositionCount(); ++i) {
            const ReferenceSearch::Straight expected = ReferenceSearch::straight(reference[i], plain.wildcardCodes);
            for (const CgMjHandAnalysis* a : {&fast, &plain}) {
                CgMjStraightInfo s(a->decomposition(i));
                EXPECT_EQ(s.ensure(*a), expected.found);
                EXPECT_EQ(s.suit, expected.suit);
                EXPECT_EQ(s.runIndex, expected.runIndex);
            }
            straights += expected.found ? 1 : 0;
        }

        EXPECT_EQ(rulesOf(fast), rulesOf(plain));
        const uint32_t flags = ((rng() & 1) ? uint32_t(kMjFlagExposedKong) : 0u) | ((rng() & 1) ? uint32_t(kMjFlagDealerFirst) : 0u);
        fast.flags = plain.flags = flags;
        auto fastFired = rules.findFiredChecker(fast);
        auto plainFired = rules.findFiredChecker(plain);
        ASSERT_EQ(fastFired != nullptr, plainFired != nullptr);
        if (fastFired) {
            EXPECT_EQ(fastFired->ruleId(), plainFired->ruleId());
        }
    }
    // The hands must exercise the search and the dragon.
    EXPECT_GT(decompositions, 4000u);
    EXPECT_GT(straights, 20u);
}

// Hands with three to eight wildcard tiles reach the same rest by many
// paths, and the search reuses what it found below the first: each list must
// still be the plain search's, complete hands and others alike.
TEST(MjSearchDifferential, manyWildcardHandsMatchTheReference)
{
    std::mt19937 rng(4242);
    size_t decompositions = 0;
    for (int round = 0; round < 600; ++round) {
        RandomHand h = test::completeHand(rng, 3 + round % 6);
        if (round % 3 == 1)
            h.tiles[rng() % h.tiles.size()] = test::randomTile(rng);
        const uint8_t win = (round & 1) ? uint8_t(CgMjTile::kCatchFive) : h.tiles.back();
        SCOPED_TRACE(::testing::Message() << "round " << round << " wildcards " << handText(h, win));
        const CgMjCardList tiles = cardsOf(h);
        std::vector<std::string> fast;
        ASSERT_NO_FATAL_FAILURE(expectTheReferenceList(tiles, win, fast));
        decompositions += fast.size();
    }
    EXPECT_GT(decompositions, 10000u);
}

// Every hand of five or eight tiles drawn from a few codes: runs from each
// place in a suit and across the ends, honours, and two wildcard codes (6 of
// dots, a dragon). The search ends each path in a shortcut for the last
// three tiles; every last meld the shapes can make, and none other, must come
// out as the plain search lists it, with the gap shape allowed and not.
TEST(MjSearchDifferential, everySmallHandMatchesTheReference)
{
    // Hands of eight draw on the first eight codes only.
    static constexpr uint8_t kCodes[] = {0, 1, 2, 3, 5, 7, 30, 32, 8, 13, 15, 26};
    const uint8_t wildcards[2] = {5, 32};
    size_t hands = 0;
    size_t decompositions = 0;
    size_t gapTwice = 0;
    std::vector<uint8_t> tiles;
    // Each multiset of `size` tiles (at most four of a code), codes ascending.
    auto each = [&](auto&& self, size_t size, size_t codes, size_t from) -> void {
        if (tiles.size() == size) {
            for (uint8_t win : {uint8_t(CgMjTile::kCatchFive), uint8_t(0)}) {
                SCOPED_TRACE(::testing::Message() << "win " << int(win) << " tiles "
                                                  << ::testing::PrintToString(std::vector<int>(tiles.begin(), tiles.end())));
                CgMjCardList list(wildcards, 2);
                ASSERT_TRUE(list.addTiles(tiles.data(), uint32_t(tiles.size())));
                std::vector<std::string> fast;
                ASSERT_NO_FATAL_FAILURE(expectTheReferenceList(list, win, fast));
                ++hands;
                decompositions += fast.size();
                for (size_t i = 1; i < fast.size(); ++i)
                    gapTwice += fast[i] == fast[i - 1] ? 1 : 0;
            }
            return;
        }
        for (size_t c = from; c < codes; ++c) {
            if (test::countOf(tiles, kCodes[c]) == 4)
                continue;
            tiles.push_back(kCodes[c]);
            self(self, size, codes, c);
            tiles.pop_back();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    };
    each(each, 5, std::size(kCodes), 0);
    each(each, 8, 8, 0);
    // The hands must reach every shape often enough to count.
    EXPECT_GT(hands, 15000u);
    EXPECT_GT(decompositions, 40000u);
    EXPECT_GT(gapTwice, 1000u);
}

// addTiles counts and merges; it must give the lists that adding the cards one
// by one gives, refusals and capacity included.
TEST(MjSearchDifferential, addTilesMatchesAddingOneByOne)
{
    std::mt19937 rng(6110);
    for (int round = 0; round < 2000; ++round) {
        const uint8_t codes[2] = {test::randomTile(rng), (round % 7 == 0) ? CgMjTile::kNone : test::randomTile(rng)};
        CgMjCardList fast(codes, 2);
        // Some cards already held, wildcards standing in among them.
        for (size_t n = rng() % 5; n > 0; --n)
            fast.add(CgMjCard(test::randomTile(rng), (rng() & 1) ? codes[0] : CgMjTile::kNone));
        CgMjCardList plain = fast;
        std::vector<uint8_t> tiles(rng() % 17);
        for (uint8_t& t : tiles)
            t = (rng() % 8 == 0) ? uint8_t(rng() % 40) : test::randomTile(rng);
        SCOPED_TRACE(::testing::Message() << "round " << round << " tiles "
                                          << ::testing::PrintToString(std::vector<int>(tiles.begin(), tiles.end())));
        bool all = true;
        for (uint8_t t : tiles)
            all = plain.add(CgMjCard(t)) && all;
        EXPECT_EQ(fast.addTiles(tiles.data(), uint32_t(tiles.size())), all);
        ASSERT_EQ(fast.naturals().size(), plain.naturals().size());
        ASSERT_EQ(fast.wildcards().size(), plain.wildcards().size());
        for (size_t i = 0; i < fast.naturals().size(); ++i)
            EXPECT_EQ(fast.naturals()[i], plain.naturals()[i]);
        for (size_t i = 0; i < fast.wildcards().size(); ++i)
            EXPECT_EQ(fast.wildcards()[i], plain.wildcards()[i]);
    }
}

// A decomposition keeps its melds packed. Whatever cards they hold (codes
// that are no tile, stand-ins for any code), each list must read back as a
// plain list with insertion at the front gives it, up to the capacities.
TEST(MjSearchDifferential, decompositionReadsBackAsPlainLists)
{
    std::mt19937 rng(6112);
    size_t full = 0;
    for (int round = 0; round < 3000; ++round) {
        CgMjDecomposition d;
        test::PlainDecomposition plain;
        for (size_t adds = rng() % 12; adds > 0; --adds) {
            CgMjMeld m;
            for (size_t n = rng() % 4; n > 0; --n)
                m.add(CgMjCard(uint8_t(rng()), (rng() & 1) ? uint8_t(rng()) : CgMjTile::kNone));
            const unsigned kind = rng() % 3;
            std::vector<CgMjMeld>& list = kind == 0 ? plain.pairs : kind == 1 ? plain.triplets : plain.sequences;
            const size_t entries = plain.pairs.size() + plain.triplets.size() + plain.sequences.size();
            const bool room = entries < CgMjDecomposition::kCapacity && (kind == 0 || list.size() < CgMjDecomposition::kMaxMelds);
            const bool added = kind == 0 ? d.addPair(m) : kind == 1 ? d.addTriplet(m) : d.addSequence(m);
            ASSERT_EQ(added, room) << "round " << round;
            if (room)
                list.insert(list.begin(), m);
            full += room ? 0 : 1;
        }
        SCOPED_TRACE(::testing::Message() << "round " << round << " " << test::describe(plain));
        ASSERT_EQ(test::describe(d), test::describe(plain));
        ASSERT_EQ(d.pairCount(), plain.pairs.size());
        ASSERT_EQ(d.tripletCount(), plain.triplets.size());
        ASSERT_EQ(d.sequenceCount(), plain.sequences.size());
        EXPECT_EQ(d.meldCount(), plain.triplets.size() + plain.sequences.size());
        // By index, one past the end reading as an empty meld.
        for (size_t i = 0; i <= CgMjDecomposition::kCapacity; ++i) {
            EXPECT_EQ(d.pair(i), i < plain.pairs.size() ? plain.pairs[i] : CgMjMeld());
            EXPECT_EQ(d.triplet(i), i < plain.triplets.size() ? plain.triplets[i] : CgMjMeld());
            EXPECT_EQ(d.sequence(i), i < plain.sequences.size() ? plain.sequences[i] : CgMjMeld());
        }
    }
    // The capacities must be reached often enough to count.
    EXPECT_GT(full, 300u);
}

// A straight is kept by the first rule that asks for it, and is not used for
// other wildcard codes, nor after the decomposition changed.
TEST(MjSearchDifferential, keptStraightFollowsCodesAndMelds)
{
    // 1-9 of dots (the wildcard tiles 5 and 6 among them), a triplet and a pair.
    CgMjHandAnalysis a = test::analyseHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 30, 30, 30, 31, 31}, 5, 6);
    ASSERT_GT(a.decompositionCount(), 0u);
    const CgMjDecomposition& d = a.decomposition(0);
    EXPECT_EQ(d.keptStraight(a.wildcardCodes), nullptr);
    CgMjStraightInfo asked(d);
    ASSERT_TRUE(asked.ensure(a));
    const CgMjDecomposition::Straight* kept = d.keptStraight(a.wildcardCodes);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->found);
    EXPECT_EQ(kept->suit, asked.suit);
    EXPECT_EQ(kept->runIndex, asked.runIndex);
    // A second ask reads what was kept.
    CgMjStraightInfo again(d);
    EXPECT_TRUE(again.ensure(a));
    EXPECT_EQ(again.runIndex, asked.runIndex);

    const uint8_t other[2] = {20, 21};
    EXPECT_EQ(d.keptStraight(CgMjWildCodes(other, 2)), nullptr);

    CgMjDecomposition changed = d;
    changed.addSequence(CgMjMeld());
    EXPECT_EQ(changed.keptStraight(a.wildcardCodes), nullptr);
    CgMjDecomposition cleared = d;
    cleared.clear();
    EXPECT_EQ(cleared.keptStraight(a.wildcardCodes), nullptr);
}

// The meld and pair terms, written plainly: card counts first, then the
// tests on them.
bool plainTwoWildcardMeld(const CgMjMeld& meld, const CgMjHandAnalysis& a)
{
    const uint32_t wild = meld.countWild(a.wildcardCodes);
    if (a.isWild(a.winTile))
        return wild == 3;
    if (wild != 2)
        return false;
    const uint32_t n = meld.countCode(a.winTile.code);
    if (n == 3)
        return true;
    if (n != 1)
        return false;
    const CgMjCard* card = meld.findCard(a.winTile.code);
    return card && !a.isWild(*card);
}

bool plainWildcardSparePair(const CgMjMeld& pair, const CgMjHandAnalysis& a)
{
    if (a.isWild(a.winTile))
        return pair.countWild(a.wildcardCodes) == 2;
    return pair.countWild(a.wildcardCodes) == 1 && pair.countCode(a.winTile.code) == 2;
}

// The rules ask these of every meld and pair and read the counts in a
// different order; any meld, odd cards included (a stand-in for a code that
// is no wildcard, a winning tile of 255), must get the plain answer.
TEST(MjSearchDifferential, meldTermsMatchThePlainCounts)
{
    std::mt19937 rng(3301);
    size_t twoWild = 0;
    size_t spare = 0;
    for (int round = 0; round < 30000; ++round) {
        CgMjHandAnalysis a;
        const uint8_t codes[2] = {test::randomTile(rng), (rng() % 4 == 0) ? CgMjTile::kNone : test::randomTile(rng)};
        a.wildcardCodes = CgMjWildCodes(codes, 2);
        const uint8_t wins[4] = {codes[0], CgMjTile::kCatchFive, test::randomTile(rng), CgMjTile::kNone};
        a.winTile = CgMjCard(wins[rng() % 4]);
        // Cards drawn from the winning tile, the wildcards and a few others.
        auto code = [&] {
            const uint8_t near[5] = {a.winTile.code, codes[0], codes[1], test::randomTile(rng), uint8_t(a.winTile.code + 1)};
            return near[rng() % 5];
        };
        CgMjMeld meld;
        const size_t size = rng() % 4;
        for (size_t i = 0; i < size; ++i)
            meld.add((rng() % 3 == 0) ? CgMjCard(code(), code()) : CgMjCard(code()));
        SCOPED_TRACE(::testing::Message() << "round " << round << " meld " << test::describe(meld) << " wildcards "
                                          << int(codes[0]) << "," << int(codes[1]) << " win " << int(a.winTile.code));
        const bool expectMeld = plainTwoWildcardMeld(meld, a);
        const bool expectPair = plainWildcardSparePair(meld, a);
        ASSERT_EQ(mjterms::isTwoWildcardMeld(meld, a), expectMeld);
        ASSERT_EQ(mjterms::isWildcardSparePair(meld, a), expectPair);
        twoWild += expectMeld ? 1 : 0;
        spare += expectPair ? 1 : 0;
    }
    // Both answers must come up often enough to count.
    EXPECT_GT(twoWild, 300u);
    EXPECT_GT(spare, 300u);
}

// A rule that accepts every hand under an id no standard rule has.
class AnyHandChecker : public CgMjChecker {
public:
    explicit AnyHandChecker(uint16_t id) : CgMjChecker(id, 3, NzFoundation::CzString(u"")) {}
    bool check(const CgMjHandAnalysis&) const override { return true; }
};

// The win test reads the fired rule's word and multiplier without building its
// checker, and reuses its analysis from hand to hand; it must decide as a
// fresh analysis, the built checker and the limits' test of it do.
TEST(MjSearchDifferential, winTestDecidesAsTheFiredChecker)
{
    const CgMjRuleSet rules = CgMjRuleSet::standard();
    std::mt19937 rng(5150);
    size_t wins = 0;
    size_t refused = 0;
    for (int round = 0; round < 4000; ++round) {
        const RandomHand h = randomHand(rng, round);
        CgMjWinTestInput in;
        std::copy(h.tiles.begin(), h.tiles.begin() + std::min<size_t>(h.tiles.size(), 14), in.tiles.begin());
        in.wildcard1 = h.wc1;
        in.wildcard2 = h.wc2;
        in.kongKind = uint8_t(rng() % 4);
        in.firstTurn = (rng() & 1) != 0;
        in.ownUserId = 1 + rng() % 2;
        in.dealerUserId = 1 + rng() % 2;
        in.firedRule = uint16_t(rng() % 0x800);
        // Now and then a code that is no tile: nothing of the hand before may remain.
        if (round % 13 == 0)
            in.tiles[rng() % 3] = 19;
        CgMjWinLimits limits;
        limits.minMultiplier = rng() % 40;
        const uint32_t allowed[3] = {uint32_t(rng() % 19), uint32_t(0x400 | rng() % 19), uint32_t(0x500 | rng() % 19)};
        limits.setAllowedRules(allowed, rng() % 4);
        SCOPED_TRACE(::testing::Message() << "round " << round << " kong " << int(in.kongKind) << " first "
                                          << in.firstTurn << " min " << limits.minMultiplier);

        CgMjHandAnalysis a = CgMjWinTest::analyse(in);
        if (in.ownUserId != in.dealerUserId)
            a.flags &= ~uint32_t(kMjFlagDealerFirst);
        const auto fired = rules.findFiredChecker(a);
        const bool win = fired && limits.isRuleAllowed(fired.get());

        const CgMjWinVerdict v = CgMjWinTest::isHuPai(in, rules, limits);
        ASSERT_EQ(v.win, win);
        EXPECT_EQ(v.firedRule, win ? fired->ruleId() : in.firedRule);
        CgMjRuleSet::Fired f;
        ASSERT_EQ(rules.findFiredRule(a, f), fired != nullptr);
        if (fired) {
            EXPECT_EQ(f.ruleWord, fired->ruleId());
            EXPECT_EQ(f.multiplier, fired->multiplier());
        }
        wins += win ? 1 : 0;
        refused += (fired && !win) ? 1 : 0;
    }
    EXPECT_GT(wins, 200u);
    EXPECT_GT(refused, 200u);

    // Every rule word with every flag, ids past the standard ones included.
    for (uint32_t word = 0; word < 0x800; ++word) {
        SCOPED_TRACE(word);
        const auto checker = CgMjRuleSet::createFiredChecker(uint16_t(word));
        uint16_t multiplier = 0;
        ASSERT_EQ(CgMjRuleSet::firedMultiplier(uint16_t(word), multiplier), checker != nullptr);
        if (checker) {
            EXPECT_EQ(multiplier, checker->multiplier());
        }
    }

    // A rule id past the standard ones: no checker is built for the plain
    // word, a combined one with no inner rule for a word with flags.
    CgMjRuleSet odd;
    odd.addChecker(std::make_unique<AnyHandChecker>(20));
    CgMjHandAnalysis a = test::analyseHand({0, 0}, 5, 6);
    for (uint32_t flags : {0u, uint32_t(kMjFlagExposedKong), uint32_t(kMjFlagConcealedKong | kMjFlagDealerFirst)}) {
        SCOPED_TRACE(flags);
        a.flags = flags;
        const auto fired = odd.findFiredChecker(a);
        CgMjRuleSet::Fired f;
        ASSERT_EQ(odd.findFiredRule(a, f), fired != nullptr);
        if (fired) {
            EXPECT_EQ(f.ruleWord, fired->ruleId());
            EXPECT_EQ(f.multiplier, fired->multiplier());
        }
    }
}

}
}
