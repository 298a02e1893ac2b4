/*
 * Checks how one play is ranked against another, which play a hand offers in answer, and how a
 * play is laid out. Each table writes cards as text; cards() turns them into a list, the call
 * under test runs, and text() turns the result back for comparison, so order and values count but
 * suits do not. The tables pin chosen edge cases, while the random rounds at the end compare the
 * search with classify() and beats(), which have to agree with it.
 */
#include "lord/rules/CardList.h"

#include "CardText.h"
#include "RandomPlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using lord::CardList;
using lord::CCard;
using lord::LordHandType;
using lordtest::cards;
using lordtest::text;

TEST(LordBeats, ComparesByKindAndRank)
{
    struct Row {
        const char* name;
        const char* play;
        const char* last;
        bool beats;
    };
    // Plays that can be read in more than one way matter most here. In "upper run key" the last
    // play's chain is 5 to 7 with the three 3s as wings, so its key is 7 and a chain ending at 8
    // beats it. In "chain on chain with wings" four plain triples ending at 7 win over a chain
    // ending at 9, so the highest triple does not decide that pairing.
    const Row rows[] = {
        {"higher single", "8", "7", true},
        {"equal single", "7", "7", false},
        {"joker over two", "SJ", "2", true},
        {"equal pair", "9 9", "9 9", false},
        {"higher pair", "10 10", "9 9", true},
        {"pair on single", "10 10", "9", false},
        {"bomb on straight", "3 3 3 3", "10 J Q K A", true},
        {"higher bomb", "6 6 6 6", "5 5 5 5", true},
        {"lower bomb", "4 4 4 4", "5 5 5 5", false},
        {"non-bomb on bomb", "2 2 2 3", "5 5 5 5", false},
        {"rocket on bomb", "SJ BJ", "2 2 2 2", true},
        {"bomb on rocket", "2 2 2 2", "SJ BJ", false},
        {"longer straight", "3 4 5 6 7 8", "4 5 6 7 8", false},
        {"higher straight", "4 5 6 7 8", "3 4 5 6 7", true},
        {"triple with single by triple", "9 9 9 3", "8 8 8 A", true},
        {"triple with pair by triple", "7 7 7 3 3", "8 8 8 4 4", false},
        {"four with singles on four with pair", "9 9 9 9 3 4", "8 8 8 8 5 5", true},
        {"chain with wings by key", "4 4 4 5 5 5 3 3", "3 3 3 4 4 4 6 7", true},
        {"upper run key", "6 6 6 7 7 7 8 8 8 3 4 5", "3 3 3 5 5 5 6 6 6 7 7 7", true},
        {"chain on chain with wings", "4 4 4 5 5 5 6 6 6 7 7 7", "7 7 7 8 8 8 9 9 9 3 4 5", true},
        {"no play never beats", "3 4", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cards(r.play).beats(cards(r.last)), r.beats);
        // cannotBeat() has to be the exact opposite of beats() in each row, including the one
        // where the play is no legal kind and the last play is empty.
        EXPECT_EQ(cards(r.play).cannotBeat(cards(r.last)), !r.beats);
    }
}

