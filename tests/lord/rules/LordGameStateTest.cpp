/*
 * Checks a whole hand of the game, from bidding through play to the scores. Some tests set up a
 * small state by hand and call the plain setters, which take moves out of turn; others deal a deck
 * and go through the moves that return a LordMoveError. Bidding leads to a landlord, who takes the
 * three extra cards and the first turn, and play runs until a hand is empty, after which result()
 * turns the bid, bombs and plays made into scores. The order matters, because each phase refuses
 * the moves of the others.
 */
#include "lord/rules/LordGameState.h"

#include "CardText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using lord::CardList;
using lord::CCard;
using lord::LordGameState;
using lord::LordMoveError;
using lord::LordPhase;
using lordtest::cards;
using lordtest::text;

namespace {

// Gives a state with three seated users and empty hands, so that a test can add exactly the cards
// it needs.
LordGameState seated()
{
    LordGameState s;
    s.reset();
    s.newHand(11, 22, 33, 0);
    return s;
}

}

TEST(LordGameState, BiddingEndsAsTheTableSays)
{
    struct Step {
        uint32_t user;
        uint32_t bid; // 0: pass
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool over;
        bool allPassed;
        uint32_t highest;
    };
    // An all-pass round is reported by allPassed() alone, while biddingOver() stays false, so a
    // caller has to ask both. A bid of 3 ends the bidding at once. After bids of 1 and 2 and one
    // pass the bidding is still open, because 11 has not given up. In the last row 11 bids after
    // passing, which takes its pass back.
    const Row rows[] = {
        {"one bid, two passes", {{11, 1}, {22, 0}, {33, 0}}, true, false, 1},
        {"three at once", {{11, 3}}, true, false, 3},
        {"all pass", {{11, 0}, {22, 0}, {33, 0}}, false, true, 0},
        {"one pass only", {{11, 1}, {22, 2}, {33, 0}}, false, false, 2},
        {"passed then bid", {{11, 0}, {22, 0}, {11, 2}}, false, false, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a new state, and the setters do not check turns: the last row lets
        // 11 act again before 33 has spoken.
        LordGameState s = seated();
        for (const Step& st : r.steps)
            st.bid ? s.setBid(st.user, st.bid) : s.setGaveUpBid(st.user);
        EXPECT_EQ(s.biddingOver(), r.over);
        EXPECT_EQ(s.allPassed(), r.allPassed);
        EXPECT_EQ(s.highestBid, r.highest);
    }
}

TEST(LordGameState, NewHandForgetsTheLandlordOnlyWhenSeatsChange)
{
    LordGameState s = seated();
    s.lastLandlordId = 22;
    s.setBid(11, 2);
    s.reset();
    EXPECT_EQ(s.seats[0].bid, 2u); // reset keeps the bids
    // The same three users sit down again, so the last landlord is kept while the bids that
    // reset() left are wiped.
    s.newHand(11, 22, 33, 0);
    EXPECT_EQ(s.lastLandlordId, 22u);
    EXPECT_EQ(s.seats[0].bid, 0u);
    // One changed seat is enough to forget the last landlord.
    s.newHand(11, 44, 33, 0);
    EXPECT_EQ(s.lastLandlordId, 0u);
    // The order wraps from the last seat to the first, and an id without a seat also yields the
    // first seat.
    EXPECT_EQ(s.nextAfter(33), 11u);
    EXPECT_EQ(s.nextAfter(99), 11u);
}

TEST(LordGameState, SuggestsTheFirstCardWhenTheOthersPassed)
{
    LordGameState s = seated();
    for (const CCard& c : cards("9 5 8 3 7"))
        s.seats[0].addCard(c);
    s.phase = LordPhase::Playing;
    // False does not mean the play was refused here: the 8 has left the hand, as the check for 3 5
    // 7 9 further down shows.
    EXPECT_FALSE(s.removePlayed(11, cards("8")));
    // The turn goes round the other two without a play, so the 8 on the table is still user 11's
    // own and need not be beaten. The suggestion is then the first card as held, 9, from the
    // unsorted hand 9 5 3 7.
    s.setCurrent(22);
    s.setCurrent(33);
    CardList out;
    s.suggestPlay(11, out);
    EXPECT_EQ(text(out), "9");

    // With no last play at all the suggestion is the lowest card instead, and finding it leaves
    // the hand sorted.
    s.lastPlay.clear();
    s.lastPlayerId = 0;
    out.clear();
    s.suggestPlay(11, out);
    EXPECT_EQ(text(out), "3");
    EXPECT_EQ(text(s.seats[0].hand), "3 5 7 9");

    // A user without a seat changes nothing.
    const LordGameState before = s;
    EXPECT_FALSE(s.removePlayed(99, cards("3")));
    EXPECT_EQ(text(s.lastPlay), text(before.lastPlay));
}

TEST(LordGameState, DecidingRefusesAnOverfullHand)
{
    LordGameState s = seated();
    // Eighteen copies of one card are accepted, so addCard() limits the number of cards but does
    // not reject duplicates.
    for (int i = 0; i < 18; ++i)
        s.seats[1].addCard(CCard(5, 1));
    // A landlord holds at most 17 + 3 = 20 cards. Here 18 + 3 = 21 is too many, and the unchanged
    // count on the next line shows that the refusal comes before any card is added.
    EXPECT_FALSE(s.decideLandlord(22, {CCard(3, 1), CCard(4, 1), CCard(6, 1)}));
    EXPECT_EQ(s.seats[1].hand.count(), 18u);
    EXPECT_FALSE(s.decideLandlord(99, {CCard(3, 1), CCard(4, 1), CCard(6, 1)}));
    // There is room for two more cards, 18 + 2 = 20, so one of these three calls must fail; &&
    // stops at the first that does.
    EXPECT_FALSE(s.seats[1].addCard(CCard(3, 1)) && s.seats[1].addCard(CCard(3, 1)) &&
                 s.seats[1].addCard(CCard(3, 1)));
}

TEST(LordGameState, ServerRefusesIllegalMoves)
{
    LordGameState s;
    std::mt19937 rng(7);
    // The last argument is the index of the seat that bids first: 1 makes it user 22. Each seat
    // gets 17 cards, which leaves three of the 54 for the landlord.
    s.deal({11, 22, 33}, LordGameState::shuffledDeck(rng), 1);
    EXPECT_EQ(s.phase, LordPhase::Bidding);
    EXPECT_EQ(s.currentPlayerId, 22u);
    EXPECT_EQ(s.seats[0].hand.count(), 17u);

    struct Row {
        const char* name;
        LordMoveError got;
        LordMoveError want;
    };
    // The checks run while the table is being built, so they all see the state before the first
    // bid; the loop merely compares stored results. The checks for the playing phase therefore
    // need a second table, built after the bidding.
    const Row bidding[] = {
        {"not seated", s.checkBid(99, 1), LordMoveError::NotSeated},
        {"not your turn", s.checkBid(11, 1), LordMoveError::NotYourTurn},
        {"bid 4", s.checkBid(22, 4), LordMoveError::BadBid},
        {"bid 0", s.checkBid(22, 0), LordMoveError::BadBid},
        {"play while bidding", s.checkPlay(22, s.seats[1].hand), LordMoveError::WrongPhase},
    };
    for (const Row& r : bidding) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.want);
    }
    ASSERT_EQ(s.bid(22, 2), LordMoveError::None);
    // A bid must be higher than the standing one, so an equal 2 is refused.
    EXPECT_EQ(s.checkBid(33, 2), LordMoveError::BadBid);
    ASSERT_EQ(s.passBid(33), LordMoveError::None);
    EXPECT_EQ(s.currentPlayerId, 11u);
    ASSERT_EQ(s.passBid(11), LordMoveError::None);
    EXPECT_EQ(s.phase, LordPhase::Playing);
    EXPECT_EQ(s.landlordId, 22u);
    EXPECT_EQ(s.seats[1].hand.count(), 20u);
    EXPECT_EQ(s.currentPlayerId, 22u);

    // One card is always a legal kind of play, so a refusal of this one can only be about who
    // holds it.
    CardList notHeld;
    for (const CCard& c : s.seats[0].hand)
        if (!s.seats[1].hand.contains(c)) {
            notHeld.add(c);
            break;
        }
    const Row playing[] = {
        {"pass on the lead", s.checkPass(22), LordMoveError::MustLead},
        {"empty play", s.checkPlay(22, CardList()), LordMoveError::EmptyPlay},
        {"cards of another seat", s.checkPlay(22, notHeld), LordMoveError::CardsNotHeld},
        {"not your turn", s.checkPlay(11, s.seats[0].hand), LordMoveError::NotYourTurn},
    };
    for (const Row& r : playing) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.want);
    }
}

