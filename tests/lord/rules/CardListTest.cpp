/*
 * Checks the card list itself: adding, removing and sorting cards, and naming the kind of play
 * they form. The sorting tests come down to two promises, that empty slots vanish and that cards
 * of equal value keep their order, and a comparison with std::stable_sort holds the list to both.
 * Classification works on the same list, may reorder it and leaves the keys of its triple or four
 * in the list's fields, so the tests read those keys after the classifying calls.
 */
#include "lord/rules/CardList.h"

#include "CardText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using lord::CardList;
using lord::CCard;
using lord::LordHandType;
using lordtest::cards;
using lordtest::text;

TEST(LordCardList, BasicOperationsFollowTheLandlordBuild)
{
    CardList l;
    EXPECT_EQ(l.at(0), CCard(3, 1)); // past the count: the default card
    l.add(5, 2);
    l.add(7, 1);
    l.add(5, 2);
    EXPECT_EQ(l.at(3), CCard(3, 1));
    // Of the cards 5 7 5 the front 5 goes and the rest close up in their old order, giving 7 5;
    // removing the later copy would have given 5 7.
    EXPECT_TRUE(l.remove(5, 2)); // only the first copy
    EXPECT_EQ(text(l), "7 5");
    EXPECT_FALSE(l.remove(9, 1));
    l.tripleKey = 7;
    l.clear();
    // Value 0 with suit 0 is how an empty slot looks, so this shows that a cleared list has no
    // such slots left to be found.
    EXPECT_EQ(l.find(0, 0), -1);
    // Because the keys outlive the cards, a key says nothing about the current cards until the
    // list has been classified again.
    EXPECT_EQ(l.tripleKey, 7u); // clear keeps the keys
}

TEST(LordCardList, SortingIsStableAndDropsEmptySlots)
{
    CardList l;
    l.add(9, 1);
    l.add(5, 3);
    l.add(0, 0);
    l.add(5, 1);
    l.add(3, 4);
    l.sortByValue();
    ASSERT_EQ(l.count(), 4u);
    // Five slots went in and four cards remain, as the empty one is dropped. The two 5s were added
    // with suit 3 before suit 1 and come out that way, so suits play no part in the order.
    EXPECT_EQ(l[0], CCard(3, 4));
    EXPECT_EQ(l[1], CCard(5, 3));
    EXPECT_EQ(l[2], CCard(5, 1));
    EXPECT_EQ(l[3], CCard(9, 1));

    CardList desc;
    l.copySortedTo(desc);
    EXPECT_EQ(text(desc), "9 5 5 3");
    // The falling order is stable too: suit 3 still precedes suit 1, which simply reversing the
    // rising list would have swapped.
    EXPECT_EQ(desc[1], CCard(5, 3));

    CardList j;
    // The small joker takes the big joker's value when both are present, which makes them look
    // like a pair; alone it stays as it is. The second call reuses j, so the target is replaced,
    // not appended to.
    cards("3 SJ BJ").copyWithJokerPair(j);
    EXPECT_EQ(text(j), "3 BJ BJ");
    cards("3 SJ").copyWithJokerPair(j);
    EXPECT_EQ(text(j), "3 SJ");
}

TEST(LordCardList, SortingMatchesAStableSortForEveryShapeOfList)
{
    // Each row: how many cards, the highest value drawn, and whether empty
    // slots are strewn in; the expected order is std::stable_sort's.
    struct Row {
        uint32_t cards;
        uint32_t maxValue;
        bool holes;
    };
    const Row rows[] = {
        {20, 17, false}, {20, 17, true}, {17, 5, false}, {20, 2, true}, // a lowered play holds 1 and 2
        {21, 17, false}, {40, 17, true},                               // longer than a hand
        {12, 40, false}, {20, 255, true},                              // values off the deck
    };
    std::mt19937 rng(7);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.cards << " cards up to " << row.maxValue << (row.holes ? " with holes" : ""));
        for (int round = 0; round < 50; ++round) {
            CardList l;
            std::vector<CCard> expected;
            for (uint32_t i = 0; i < row.cards; ++i) {
                // A hole goes in before about one card in four and is left out of the expected
                // list, so the sort must close the gaps as well as order the cards.
                if (row.holes && rng() % 4 == 0)
                    l.add(0, 0);
                // Values start at 1, so a drawn card can never be mistaken for an empty slot. With
                // a highest value of 2, twenty cards hold long runs of equal values, where a sort
                // that is not stable would show.
                CCard c(1 + rng() % row.maxValue, 1 + rng() % 4);
                l.add(c);
                expected.push_back(c);
            }
            std::stable_sort(expected.begin(), expected.end(),
                             [](const CCard& a, const CCard& b) { return a.value < b.value; });
            l.sortByValue();
            // The counts must match before the loop, which indexes the expected list by the sorted
            // list's count.
            ASSERT_EQ(l.count(), expected.size());
            for (uint32_t i = 0; i < l.count(); ++i)
                ASSERT_EQ(l[i], expected[i]) << "at " << i;
        }
    }
}

