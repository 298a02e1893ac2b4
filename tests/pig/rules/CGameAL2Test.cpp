/*
 * Checks the two-deck rules engine on tables set up by hand, then on a real deal and on whole
 * hands. In the table-driven tests user 11 in seat 0 is the player under test; user 44 in seat 3
 * sits just before it, so one play by 44 puts 11 on turn to follow. A row with no led cards makes
 * 11 the leader instead. The legality and suggestion tests meet in checkPlay(), which must accept
 * every suggestion.
 */
#include "pig/rules/CGameAL2.h"

#include "PigCards.h"
#include "WholeHands.h"

#include <gtest/gtest.h>

#include <map>

namespace pig {
namespace {

using test::cards;
using test::show;

// Seats 1 and 2 stay without cards, which is enough because no test plays past seat 0. The count
// of games is set to 1 so that the two of clubs rule for the first trick of a seating is off
// unless a row turns it on. The caller names the leader.
CGameAL2 tableWith(const char* h0, const char* h3)
{
    CGameAL2 g;
    g.resetForDeal();
    g.setSeats(11, 22, 33, 44);
    g.seats[0].hand = cards(h0);
    g.seats[3].hand = cards(h3);
    g.gamesWithSameSeating = 1;
    return g;
}

// The tens of clubs have rules of their own. Against a led 9C 9C, a hand of 4C 4C KC must answer
// with its pair, but TC TC KC may answer KC TC. TC TC is refused while 3C and 4C are both held,
// and allowed when 3C is the only other club.
TEST(PigTwoDeckEngine, CheckPlay)
{
    struct Row {
        const char* name;
        const char* hand; // seat 0 (user 11)
        const char* led;  // played by seat 3; empty: seat 0 leads
        bool clubsLed;
        bool firstTrickOfSeating;
        const char* play;
        bool legal;
    } rows[] = {
        {"lead of two different cards", "7S 8S 7S", "", false, false, "7S 8S", false},
        {"lead of an identical pair", "7S 8S 7S", "", false, false, "7S 7S", true},
        {"lead of three cards", "7S 7S 7D", "", false, false, "7S 7S 7D", false},
        {"first trick: a pair of twos of clubs", "2C 2C 5S", "", false, true, "2C 2C", true},
        {"first trick: another card", "2C 2C 5S", "", false, true, "5S", false},
        {"led pair: must answer with the plain pair", "4C 4C KC", "9C 9C", false, false, "4C KC", false},
        {"led pair: the plain pair", "4C 4C KC", "9C 9C", false, false, "4C 4C", true},
        {"led pair: king with a transformer", "TC TC KC", "9C 9C", false, false, "KC TC", true},
        {"led pair: the only club with another card", "5C 3H 8D", "9C 9C", false, false, "5C 8D", true},
        {"led pair: two others while holding a club", "5C 3H 8D", "9C 9C", false, false, "3H 8D", false},
        {"led single answered with two", "5C 6C", "9C", false, false, "5C 6C", false},
        {"transformer held back, never shown", "TC 3C 4C", "", false, false, "TC", false},
        {"transformer after clubs were led", "TC 3C 4C", "", true, false, "TC", true},
        {"transformer not discarded on spades", "TC 3C 5H", "9S", false, false, "TC", false},
        {"transformer discarded as the only club", "TC 5H", "9S", false, false, "TC", true},
        {"both transformers and no other club", "TC TC 5H", "9C", false, false, "TC", true},
        {"pair of transformers, two other clubs", "TC TC 3C 4C", "9C 9C", false, false, "TC TC", false},
        {"pair of transformers, one other club", "TC TC 3C", "9C 9C", false, false, "TC TC", true},
        {"not in hand", "5C", "9C", false, false, "6C", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Seat 3 holds a pair of nines in spades and in clubs, which covers every led value in the
        // rows; a row that leads something else needs this hand changed too.
        CGameAL2 g = tableWith(row.hand, "9S 9S 9C 9C");
        g.gamesWithSameSeating = row.firstTrickOfSeating ? 0 : 1;
        // Index 2 is clubs, and 0 means the suit has been led, which frees the ten of clubs for a
        // lead.
        if (row.clubsLed)
            g.suitNotLed[2] = 0;
        if (*row.led) {
            g.setLeader(44);
            g.play(44, cards(row.led));
        } else {
            g.setLeader(11);
        }
        EXPECT_EQ(g.checkPlay(11, cards(row.play)), row.legal);
    }
}

// The trick is one flat list in playing order, two cards a play here. KS KS starts at index 6, so
// it is play 6 / 2 = 3, and counting from the leader's seat gives (2 + 3) % 4 = 1, user 22. The
// hearts do not follow the led spades and cannot win.
TEST(PigTwoDeckEngine, TrickWinnerCountsFromTheLeader)
{
    CGameAL2 g = tableWith("", "");
    g.setLeader(33);
    g.lead = cards("5S 5S");
    g.trick = cards("5S 5S 9S 9S 3H 4H KS KS");
    EXPECT_EQ(g.trickWinner(), 22u); // play 3 from seat 2
}

// The piles are worth -400, 200, 360 and 0. Integer division drops the fraction towards zero, so
// seat 0 gets -400 - 186 = -586 and seat 1 gets 200 + 13 = 213. Seat 3 took nothing, yet its score
// must cancel the sum of the other three.
TEST(PigTwoDeckEngine, RelativeScoresAddUpToZero)
{
    CGameAL2 g = tableWith("", "");
    g.seats[0].won = cards("QS");
    g.seats[1].won = cards("TC");
    g.seats[2].won = cards("JD 5H");
    EXPECT_EQ(g.relativeScore(0), -400 - (200 + 360) / 3);
    EXPECT_EQ(g.relativeScore(1), 200 - (-400 + 360) / 3);
    EXPECT_EQ(g.relativeScore(3), -(g.relativeScore(0) + g.relativeScore(1) + g.relativeScore(2)));
}

// A pair is preferred for a lead, and the first one in the hand is taken: 5S 5S before 4H 4H. A
// pair of tens of clubs is passed over while other clubs are held, so TC TC 3C 4C 5C leads 3C.
TEST(PigTwoDeckEngine, SuggestCard)
{
    struct Row {
        const char* name;
        const char* hand;
        const char* led;
        bool firstTrickOfSeating;
        const char* suggestion;
    } rows[] = {
        {"first trick: two of clubs", "2C 5S 5S", "", true, "2C"},
        {"lead: the first pair", "3S 5S 5S 4H 4H", "", false, "5S 5S"},
        {"lead: no pair, the first single", "3S 5S 4H", "", false, "3S"},
        {"lead: pair held back, a single", "TC TC 3C 4C 5C", "", false, "3C"},
        {"follow a single", "3S 5C 6C", "9C", false, "5C"},
        {"follow a pair: adjacent cards", "3S 5C 6C", "9C 9C", false, "5C 6C"},
        {"follow a pair: the plain pair", "3S 4C 4C KC", "9C 9C", false, "4C 4C"},
        {"follow a pair: the only club and its neighbour", "5C 6S 7S 8D", "9C 9C", false, "7S 5C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGameAL2 g = tableWith(row.hand, "9S 9S 9C 9C");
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
        EXPECT_TRUE(g.checkPlay(11, out));
    }
}

TEST(PigTwoDeckEngine, DealsTwoDecks)
{
    CGameAL2 g;
    g.buildDeck();
    std::map<std::pair<uint32_t, uint32_t>, int> seen;
    for (const CCard& c : g.deck2)
        ++seen[{c.value, c.suit}];
    EXPECT_EQ(seen.size(), 52u);
    for (const auto& [card, n] : seen)
        EXPECT_EQ(n, 2);

    // A fixed seed keeps the deal the same on every run. The seats are set before the deal because
    // the holder of the pig is recorded by user id.
    std::mt19937 rng(3);
    g.resetForDeal();
    g.setSeats(11, 22, 33, 44);
    g.deal(rng);
    int pigs = 0;
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(g.seats[s].hand.count(), 26u);
        pigs += static_cast<int>(g.seats[s].hand.countCard(kPig));
    }
    EXPECT_EQ(pigs, 2);
    // Card i of the deck goes to seat i % 4, and of the two pigs the one dealt first decides the
    // holder: at index 6 it would be seat 2, user 33. The loop stops there so that the second pig
    // is not compared.
    for (size_t i = 0; i < g.deck2.size(); ++i) {
        if (g.deck2[i] == kPig) {
            EXPECT_EQ(g.pigHolderAtDeal, g.seats[i % 4].userId);
            break;
        }
    }
    EXPECT_FALSE(g.hasShowPhase());
    // Without a showing phase even an empty show, which would otherwise be a pass, is refused.
    EXPECT_EQ(g.validateShow(11, CardList()), CGameAL::Refusal::WrongPhase);
}

TEST(PigTwoDeckEngine, WholeHandsPlayToTheEnd)
{
    // The 104 cards give each seat 26, and the two decks hold sixteen scoring cards each, 32 in
    // all.
    test::playWholeHands<CGameAL2>(26, 32, 0);
}

}
}
