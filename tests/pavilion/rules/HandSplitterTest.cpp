/*
 * Checks the hand search on small hands whose results can be worked out by hand. Whole hands go
 * through analyseHand, which fills a card list, runs the splitter and returns an analysis whose
 * decompositions are compared as text. Single shapes are taken straight from a card list instead,
 * so that a wrong meld shows up apart from the search that combines them. The expected texts fix
 * the order of the results as well as their content.
 */
#include "pavilion/rules/CgMjHandSplitter.h"

#include "MjTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pavilion {
namespace {

using test::analyseHand;
using test::describe;
using test::describeAll;
using Strings = std::vector<std::string>;

// Stands for a missing wildcard code as well as a missing winning tile.
constexpr uint8_t N = CgMjTile::kNone;

TEST(MjHandSplitter, decomposesTheExampleHands)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> tiles;
        uint8_t wc1, wc2;
        Strings expected;
    };
    // The order of the expected texts follows the pair tries. With 5, 5, 6, 30, 30 and wildcards 5
    // and 6, the pair 5 5 at its faces comes first, then 30 with a wildcard, then 30 30, which
    // leaves 5 5 6 as a run of three wildcards.
    const Row rows[] = {
        {"four tiles never decompose", {10, 10, 10, 11}, N, N, {}},
        {"three tiles never decompose", {10, 10, 10}, N, N, {}},
        {"the triplet is not used when the rest is no pair", {10, 10, 10, 11, 12}, N, N, {"P[10 10]S[10 11 12]"}},
        {"the pair of the higher code leaves the triplet", {11, 11, 11, 12, 12}, N, N, {"P[12 12]T[11 11 11]"}},
        {"a wildcard completes the run of 1-2-3", {11, 12, 14, 14, 6}, 5, 6, {"P[14 14]S[6>10 11 12]"}},
        {"two wildcards pair at their own faces", {5, 6}, 5, 6, {"P[5 6]"}},
        {"wildcards at their faces only as a pair or a run of three",
         {5, 5, 6, 30, 30},
         5,
         6,
         {"P[5 5]T[30 30 6>30]", "P[30 5>30]T[30 5>30 6>30]", "P[30 30]S[5 5 6]"}},
        {"a full hand without wildcards", {0, 1, 2, 10, 11, 12, 22, 23, 24, 34, 34, 34, 33, 33}, 30, 31,
         {"P[33 33]S[22 23 24]S[10 11 12]S[0 1 2]T[34 34 34]"}},
        {"honours form no sequence", {30, 31, 32, 33, 33}, N, N, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(describeAll(analyseHand(r.tiles, r.wc1, r.wc2)), r.expected);
    }
}