// Server-side players play whole hands: every suggestion is accepted, the hand
// ends with one empty hand and scores that sum to zero.
TEST(LordGameState, AutomaticPlayFinishesEveryHand)
{
    std::mt19937 rng(99);
    int played = 0, landlordWins = 0;
    for (int hand = 0; hand < 200; ++hand) {
        LordGameState s;
        s.deal({11, 22, 33}, LordGameState::shuffledDeck(rng), rng() % 3);
        while (s.phase == LordPhase::Bidding) {
            const uint32_t user = s.currentPlayerId;
            if (rng() % 2 && s.highestBid < 3)
                ASSERT_EQ(s.bid(user, s.highestBid + 1), LordMoveError::None);
            else
                ASSERT_EQ(s.passBid(user), LordMoveError::None);
        }
        // The bidding phase can also end without a landlord, and such a hand has nothing to play.
        if (s.landlordId == 0)
            continue; // everybody passed: dealt again
        int moves = 0;
        while (s.phase == LordPhase::Playing) {
            // The limit turns a hand that never ends into a failure instead of an endless loop.
            ASSERT_LT(++moves, 200);
            const uint32_t user = s.currentPlayerId;
            CardList out;
            s.suggestPlay(user, out);
            // An empty suggestion is played as a pass, and passing on the lead is refused, so this
            // also proves that a player with the lead is always offered something.
            if (out.empty()) {
                ASSERT_EQ(s.pass(user), LordMoveError::None);
            } else {
                ASSERT_EQ(s.play(user, out), LordMoveError::None) << text(out) << " on " << text(s.lastPlay);
            }
        }
        EXPECT_NE(s.winnerId, 0u);
        EXPECT_TRUE(s.seatFor(s.winnerId)->hand.empty());
        const lord::LordHandResult r = s.result(100);
        EXPECT_EQ(r.scores[0] + r.scores[1] + r.scores[2], 0);
        EXPECT_EQ(r.landlordWon, s.winnerId == s.landlordId);
        ++played;
        landlordWins += r.landlordWon ? 1 : 0;
    }
    // Most deals get a landlord (each seat bids with even odds), and both sides win some.
    EXPECT_GT(played, 100);
    // Wins on both sides guard against a result that always names the same winner.
    EXPECT_GT(landlordWins, 0);
    EXPECT_LT(landlordWins, played);
}

