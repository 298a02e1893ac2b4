/*
 * Checks CGameAL on its own, from seating and dealing through showing and trick play to scoring.
 * Most tests build a table by writing the hands straight into the seats, set a leader and then
 * compare one answer of the engine with a table of rows. The engine keeps its state between calls,
 * so order matters: setLeader opens a trick, plays fill it, endTrick clears the turn and
 * nextLeader names who opens the next one. The last test hands the engine to a shared loop that
 * plays complete hands.
 */
#include "pig/rules/CGameAL.h"

#include "PigCards.h"
#include "WholeHands.h"

#include <gtest/gtest.h>

#include <set>

namespace pig {
namespace {

using test::card;
using test::cards;
using test::show;

// The user at seat s is kUsers[s], in the order passed to setSeats. The ids are nonzero because
// the tests read 0 in leader, toPlay and lastPigHolder as nobody.
constexpr uint32_t kUsers[4] = {11, 22, 33, 44};

// A table of four seated users in the playing phase, with the given hands.
CGameAL tableWith(const char* h0, const char* h1 = "", const char* h2 = "", const char* h3 = "")
{
    CGameAL g;
    g.resetForDeal();
    g.setSeats(11, 22, 33, 44);
    const char* hands[4] = {h0, h1, h2, h3};
    // The hands go in without deal(), so the holders of the queen of spades and the two of clubs
    // are not worked out from them. A test that needs those holders sets them itself, as
    // NextLeader does.
    for (int s = 0; s < 4; ++s)
        g.seats[s].hand = cards(hands[s]);
    g.gamesWithSameSeating = 1; // no first-trick rule unless a row asks for it
    return g;
}

TEST(PigEngine, ConstructedIdle)
{
    CGameAL g;
    EXPECT_EQ(g.phase, CGameAL::kIdle);
    EXPECT_EQ(g.deck[51], CCard(2, 2));
    // Zeros here are not the state of a fresh hand: in play, 1 marks a suit that no trick has
    // opened yet, and those ones are set after construction.
    EXPECT_EQ(g.suitNotLed, (std::array<uint8_t, 4> {0, 0, 0, 0}));
}

TEST(PigEngine, SetSeatsCountsGamesOfTheSameSeating)
{
    CGameAL g;
    g.setSeats(11, 22, 33, 44);
    EXPECT_EQ(g.gamesWithSameSeating, 0u);
    g.lastPigHolder = 22;
    g.setSeats(11, 22, 33, 44);
    EXPECT_EQ(g.gamesWithSameSeating, 1u);
    EXPECT_EQ(g.lastPigHolder, 22u);
    // The same four users with two of them swapped count as a new seating, so both the game count
    // and the remembered pig holder start over.
    g.setSeats(22, 11, 33, 44);
    EXPECT_EQ(g.gamesWithSameSeating, 0u);
    EXPECT_EQ(g.lastPigHolder, 0u);
}

TEST(PigEngine, CheckPlay)
{
    struct Row {
        const char* name;
        const char* hand;       // seat 0 (user 11)
        bool leads;             // else seat 3 led `led`
        const char* led;
        std::array<uint8_t, 4> kindShown;
        // A 1 means the suit has not been led yet. This order differs from the suit numbers on the
        // cards, where spades are 1 and hearts 2, so {1, 0, 1, 1} says that spades were led.
        std::array<uint8_t, 4> notLed; // hearts, spades, clubs, diamonds
        bool firstTrickOfSeating;
        // Empty slots are skipped when the cards are counted: "-- 5S" is a play of one card, while
        // "--" alone is a play of none.
        const char* play;
        bool legal;
    } rows[] = {
        {"first trick must lead the two of clubs", "2C 5C", true, "", {}, {1, 1, 1, 1}, true, "5C", false},
        {"first trick with the two of clubs", "2C 5C", true, "", {}, {1, 1, 1, 1}, true, "2C", true},
        {"same seating leads freely", "2C 5C", true, "", {}, {1, 1, 1, 1}, false, "5C", true},
        {"shown pig may not lead an unled suit", "QS 3S", true, "", {1, 0, 0, 0}, {1, 1, 1, 1}, false, "QS", false},
        {"shown pig after spades were led", "QS 3S", true, "", {1, 0, 0, 0}, {1, 0, 1, 1}, false, "QS", true},
        {"shown pig as the only spade", "QS 3H", true, "", {1, 0, 0, 0}, {1, 1, 1, 1}, false, "QS", true},
        {"unshown pig leads", "QS 3S", true, "", {0, 0, 0, 0}, {1, 1, 1, 1}, false, "QS", true},
        {"shown heart ace discarded when void", "AH 5H", false, "9S", {0, 0, 0, 1}, {1, 1, 1, 1}, false, "AH", true},
        {"shown heart ace on a heart lead", "AH 5H", false, "9H", {0, 0, 0, 1}, {1, 1, 1, 1}, false, "AH", false},
        {"shown transformer on a club lead, only club", "TC 5H", false, "9C", {0, 0, 1, 0}, {1, 1, 1, 1}, false, "TC", true},
        {"must follow suit", "3S 5C", false, "9S", {}, {1, 1, 1, 1}, false, "5C", false},
        {"follows suit", "3S 5C", false, "9S", {}, {1, 1, 1, 1}, false, "3S", true},
        {"two cards", "3S 5S", true, "", {}, {1, 1, 1, 1}, false, "3S 5S", false},
        {"card not in hand", "3S", true, "", {}, {1, 1, 1, 1}, false, "4S", false},
        {"no cards", "3S", true, "", {}, {1, 1, 1, 1}, false, "", false},
        {"empty slot before the card", "5S", true, "", {}, {1, 1, 1, 1}, false, "-- 5S", true},
        {"only an empty slot", "5S", true, "", {}, {1, 1, 1, 1}, false, "--", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Seat 3 holds one card of each suit, so it can open the trick with whatever card a row
        // names in led.
        CGameAL g = tableWith(row.hand, "", "", "9S 9H 9C 9D");
        g.gamesWithSameSeating = row.firstTrickOfSeating ? 0 : 1;
        g.kindShown = row.kindShown;
        g.suitNotLed = row.notLed;
        if (row.leads) {
            g.setLeader(11);
        } else {
            // Seat 3 leads because the turn then wraps round to seat 0, whose answer is under
            // test. The restriction on a shown card differs by case: the shown heart ace may be
            // thrown on a spade lead by a hand without spades, but not on a heart lead while the
            // five of hearts is held.
            g.setLeader(44);
            g.play(44, cards(row.led));
        }
        EXPECT_EQ(g.checkPlay(11, cards(row.play)), row.legal);
    }
}

TEST(PigEngine, TrickWinnerIsTheHighestOfTheLedSuit)
{
    struct Row {
        const char* name;
        uint32_t leader;
        const char* trick;
        uint32_t winner;
    } rows[] = {
        {"jack of clubs", 11, "9C AS JC TC", 33},
        {"from the third seat", 33, "9C AS JC TC", 11},
        {"the lead holds", 22, "KD 2D 3S 5D", 22},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGameAL g = tableWith("");
        g.setLeader(row.leader);
        // The trick is filled without play(), so lead has to be set by hand to its first card,
        // which fixes the suit that can win.
        g.lead = CardList {cards(row.trick)[0]};
        g.trick = cards(row.trick);
        // Cards lie in playing order, counted from the leader's seat. In "9C AS JC TC" the jack at
        // index 2 wins; with user 33 leading from seat 2 that is seat (2 + 2) % 4 = 0, user 11.
        // The ace of spades is off suit and cannot win.
        EXPECT_EQ(g.trickWinner(), row.winner);
    }
}

TEST(PigEngine, TrickPlayKeepsOnlyScoringCards)
{
    // Each seat keeps a club after this trick, so the hand is still running when the next leader
    // is asked for. Seat 3 has no spade and may therefore throw the two of hearts.
    CGameAL g = tableWith("5S 2C", "9S 3C", "QS 4C", "2H 5C");
    g.setLeader(11);
    const char* plays[4] = {"5S", "9S", "QS", "2H"};
    for (int s = 0; s < 4; ++s) {
        EXPECT_FALSE(g.isTrickComplete());
        EXPECT_EQ(g.applyPlay(kUsers[s], cards(plays[s])), CGameAL::Refusal::None);
    }
    ASSERT_TRUE(g.isTrickComplete());
    g.endTrick();
    EXPECT_EQ(g.lastTrickWinner, 33u);
    // The five and nine of spades score nothing and are dropped. The rest goes to the winner's
    // pile in the order it was played.
    EXPECT_EQ(show(g.seats[2].won), "QS 2H");
    EXPECT_EQ(g.suitNotLed, (std::array<uint8_t, 4> {1, 0, 1, 1}));
    EXPECT_EQ(g.tricksPlayed, 1u);
    // Ending a trick leaves nobody on turn. The caller has to pass nextLeader() to setLeader
    // before the next play, and here that is the winner, user 33.
    EXPECT_EQ(g.leader, 0u);
    EXPECT_EQ(g.toPlay, 0u);
    EXPECT_EQ(g.nextLeader(), 33u);
}

TEST(PigEngine, RelativeScore)
{
    CGameAL g = tableWith("");
    g.seats[0].won = cards("QS");
    EXPECT_EQ(g.relativeScore(0), -100);
    // A seat's result is its own score less the average of the other three. Seat 1 has 0 against
    // (-100 + 0 + 0) / 3, which gives 33 once truncated.
    EXPECT_EQ(g.relativeScore(1), 33);
    EXPECT_EQ(g.relativeScore(3), 33);
    // A seat index past the last one yields 0 instead of reading outside the seats.
    EXPECT_EQ(g.relativeScore(4), 0);
}

TEST(PigEngine, SuggestCard)
{
    struct Row {
        const char* name;
        const char* hand;
        const char* led; // empty: seat 0 leads
        bool firstTrickOfSeating;
        const char* suggestion;
    } rows[] = {
        {"first trick: two of clubs", "2C 3D 5S", "", true, "2C"},
        {"lead: lowest, clubs before diamonds", "3D 3C 9S QS", "", false, "3C"},
        {"lead: only scoring cards, lowest heart", "QS 5H 3H TC", "", false, "3H"},
        {"lead: only scoring cards, no hearts", "QS JD TC", "", false, "TC"},
        {"follow: the one card of the suit", "8S 2C", "9S", false, "8S"},
        {"follow: lowest plain card of the suit", "QS 3S 2S", "9S", false, "2S"},
        {"follow: lowest heart", "AH 7H 5H", "9H", false, "5H"},
        {"void: lowest plain card", "AH 7D 5C", "9S", false, "5C"},
        {"void: scoring cards only", "JD TC AH", "9S", false, "AH"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGameAL g = tableWith(row.hand, "", "", "9S 9H 9C 9D");
        g.gamesWithSameSeating = row.firstTrickOfSeating ? 0 : 1;
        if (*row.led) {
            g.setLeader(44);
            g.play(44, cards(row.led));
        } else {
            g.setLeader(11);
        }
        CardList out;
        g.suggestCard(11, out);
        EXPECT_EQ(show(out), row.suggestion);
        // A suggestion must also pass the engine's own check, since a caller may play it
        // unchanged.
        EXPECT_TRUE(g.checkPlay(11, out));
    }
}

TEST(PigEngine, ServerRefusals)
{
    using R = CGameAL::Refusal;
    CGameAL g = tableWith("QS 3S AH", "2C", "4C", "5C");
    g.phase = CGameAL::kShowing;
    EXPECT_EQ(g.validatePlay(11, cards("3S")), R::WrongPhase);
    EXPECT_EQ(g.validateShow(11, cards("3S")), R::NotShowable);
    // The repeated card is refused as not showable, although the hand holds only one queen of
    // spades: this answer comes before NotInHand.
    EXPECT_EQ(g.validateShow(11, cards("QS QS")), R::NotShowable);
    EXPECT_EQ(g.validateShow(22, cards("QS")), R::NotInHand);
    EXPECT_EQ(g.validateShow(99, cards("")), R::NotSeated);
    EXPECT_EQ(g.applyShow(11, cards("QS AH")), R::None);
    EXPECT_EQ(g.kindShown, (std::array<uint8_t, 4> {1, 0, 0, 1}));
    // Each user shows once. An empty show counts as that one turn, which is how user 22 declines
    // on the next line.
    EXPECT_EQ(g.applyShow(11, cards("")), R::AlreadyShown);
    EXPECT_EQ(g.applyShow(22, cards("")), R::None);
    EXPECT_FALSE(g.allSeatsShown());

    // Setting a leader moves the table from showing to playing, even though two users have not
    // shown yet.
    g.setLeader(11);
    EXPECT_EQ(g.validateShow(33, cards("")), R::WrongPhase);
    EXPECT_EQ(g.validatePlay(22, cards("2C")), R::NotYourTurn);
    EXPECT_EQ(g.validatePlay(11, cards("")), R::NoCards);
    EXPECT_EQ(g.validatePlay(11, cards("4S")), R::NotInHand);
    // The queen was shown above, spades have not been led and the three of spades is still held,
    // so she may not open the trick.
    EXPECT_EQ(g.validatePlay(11, cards("QS")), R::IllegalPlay);
    EXPECT_EQ(g.applyPlay(11, cards("3S")), R::None);
    EXPECT_EQ(g.toPlay, 22u);
}

// In a first game of a seating the holder of the two of clubs leads. In later games it is the last
// pig holder, with the two of clubs as fallback when that user has left the table.
TEST(PigEngine, NextLeader)
{
    CGameAL g = tableWith("");
    g.clubTwoHolderAtDeal = 33;
    g.lastPigHolder = 22;
    g.gamesWithSameSeating = 0;
    EXPECT_EQ(g.nextLeader(), 33u);
    g.gamesWithSameSeating = 2;
    EXPECT_EQ(g.nextLeader(), 22u);
    g.lastPigHolder = 99; // no longer at the table
    EXPECT_EQ(g.nextLeader(), 33u);
}

TEST(PigEngine, DealIsSeededAndWhole)
{
    // Two generators share seed 7 and must give identical hands; seed 8 must give a hand that
    // differs in at least one position.
    std::mt19937 a(7), b(7), c(8);
    CGameAL g1, g2, g3;
    for (CGameAL* g : {&g1, &g2, &g3}) {
        g->resetForDeal();
        g->setSeats(11, 22, 33, 44);
    }
    g1.deal(a);
    g2.deal(b);
    g3.deal(c);
    // Four hands of 13 give 52 insertions, so 52 distinct entries at the end prove that no card
    // was dealt twice or left out.
    std::set<std::pair<uint32_t, uint32_t>> all;
    bool same = true, differs = false;
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(g1.seats[s].hand.count(), 13u);
        for (uint32_t i = 0; i < 13; ++i) {
            const CCard x = g1.seats[s].hand[i];
            EXPECT_TRUE(isValidCard(x));
            all.insert({x.value, x.suit});
            same = same && x == g2.seats[s].hand[i];
            differs = differs || !(x == g3.seats[s].hand[i]);
        }
        if (g1.seats[s].hand.contains(kPig)) {
            EXPECT_EQ(g1.pigHolderAtDeal, kUsers[s]);
        }
        if (g1.seats[s].hand.contains(kClubTwo)) {
            EXPECT_EQ(g1.clubTwoHolderAtDeal, kUsers[s]);
        }
    }
    EXPECT_EQ(all.size(), 52u);
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
}

// A hand has 13 tricks and 16 scoring cards: thirteen hearts, the queen of spades, the jack of
// diamonds and the ten of clubs. Each of the four truncations loses less than one point, so a
// whole-number sum can be off by 3 at most.
TEST(PigEngine, WholeHandsPlayToTheEnd)
{
    // Truncated averages leave up to three points of rounding.
    test::playWholeHands<CGameAL>(13, 16, 3);
}

}
}