TEST(MjHandSplitter, gapShapeOnlyForAWinOnFiveOrAWildcard)
{
    // The same tiles split in two ways: 6 stands for 14 either inside 13-15, leaving three natural
    // 14s as a triplet, or in the triplet, leaving 13 14 15 natural. Only the first needs the gap
    // shape, because a natural 14 lies next to 13.
    const std::vector<uint8_t> hand = {13, 14, 14, 14, 15, 6, 31, 31};
    const std::string gap = "P[31 31]S[13 6>14 15]T[14 14 14]";
    struct Row {
        const char* name;
        uint8_t winTile;
        bool gapFound;
    };
    const Row rows[] = {
        {"win on 五万", 14, true},
        {"win on a wildcard", 6, true},
        {"win on another tile", 31, false},
        {"no winning tile", N, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Strings all = describeAll(analyseHand(hand, 6, 5, r.winTile));
        // Only presence is tested, since a list can hold the same decomposition more than once.
        EXPECT_EQ(std::count(all.begin(), all.end(), gap) > 0, r.gapFound);
        // The split without the gap shape must be there whatever the winning tile is.
        EXPECT_GT(std::count(all.begin(), all.end(), "P[31 31]S[13 14 15]T[14 14 6>14]"), 0);
    }
}

TEST(MjHandSplitter, meldShapes)
{
    enum Kind { Pair, Triplet, Sequence };
    struct Row {
        const char* name;
        std::vector<uint8_t> tiles;
        Kind kind;
        // For a pair this is the index of the candidate. For a triplet or sequence, 0 to 2 is the
        // number of wildcards standing in, and 10 asks for the gap shape. A sequence has to use
        // the lowest natural tile: 8, 10, 11, 12 gives none at 0, although 10 11 12 is held. At 2,
        // the natural 2 with wildcards 20 and 21 gives 0 1 2.
        int k;
        std::string expected; // empty: the shape is not there
    };
    // Wildcard codes 20 and 21 throughout.
    const Row rows[] = {
        {"pair 0: two wildcards at their faces", {3, 3, 5, 20, 21}, Pair, 0, "20 21"},
        {"pair 1: the first code with a wildcard", {3, 3, 5, 20, 21}, Pair, 1, "3 20>3"},
        {"pair 2: the first code twice", {3, 3, 5, 20, 21}, Pair, 2, "3 3"},
        {"pair 3: the next code with a wildcard", {3, 3, 5, 20, 21}, Pair, 3, "5 20>5"},
        {"pair 4: past the last candidate", {3, 3, 5, 20, 21}, Pair, 4, ""},
        {"triplet of three naturals", {7, 7, 7}, Triplet, 0, "7 7 7"},
        {"no triplet of two codes", {7, 7, 8}, Triplet, 0, ""},
        {"triplet of two naturals and a wildcard", {7, 7, 20}, Triplet, 1, "7 7 20>7"},
        {"an honour with two wildcards forms a triplet", {30, 20, 21}, Triplet, 2, "30 20>30 21>30"},
        {"sequence of three naturals", {13, 14, 15}, Sequence, 0, "13 14 15"},
        {"three wildcards at their faces when no natural is left", {20, 20, 21}, Sequence, 0, "20 20 21"},
        {"no run of wildcards beside a natural", {13, 20, 20, 21}, Sequence, 0, ""},
        {"no sequence across the end of a suit", {8, 10, 11, 12}, Sequence, 0, ""},
        {"adjacent pair: the wildcard completes 1-2-3 downwards", {1, 2, 20}, Sequence, 1, "20>0 1 2"},
        {"adjacent pair: the wildcard goes above", {13, 14, 15, 20}, Sequence, 1, "13 14 20>15"},
        {"the gap shape skips the adjacent tile", {13, 14, 15, 20}, Sequence, 10, "13 20>14 15"},
        {"a gap with no adjacent tile", {13, 15, 20}, Sequence, 1, "13 20>14 15"},
        {"two wildcards with 五筒 stand for 四筒 and 六筒", {4, 20, 21}, Sequence, 2, "20>3 4 21>5"},
        {"two wildcards with 三筒 make 1-2-3", {2, 20, 21}, Sequence, 2, "20>0 21>1 2"},
        {"two wildcards with 七筒 make 7-8-9", {6, 20, 21}, Sequence, 2, "6 20>7 21>8"},
        {"an honour never forms a sequence (k=1)", {30, 31, 20}, Sequence, 1, ""},
        {"an honour never forms a sequence (k=2)", {30, 20, 21}, Sequence, 2, ""},
    };
    const uint8_t wild[2] = {20, 21};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A successful take removes its tiles from the list, so each row needs a fresh one.
        CgMjCardList list(wild, 2);
        list.addTiles(r.tiles.data(), uint32_t(r.tiles.size()));
        const size_t before = list.cardCount();
        CgMjMeld meld;
        bool found = r.kind == Pair      ? CgMjHandSplitter::takePair(list, size_t(r.k), meld)
                     : r.kind == Triplet ? CgMjHandSplitter::takeTriplet(list, r.k, meld)
                                         : CgMjHandSplitter::takeSequence(list, r.k, meld);
        EXPECT_EQ(found, !r.expected.empty());
        EXPECT_EQ(describe(meld), r.expected);
        // This also covers a refused shape: the meld is then empty, so the list must still hold as
        // many cards as before.
        EXPECT_EQ(list.cardCount(), before - meld.size());
    }
}

TEST(MjHandSplitter, analysisCarriesTheWildcardsAndWinTile)
{
    // The wildcard codes are passed as 6, 5 and must be kept in that order, while the first
    // wildcard held is 5.
    CgMjHandAnalysis a = analyseHand({5, 6, 30, 30, 30}, 6, 5, 30);
    EXPECT_EQ(a.winTile, CgMjCard(30));
    // The search sets no flags; a caller adds them to the analysis afterwards.
    EXPECT_EQ(a.flags, 0u);
    ASSERT_EQ(a.wildcardCodes.size(), 2u);
    EXPECT_EQ(a.wildcardCodes[0], 6);
    ASSERT_EQ(a.wildcardsHeld.size(), 2u);
    EXPECT_EQ(a.wildcardsHeld[0].code, 5);
    // An index past the end must read as a decomposition without pairs.
    EXPECT_EQ(a.decomposition(99).pairCount(), 0u);
}

}
}
