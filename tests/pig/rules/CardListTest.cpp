/*
 * Checks the card list that the rules are built on: removal, sorting, following suit, finding the
 * winning card and scoring a pile. Cards are written as short text, turned into lists, run through
 * one operation and compared as text or numbers. The single-deck rules come first; the two-deck
 * rules have their own scoring, following and winner functions, because there a play may hold two
 * cards and every card exists twice.
 */
#include "pig/rules/CardList.h"

#include "PigCards.h"

#include <gtest/gtest.h>

namespace pig {
namespace {

using test::cards;
using test::show;

// Reading past the end gives a real card, not an empty slot, so the result cannot tell a caller
// that the index was too large. Compare with count() first.
TEST(PigCardList, ReadPastTheEndGivesTheTwoOfHearts)
{
    CardList list = cards("3S");
    EXPECT_EQ(list.at(1), CCard(2, 2));
    EXPECT_EQ(CardList().at(0), CCard(2, 2));
}

TEST(PigCardList, RemoveTakesOneCopy)
{
    CardList hand = cards("QS 3H QS");
    hand.remove(kPig);
    // The first copy goes and the order of the others is kept.
    EXPECT_EQ(show(hand), "3H QS");
    hand = cards("QS 3H QS");
    hand.removeAll(cards("QS QS"));
    EXPECT_EQ(show(hand), "3H");
}

TEST(PigCardList, KindsAndScoringCards)
{
    EXPECT_EQ(kindOf(kPig), CardKind::Pig);
    EXPECT_EQ(kindOf(test::card("JD")), CardKind::Sheep);
    EXPECT_EQ(kindOf(test::card("TC")), CardKind::Transformer);
    EXPECT_EQ(kindOf(test::card("AH")), CardKind::HeartAce);
    EXPECT_EQ(kindOf(test::card("AS")), CardKind::None);
    // A kind outside the enum gives a default card rather than an error.
    EXPECT_EQ(cardOfKind(static_cast<CardKind>(9)), CCard());
    // The two filters split the list between them and keep its order. Every heart scores, even the
    // two, while the ace of spades seen above has no kind.
    CardList list = cards("5S QS 2H TC JD 9C");
    EXPECT_EQ(show(list.scoringCards()), "QS 2H TC JD");
    EXPECT_EQ(show(list.nonScoringCards()), "5S 9C");
}

TEST(PigCardList, SortsDropEmptySlots)
{
    struct Row {
        const char* name;
        // A pointer to the member function lets all four sorts run on the same unsorted list.
        void (CardList::*sort)();
        const char* expected;
    } rows[] = {
        {"by suit", &CardList::sortBySuit, "3S QS 2H KH 9C JD"},
        {"by suit, value descending", &CardList::sortBySuitValueDesc, "QS 3S KH 2H 9C JD"},
        {"by value", &CardList::sortByValue, "2H 3S 9C JD QS KH"},
        {"for display", &CardList::sortForDisplay, "KH 2H QS 3S JD 9C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The empty slots end up at indexes 2 and 4, between real cards, so a sort that only
        // trimmed the end would fail. Eight slots go in and six cards come out.
        CardList list = cards("QS 2H");
        list.add(CCard::empty());
        list.add(test::card("9C"));
        list.add(CCard::empty());
        for (const CCard& c : cards("KH 3S JD"))
            list.add(c);
        (list.*row.sort)();
        EXPECT_EQ(show(list), row.expected);
        EXPECT_EQ(list.count(), 6u);
    }
}

// Suits are laid out as hearts, spades, diamonds, clubs, which is red, black, red, black, with
// high cards first. This is not the numeric suit order that sortBySuit uses.
TEST(PigCardList, DisplayOrderAlternatesColours)
{
    CardList list = cards("2C KH QS JD AH");
    list.sortForDisplay();
    EXPECT_EQ(show(list), "AH KH QS JD 2C");
}

TEST(PigCardList, FollowsSuitAndHighestLed)
{
    EXPECT_TRUE(cards("3S 4H").followsSuit(test::card("9S"), test::card("3S")));
    EXPECT_FALSE(cards("3S 4H").followsSuit(test::card("9S"), test::card("4H")));
    // With no spade in the hand, any card may answer a spade lead.
    EXPECT_TRUE(cards("4H 5D").followsSuit(test::card("9S"), test::card("4H")));
    // The first card sets the suit, so the king of clubs at index 2 beats the five while the ace
    // of spades is ignored. Equal cards leave the earlier one winning, and an empty list gives -1,
    // which must not be used as an index.
    EXPECT_EQ(cards("5C AS KC").indexOfHighestLed(), 2);
    EXPECT_EQ(cards("9C 9C").indexOfHighestLed(), 0);
    EXPECT_EQ(CardList().indexOfHighestLed(), -1);
}

const char* kAllHearts = "2H 3H 4H 5H 6H 7H 8H 9H TH JH QH KH AH";

std::string twice(const std::string& s)
{
    // The blank keeps the two copies apart; without it "AH2H" would be read as one word and card()
    // would throw.
    return s + " " + s;
}

// Holding all sixteen scoring cards turns the pig positive: (200 hearts + 100 pig + 100 sheep) * 2
// = 800. With one card missing the pig stays at -100, so hearts, pig and sheep make 200. The
// transformer is worth 50 only when alone; beside the three of hearts, which counts 0 here, it
// doubles nothing and the score is 0.
TEST(PigCardList, SeatScore)
{
    const std::string hearts = kAllHearts;
    struct Row {
        const char* name;
        std::string won;
        // Showing a card doubles its own worth, and showing the heart ace doubles the hearts. A
        // shown transformer multiplies by 4 instead of 2, so the pig with it makes -100 * 4 =
        // -400.
        std::array<uint8_t, 4> shown; // pig, sheep, transformer, heart ace
        int64_t score;
    } rows[] = {
        {"nothing", "", {0, 0, 0, 0}, 0},
        {"all sixteen", hearts + " QS JD TC", {0, 0, 0, 0}, 800},
        {"all sixteen, everything shown", hearts + " QS JD TC", {1, 1, 1, 1}, 2 * 2 * (200 + 200 + 400)},
        {"transformer and a small heart", "TC 3H", {0, 0, 0, 0}, 0},
        {"pig shown", "QS", {1, 0, 0, 0}, -200},
        {"pig not shown", "QS", {0, 0, 0, 0}, -100},
        {"sheep shown", "JD", {0, 1, 0, 0}, 200},
        {"all hearts", hearts, {0, 0, 0, 0}, 200},
        {"all hearts, ace shown", hearts, {0, 0, 0, 1}, 400},
        {"all hearts, pig and sheep", hearts + " QS JD", {0, 0, 0, 0}, 200},
        {"some hearts", "5H JH AH", {0, 0, 0, 0}, -80},
        {"transformer alone", "TC", {0, 0, 0, 0}, 50},
        {"transformer alone, shown", "TC", {0, 0, 1, 0}, 100},
        {"transformer doubles the pig", "TC QS", {0, 0, 0, 0}, -200},
        {"shown transformer doubles again", "TC QS", {0, 0, 1, 0}, -400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cards(row.won).seatScore(row.shown), row.score);
    }
}

// No shown cards enter this score. One transformer multiplies the rest by 8, so a pig with it
// gives -400 * 8 = -3200. With one transformer missing from the thirty-two the pigs still count as
// -800, giving 8 * 1600 = 12800; the last card lifts that to 51200.
TEST(PigCardList, TwoDeckScore)
{
    const std::string hearts = twice(kAllHearts);
    struct Row {
        const char* name;
        std::string won;
        int64_t score;
    } rows[] = {
        {"nothing", "", 0},
        {"one transformer", "TC", 200},
        {"both transformers", "TC TC", 400},
        {"pig and transformer", "QS TC", -3200},
        {"pig alone", "QS", -400},
        {"both pigs", "QS QS", -800},
        {"sheep alone", "JD", 400},
        {"all hearts", hearts, 1600},
        {"one deck of hearts", kAllHearts, -800},
        {"all thirty-two", hearts + " QS QS JD JD TC TC", 51200},
        {"all but one transformer", hearts + " QS QS JD JD TC", 8 * (1600 - 800 + 800)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cards(row.won).twoDeckScore(), row.score);
    }
}

// A play must match the lead in number of cards and use as many cards of the led suit as the hand
// allows: with "5C 6C 3H" against two clubs, "5C 3H" is refused because the six was held back. A
// held pair of the led suit must be played as a pair, except a pair of scoring cards such as the
// two tens of clubs.
TEST(PigCardList, CanFollowTwoDeck)
{
    struct Row {
        const char* name;
        const char* hand;
        const char* lead;
        const char* play;
        bool legal;
    } rows[] = {
        {"single follows suit", "3C 5H", "9C", "3C", true},
        {"single must follow", "3C 5H", "9C", "5H", false},
        {"single discard when void", "3S 5H", "9C", "5H", true},
        {"count differs", "3C 3C", "9C 9C", "3C", false},
        {"pair of the led suit", "4C 4C KC", "9C 9C", "4C 4C", true},
        {"plain pair held must be played", "4C 4C KC", "9C 9C", "4C KC", false},
        {"pair of another suit with the led suit held", "4S 4S KC", "9C 9C", "4S 4S", false},
        {"pair of another suit when void", "4S 4S KH", "9C 9C", "4S 4S", true},
        {"scoring pair does not force", "TC TC KC", "9C 9C", "TC KC", true},
        {"one club with another card", "5C 3H 8D", "9C 9C", "5C 3H", true},
        {"one club held, two others", "5C 3H 8D", "9C 9C", "3H 8D", false},
        {"two clubs held, one played", "5C 6C 3H", "9C 9C", "5C 3H", false},
        {"void, two others", "3H 8D", "9C 9C", "3H 8D", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cards(row.hand).canFollowTwoDeck(cards(row.lead), cards(row.play)), row.legal);
    }
}

// The result is the position of the play, not of the card. With eight cards, play p occupies cards
// 2p and 2p + 1, so the nines in the second row are play 1.
TEST(PigCardList, TwoDeckWinnerIndex)
{
    struct Row {
        const char* name;
        // Outside diamonds, plays in the led suit compare by their higher card, then a pair beats
        // a mixed play with that same card, then the lower card decides. Against a pair of
        // diamonds, two different diamonds cannot win, however high: king and ace lose to a pair
        // of sevens.
        const char* trick;
        int winner;
    } rows[] = {
        {"singles", "9C AS JC TC", 2},
        {"higher pair", "5S 5S 9S 9S 3H 4H KS KS", 3},
        {"equal pairs: the earlier", "5S 5S 9S 9S 9S 9S 3S 3S", 1},
        {"off-suit pair does not compete", "5S 5S AH AH 3S 4S 2S 2S", 0},
        {"plays of two singles by higher card", "5S 5S 9S 3S KS 2S 4H 4H", 2},
        {"same higher card, higher lower card", "5S 5S KS 3S KS 8S 2S 2S", 2},
        {"mixed play beats a lower pair", "5S 5S 2S KS 3D 3D 4S 4S", 1},
        {"pair beats a mixed play with its card", "5S 5S KS 3S KS KS 4S 4S", 2},
        {"diamonds: only a higher pair", "5D 5D KD AD 7D 7D 3D 3D", 2},
        {"diamonds: lower pair does not", "9D 9D KD AD 7D 7D 3D 3D", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cards(row.trick).twoDeckWinnerIndex(), row.winner);
    }
}

}
}