TEST(LordFindBigger, SuggestsTheLowestAnswer)
{
    struct Row {
        const char* name;
        const char* last;
        const char* hand;
        const char* suggestion;
    };
    // An empty last play means a lead, and an empty suggestion means there is no answer. A bomb is
    // held back while the same kind can answer: 5 5 is met by 6 6 taken out of the four 6s, but J
    // J finds no higher pair and draws 6 6 6 6. Wings come from the lowest cards left, even if
    // that splits a triple: beside 4 4 4 5 5 5 the pairs are 6 6 and then 8 8 out of 8 8 8, not J
    // J.
    const Row rows[] = {
        {"lead", "", "9 5 8 3 7", "3"},
        {"joker before bomb", "2", "4 4 4 4 SJ", "SJ"},
        {"pair from a four", "5 5", "3 3 6 6 6 6 8", "6 6"},
        {"bomb when no pair", "5 5", "3 3 6 6 6 6 8 9", "6 6"},
        {"bomb fallback", "J J", "3 3 6 6 6 6 8 9", "6 6 6 6"},
        {"triple with single", "7 7 7 4", "3 5 8 8 8 9", "8 8 8 3"},
        {"rocket on bomb", "8 8 8 8", "3 3 3 3 SJ BJ", "BJ SJ"},
        {"higher bomb", "8 8 8 8", "9 9 9 9", "9 9 9 9"},
        {"nothing on rocket", "SJ BJ", "2 2 2 2", ""},
        {"straight", "3 4 5 6 7", "8 9 10 J Q K", "8 9 10 J Q"},
        {"straight reaching the two", "3 4 5 6 7", "J Q K A 2", ""},
        {"straight to the ace", "3 4 5 6 7", "10 J Q K A 2", "10 J Q K A"},
        {"four with two singles", "4 4 4 4 5 6", "7 7 7 7 3 9", "7 7 7 7 3 9"},
        {"chain with singles", "3 3 3 4 4 4 6 7", "3 3 3 4 4 4 5 5 5 8 9", "4 4 4 5 5 5 3 3"},
        // The last play's chain is 5 to 7 (its wings are the three 3s): 444 555 666
        // does not beat it, so nothing is offered.
        {"wings below the chain", "3 3 3 5 5 5 6 6 6 7 7 7", "4 4 4 5 5 5 6 6 6 9 10 J", ""},
        {"chain above wings below", "3 3 3 5 5 5 6 6 6 7 7 7", "6 6 6 7 7 7 8 8 8 9 10 J",
         "6 6 6 7 7 7 8 8 8 9 10 J"},
        // A plain chain answers a chain with wings by lowest cards: the search
        // starts at the last play's first triple (3), not below its key.
        {"chain on wings of the low triple", "3 3 3 10 10 10 J J J Q Q Q", "6 6 6 7 7 7 8 8 8 9 9 9",
         "6 6 6 7 7 7 8 8 8 9 9 9"},
        {"chain before the bomb", "3 3 3 10 10 10 J J J Q Q Q", "6 6 6 7 7 7 8 8 8 9 9 9 K K K K",
         "6 6 6 7 7 7 8 8 8 9 9 9"},
        {"chain moved up past its own wings", "3 3 3 5 5 5 6 6 6 7 7 7", "3 4 4 4 5 5 5 6 6 6 8 8 8 9 9 9 10 10 10",
         "8 8 8 9 9 9 10 10 10 3 4 4"},
        {"chain with pairs", "4 4 4 5 5 5 6 6 7 7", "5 5 5 6 6 6 3 3 4 4 9", "5 5 5 6 6 6 3 3 4 4"},
        {"chain with both pairs from a four", "3 3 3 4 4 4 6 6 7 7", "4 4 4 5 5 5 9 9 9 9 K", "4 4 4 5 5 5 9 9 9 9"},
        {"chain with pairs around a triple", "3 3 3 4 4 4 7 7 9 9", "3 4 4 4 5 5 5 6 6 8 8 8 J J",
         "4 4 4 5 5 5 6 6 8 8"},
        {"pairs wanting: bomb", "3 3 3 4 4 4 8 8 9 9", "5 5 5 5 6 6 6 7 7 7 9", "5 5 5 5"},
        {"chain with singles, short hand", "3 3 3 4 4 4 8 9", "6 6 6 7 7 7 3", ""},
        {"chain with singles, whole hand", "3 3 3 4 4 4 8 9", "6 6 6 7 7 7 3 9", "6 6 6 7 7 7 3 9"},
        {"pair chain", "3 3 4 4 5 5", "4 4 5 5 7 7 8 8 9 9", "7 7 8 8 9 9"},
        {"triple chain", "3 3 3 4 4 4", "5 5 5 6 6 6 7", "5 5 5 6 6 6"},
        {"four with two pairs", "4 4 4 4 5 5 6 6", "8 8 8 8 3 3 9 9 K", "8 8 8 8 3 3 9 9"},
        {"four with pair", "4 4 4 4 5 5", "8 8 8 8 9 9", "8 8 8 8 9 9"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The hand is a named, changeable list because findBigger() sorts it in place, so the
        // containment check further down builds the hand afresh from its text.
        CardList hand = cards(r.hand);
        CardList out;
        hand.findBigger(cards(r.last), out);
        // The order of the cards is part of the expected result: a chain comes before its wings,
        // and the rocket is offered as BJ SJ although the hand lists SJ first.
        EXPECT_EQ(text(out), r.suggestion);
        EXPECT_TRUE(cards(r.hand).containsAll(out)); // each card of the hand once at most
    }
}

TEST(LordFindBigger, SortsTheHand)
{
    // Even a lead of one card reorders the whole hand, so an index into the hand taken before the
    // call may point at another card afterwards.
    CardList hand = cards("9 5 8 3 7");
    CardList out;
    hand.findBigger(cards(""), out);
    EXPECT_EQ(text(hand), "3 5 7 8 9");
}

TEST(LordArrangePlay, LaysTheCoreFirst)
{
    struct Row {
        const char* name;
        const char* play;
        const char* laid;
    };
    // The core is the part that gives the play its kind, and the remaining cards follow in rising
    // order. With 3 3 3 3 4 4 4 5 5 5 the 3s touch the run, but ten cards make two triples and two
    // pairs, so 4 4 4 5 5 5 leads and the four 3s trail as both pairs.
    const Row rows[] = {
        {"triple with jokers", "3 3 3 SJ BJ", "3 3 3 SJ BJ"},
        {"triple with single", "3 9 9 9", "9 9 9 3"},
        {"four with pair and jokers", "3 3 4 4 4 4 SJ BJ", "4 4 4 4 3 3 SJ BJ"},
        {"triple with low pair", "3 3 9 9 9", "9 9 9 3 3"},
        {"chain with pairs", "3 3 4 4 4 5 5 5 9 9", "4 4 4 5 5 5 3 3 9 9"},
        {"chain with wings below", "3 3 3 5 5 5 6 6 6 7 7 7", "5 5 5 6 6 6 7 7 7 3 3 3"},
        {"chain with both pairs from a four below", "3 3 3 3 4 4 4 5 5 5", "4 4 4 5 5 5 3 3 3 3"},
        {"chain with both pairs from a four above", "4 4 4 5 5 5 9 9 9 9", "4 4 4 5 5 5 9 9 9 9"},
        {"chain of three with both pairs from a four below", "3 3 3 3 5 5 5 6 6 6 7 7 7 9 9",
         "5 5 5 6 6 6 7 7 7 3 3 3 3 9 9"},
        {"straight", "3 4 5 6 7", "3 4 5 6 7"},
        {"single", "3", "3"},
        {"rocket", "SJ BJ", "SJ BJ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CardList play = cards(r.play);
        play.sortByValue();
        CardList out;
        play.arrangePlay(out);
        EXPECT_EQ(text(out), r.laid);
        // The text comparison cannot see suits, so the laid out list is also checked against the
        // sorted play it came from.
        EXPECT_TRUE(out.containsAll(play));
    }
}

// Over many random deals and last plays of every kind: each suggestion is a
// play, beats the last play and uses only cards of the hand.
TEST(LordFindBigger, EverySuggestionIsALegalAnswer)
{
    std::mt19937 rng(20240611);
    int answered = 0;
    int kinds[17] = {};
    for (int round = 0; round < 20000; ++round) {
        const CardList last = lordtest::randomPlay(rng);
        const CardList held = lordtest::randomHand(rng, lordtest::pick(rng, 1, 20));
        // The search gets a copy because it reorders its hand; the untouched original serves the
        // trace and the containment check.
        CardList hand = held;
        CardList out;
        hand.findBigger(last, out);
        if (out.empty())
            continue;
        ++answered;
        // getLordType() may sort a list and sets its keys, so it runs on a temporary copy and the
        // constant last play stays as drawn.
        ++kinds[static_cast<uint32_t>(CardList(last).getLordType())];
        SCOPED_TRACE("hand " + text(held) + " last " + text(last) + " out " + text(out));
        ASSERT_TRUE(held.containsAll(out));
        ASSERT_NE(out.classify().type, LordHandType::NoPlay);
        ASSERT_TRUE(out.beats(last));
    }
    // Rounds without an answer are skipped above, so a search that found nothing would pass the
    // loop. This floor, and the count for each kind below, make sure that enough answers were
    // really checked.
    EXPECT_GT(answered, 3000);
    for (uint32_t k = 1; k < 16; ++k) // every kind but the rocket was answered
        EXPECT_GT(kinds[k], 0) << lord::lordHandTypeName(static_cast<LordHandType>(k));
}