TEST(LordCardList, ClassifiesEveryKindAndItsNearMisses)
{
    struct Row {
        const char* name;
        const char* cards;
        LordHandType type;
        // A key of 0 in a row means the key is not checked, not that the list must hold 0.
        uint32_t tripleKey;
        uint32_t fourKey;
    };
    // Where cards fit two kinds, the row fixes which one wins. 3 3 3 3 4 4 4 4 could be a four
    // with two pairs, but counts as the chain 3 3 3 4 4 4 with a 3 and a 4 as singles, key 4. In 3
    // 3 3 5 5 5 6 6 6 7 7 7 the 3s do not join the run, so they are three singles and the key is
    // 7. Runs stop at the ace, and both jokers may serve as a pair beside a core but not inside a
    // pair chain.
    const Row rows[] = {
        {"empty", "", LordHandType::NoPlay, 0, 0},
        {"single", "7", LordHandType::Single, 0, 0},
        {"single joker", "BJ", LordHandType::Single, 0, 0},
        {"pair", "9 9", LordHandType::Pair, 0, 0},
        {"two different", "9 10", LordHandType::NoPlay, 0, 0},
        {"rocket", "SJ BJ", LordHandType::Rocket, 0, 0},
        {"triple", "Q Q Q", LordHandType::Triple, 0, 0},
        {"triple miss", "Q Q K", LordHandType::NoPlay, 0, 0},
        {"bomb", "5 5 5 5", LordHandType::Bomb, 0, 0},
        {"triple with single", "8 3 8 8", LordHandType::TripleWithSingle, 8, 0},
        {"two pairs of four", "3 3 4 4", LordHandType::NoPlay, 0, 0},
        {"triple with pair", "6 6 6 9 9", LordHandType::TripleWithPair, 6, 0},
        {"triple with jokers", "3 3 3 SJ BJ", LordHandType::TripleWithPair, 3, 0},
        {"straight", "7 6 5 4 3", LordHandType::Straight, 0, 0},
        {"straight to ace", "10 J Q K A", LordHandType::Straight, 0, 0},
        {"straight with two", "J Q K A 2", LordHandType::NoPlay, 0, 0},
        {"straight gap", "3 4 5 6 8", LordHandType::NoPlay, 0, 0},
        {"pair chain", "3 3 4 4 5 5", LordHandType::PairChain, 0, 0},
        {"two pairs", "3 3 4 4", LordHandType::NoPlay, 0, 0},
        {"pair chain with twos", "K K A A 2 2", LordHandType::NoPlay, 0, 0},
        {"pair chain with jokers", "Q Q K K SJ BJ", LordHandType::NoPlay, 0, 0},
        {"triple chain", "3 3 3 4 4 4", LordHandType::TripleChain, 0, 0},
        {"triple chain of four", "3 3 3 4 4 4 5 5 5 6 6 6", LordHandType::TripleChain, 0, 0},
        {"chain with singles", "3 3 3 4 4 4 5 5", LordHandType::TripleChainWithSingles, 4, 0},
        {"chain of fours", "3 3 3 3 4 4 4 4", LordHandType::TripleChainWithSingles, 4, 0},
        {"fours apart", "3 3 3 3 5 5 5 5", LordHandType::NoPlay, 0, 0},
        {"upper run", "3 3 3 5 5 5 6 6 6 7 7 7", LordHandType::TripleChainWithSingles, 7, 0},
        {"lower run", "3 3 3 4 4 4 5 5 5 9 9 9", LordHandType::TripleChainWithSingles, 5, 0},
        {"chain with singles to two", "A A A 2 2 2 3 4", LordHandType::NoPlay, 0, 0},
        {"chain with pairs", "4 4 4 5 5 5 6 6 7 7", LordHandType::TripleChainWithPairs, 5, 0},
        {"chain with a four as pairs", "4 4 4 5 5 5 9 9 9 9", LordHandType::TripleChainWithPairs, 5, 0},
        {"chain with joker pair", "4 4 4 5 5 5 6 6 SJ BJ", LordHandType::TripleChainWithPairs, 5, 0},
        {"chain with a single wing", "4 4 4 5 5 5 6 6 7 8", LordHandType::NoPlay, 0, 0},
        {"four with single", "9 9 9 9 3", LordHandType::FourWithSingle, 0, 9},
        {"four with two singles", "9 9 9 9 3 5", LordHandType::FourWithTwoSingles, 0, 9},
        {"four with both jokers", "3 3 3 3 SJ BJ", LordHandType::FourWithTwoSingles, 0, 3},
        {"four with pair", "9 9 9 9 3 3", LordHandType::FourWithPair, 0, 9},
        {"four with two pairs", "3 3 3 3 4 4 5 5", LordHandType::FourWithTwoPairs, 0, 3},
        {"four with pair and jokers", "3 3 3 3 4 4 SJ BJ", LordHandType::FourWithTwoPairs, 0, 3},
        {"four with two equal pairs", "3 3 3 3 4 4 4 4", LordHandType::TripleChainWithSingles, 4, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CardList l = cards(r.cards);
        // The list is new and its keys come from classification, so this call has to precede the
        // key checks below.
        EXPECT_EQ(l.getLordType(), r.type) << lord::lordHandTypeName(l.getLordType());
        EXPECT_EQ(l.classify().type, r.type);
        if (r.tripleKey) {
            EXPECT_EQ(l.tripleKey, r.tripleKey);
        }
        if (r.fourKey) {
            EXPECT_EQ(l.fourKey, r.fourKey);
        }
        EXPECT_EQ(l.isValidPlay(), r.type != LordHandType::NoPlay);
    }
}

TEST(LordCardList, ClassificationLeavesLongListsSorted)
{
    CardList l = cards("7 6 5 4 3");
    EXPECT_EQ(l.getLordType(), LordHandType::Straight);
    EXPECT_EQ(text(l), "3 4 5 6 7");

    CardList pair = cards("9 9");
    // The suits become 4 and 2, so any reordering by suit would bring the other 9 to the front.
    pair[0].suit = 4;
    pair.getLordType();
    EXPECT_EQ(pair[0].suit, 4u); // short lists keep their order
}

TEST(LordCardList, CardsThatAreNoCardsAreNoPlay)
{
    CardList single;
    // A suit of 0 disqualifies a card even though its value, 7, is a normal one.
    single.add(7, 0);
    EXPECT_EQ(single.getLordType(), LordHandType::NoPlay);
    CardList junk = cards("5 5 5");
    junk.add(99, 1);
    EXPECT_EQ(junk.getLordType(), LordHandType::NoPlay);
    EXPECT_EQ(junk[3].value, 99u); // left as it came
    CardList holes = cards("5 5 5 5");
    // Four slots with three real 5s must count neither as a bomb nor as a triple.
    holes[1] = CCard::empty();
    EXPECT_EQ(holes.getLordType(), LordHandType::NoPlay);
}

TEST(LordCardList, SameLordTypeIsNotSymmetricForTheTwelveCardChain)
{
    // Twelve cards in four linked triples can also be read as three triples with three singles, so
    // the chain matches the kind of the winged play. The reverse fails, since 7 7 7 8 8 8 9 9 9 3
    // 4 5 cannot be read as four triples.
    const CardList chain = cards("3 3 3 4 4 4 5 5 5 6 6 6");
    const CardList wings = cards("7 7 7 8 8 8 9 9 9 3 4 5");
    EXPECT_EQ(CardList(wings).getLordType(), LordHandType::TripleChainWithSingles);
    EXPECT_TRUE(chain.sameLordType(wings));
    EXPECT_FALSE(wings.sameLordType(chain));
    // A four with two singles and a four with a pair both have six cards and match in either
    // direction; with five cards against six they do not.
    EXPECT_TRUE(cards("9 9 9 9 3 5").sameLordType(cards("4 4 4 4 6 6")));
    EXPECT_TRUE(cards("9 9 9 9 3 3").sameLordType(cards("4 4 4 4 6 7")));
    EXPECT_FALSE(cards("9 9 9 9 3").sameLordType(cards("4 4 4 4 6 7")));
}