TEST(LordGameState, ScoresDoubleForBombsAndSpring)
{
    // The fields are set directly, as result() needs no cards. The unit is base 10 x bid 2 x 2 for
    // the bomb x 2 for the spring, since neither peasant made a play: 80. The landlord collects it
    // from both, 160, and each peasant loses 80.
    LordGameState s = seated();
    s.landlordId = 22;
    s.highestBid = 2;
    s.winnerId = 22;
    s.bombsPlayed = 1;
    s.playsMade = {0, 5, 0};
    lord::LordHandResult r = s.result(10);
    EXPECT_TRUE(r.spring);
    EXPECT_EQ(r.unit, 10 * 2 * 2 * 2);
    EXPECT_EQ(r.scores[1], 160);
    EXPECT_EQ(r.scores[0], -80);
    s.winnerId = 33;
    // The peasants have now played and the landlord more than once, so there is no spring and the
    // unit is 10 x 2 x 2 = 40. The landlord loses 80, and the peasant who did not go out wins 40
    // just like the one who did.
    s.playsMade = {3, 4, 3};
    r = s.result(10);
    EXPECT_FALSE(r.spring);
    EXPECT_EQ(r.scores[1], -80);
    EXPECT_EQ(r.scores[2], 40);
}

// Bombs and the rocket double the stakes when they are played, not only when
// counted: each row is played through play() by the landlord, the peasants
// passing, and ends with a straight that empties his hand (a spring).
TEST(LordGameState, PlayedBombsAndRocketsDoubleTheStakes)
{
    struct Row {
        const char* name;
        std::vector<const char*> plays; // the landlord's leads, in order
        int64_t unit;                   // base 10, bid 1, spring x2, x2 per bomb or rocket
    };
    const Row rows[] = {
        {"plain pair", {"8 8"}, 10 * 1 * 2},
        {"bomb", {"9 9 9 9"}, 10 * 1 * 2 * 2},
        {"rocket", {"SJ BJ"}, 10 * 1 * 2 * 2},
        {"rocket then bomb", {"SJ BJ", "9 9 9 9"}, 10 * 1 * 2 * 2 * 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LordGameState s = seated();
        // The 3 and 4 wait for the extra cards 5, 6 and 7 to complete the closing straight.
        // cards() numbers suits from 1 for each value, so leads built separately later match the
        // held cards exactly, as long as no value appears in two leads of a row.
        std::string held = "3 4";
        for (const char* p : row.plays)
            held += std::string(" ") + p;
        for (const CCard& c : cards(held))
            ASSERT_TRUE(s.seats[1].addCard(c));
        for (const CCard& c : cards("10 J Q"))
            ASSERT_TRUE(s.seats[0].addCard(c));
        for (const CCard& c : cards("10 J Q"))
            ASSERT_TRUE(s.seats[2].addCard(c));
        s.highestBid = 1;
        ASSERT_TRUE(s.decideLandlord(22, {CCard(5, 1), CCard(6, 1), CCard(7, 1)}));
        for (const char* p : row.plays) {
            ASSERT_EQ(s.play(22, cards(p)), LordMoveError::None) << p;
            // Two passes bring the lead back to 22. Without them the next lead would have to beat
            // his own last play, and no bomb beats a rocket.
            ASSERT_EQ(s.pass(33), LordMoveError::None);
            ASSERT_EQ(s.pass(11), LordMoveError::None);
        }
        ASSERT_EQ(s.play(22, cards("3 4 5 6 7")), LordMoveError::None);
        ASSERT_EQ(s.winnerId, 22u);
        const lord::LordHandResult r = s.result(10);
        EXPECT_TRUE(r.spring);
        EXPECT_EQ(r.unit, row.unit);
        // For the rocket and then the bomb the unit is 10 x 1 x 2 x 2 x 2 = 80, so the landlord
        // gains 160 and each peasant loses 80.
        EXPECT_EQ(r.scores[1], 2 * row.unit);
        EXPECT_EQ(r.scores[0], -row.unit);
    }
}
