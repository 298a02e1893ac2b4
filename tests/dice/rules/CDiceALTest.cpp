/*
 * The dice rules are exercised directly on a CDiceAL state. Most tests begin with table(), which
 * puts P at seat 0 to act and Q at seat 1, then drive the state through applyBid and resolve.
 * Those two do not judge legality: applyBid takes a bid out of turn and resolve runs with no bid
 * made. Whether a move is allowed is asked separately, through checkBid and checkOpen.
 */
#include "dice/rules/CDiceAL.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using dice::CDiceAL;
using dice::DiceRefusal;

namespace {

constexpr uint32_t P = 7, Q = 9;

// No bid has been made and ones are still wild; baseStake stays 0, so tests about money set it
// themselves.
CDiceAL table(std::array<uint8_t, 5> p, std::array<uint8_t, 5> q)
{
    CDiceAL s;
    s.players[0].userId = P;
    s.players[1].userId = Q;
    for (int i = 0; i < 5; ++i) {
        s.players[0].dice[i].face = p[i];
        s.players[1].dice[i].face = q[i];
    }
    s.players[0].turnState = dice::kTurnToAct;
    s.nextActor = P;
    return s;
}

}

TEST(CDiceAL, NewState)
{
    CDiceAL s;
    EXPECT_EQ(s.weightTotal, 1u);
    EXPECT_EQ(s.baseStake, 0u);
    EXPECT_EQ(s.players[1].dice[4].face, 1);
    EXPECT_EQ(s.players[1].countFace(1), 5u);
}

TEST(CDiceAL, BidWeights)
{
    // Indexed by count. Counts outside 2 to 10 weigh 0; within them the weight falls to 2 at count
    // 5 and climbs back to 5 from count 8.
    const uint64_t expected[] = {0, 0, 5, 4, 3, 2, 3, 4, 5, 5, 5, 0};
    for (uint32_t count = 0; count < std::size(expected); ++count) {
        SCOPED_TRACE(count);
        EXPECT_EQ(CDiceAL::bidWeight(count), expected[count]);
    }
}

TEST(CDiceAL, BidMet)
{
    // Ones stand in for the bid face until ones have been called. In the first row two threes and
    // a one in p plus a one in q make 4, so four threes is met; with onesCalled only the two
    // threes count.
    struct Row {
        const char* name;
        std::array<uint8_t, 5> p, q;
        bool onesCalled;
        uint32_t count, face;
        bool met;
    } rows[] = {
        {"ones wild", {3, 3, 1, 5, 6}, {1, 2, 2, 4, 5}, false, 4, 3, true},
        {"ones no longer wild", {3, 3, 1, 5, 6}, {1, 2, 2, 4, 5}, true, 4, 3, false},
        {"bid on ones counts ones", {1, 3, 1, 5, 6}, {1, 2, 2, 4, 5}, false, 3, 1, true},
        {"bid on ones after ones", {1, 3, 1, 5, 6}, {1, 2, 2, 4, 5}, true, 3, 1, true},
        {"bid on ones short", {1, 3, 2, 5, 6}, {1, 2, 2, 4, 5}, false, 3, 1, false},
        {"five fours", {4, 4, 4, 2, 3}, {4, 4, 5, 6, 6}, false, 6, 4, false},
        {"four fours and two ones", {4, 4, 1, 2, 3}, {4, 4, 1, 6, 6}, false, 6, 4, true},
        {"all ten", {5, 5, 5, 5, 5}, {1, 1, 1, 1, 1}, false, 10, 5, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CDiceAL s = table(r.p, r.q);
        s.onesCalled = r.onesCalled;
        EXPECT_EQ(s.isBidMet(r.count, r.face), r.met);
    }
}

TEST(CDiceAL, BidsAlternateAndWeigh)
{
    CDiceAL s = table({2, 2, 2, 2, 2}, {3, 3, 3, 3, 3});
    s.baseStake = 100;
    EXPECT_EQ(s.applyBid(P, 2, 3, 0), 5u);
    EXPECT_EQ(s.players[0].turnState, dice::kTurnWaiting);
    EXPECT_EQ(s.players[1].turnState, dice::kTurnToAct);
    EXPECT_EQ(s.nextActor, Q);
    EXPECT_EQ(s.lastBidder, P);
    EXPECT_EQ(s.applyBid(Q, 5, 1, 1), 2u);
    EXPECT_EQ(s.onesCalled, 1);
    EXPECT_EQ(s.applyBid(P, 7, 2, 0), 4u);
    // 1 to start with, plus 5, 2 and 4 from the three bids; the pot is 12 times 100.
    EXPECT_EQ(s.weightTotal, 12u);
    EXPECT_EQ(s.bidsMade, 3u);
    EXPECT_EQ(s.flaggedBids, 1u);
    EXPECT_EQ(s.pot(), 1200u);
    EXPECT_EQ(s.bidStake(7), 400u);

    CDiceAL before = s;
    EXPECT_EQ(s.applyBid(12345, 9, 6, 1), 0u);
    EXPECT_EQ(s, before);
}

TEST(CDiceAL, StakesKeepTheirWidth)
{
    CDiceAL s;
    s.baseStake = 5'000'000'000ull;
    s.weightTotal = 12;
    EXPECT_EQ(s.pot(), 60'000'000'000ull);
    EXPECT_EQ(s.bidStake(2), 25'000'000'000ull);
    // Half the maximum times 12 does not fit 64 bits: the pot stops at the maximum instead of
    // wrapping round.
    s.baseStake = std::numeric_limits<uint64_t>::max() / 2;
    EXPECT_EQ(s.pot(), std::numeric_limits<uint64_t>::max());
}

TEST(CDiceAL, OpenAndWinner)
{
    // The last bidder wins if the bid is met, the other player if not. With no bid the player next
    // to act loses, and an unknown next actor gives player 0 the win. In the third row Q's bid on
    // ones leaves four fours against a bid of six.
    struct Row {
        const char* name;
        std::array<uint8_t, 5> p, q;
        std::vector<std::array<uint32_t, 3>> bids; // bidder, count, face
        uint32_t nextActor;
        uint32_t winner;
    } rows[] = {
        {"bid not met: opener wins", {4, 4, 4, 2, 3}, {4, 4, 5, 6, 6}, {{P, 6, 4}}, 0, Q},
        {"bid met with wild ones: bidder wins", {4, 4, 1, 2, 3}, {4, 4, 1, 6, 6}, {{P, 6, 4}}, 0, P},
        {"ones called earlier: opener wins", {4, 4, 1, 2, 3}, {4, 4, 1, 6, 6}, {{Q, 2, 1}, {P, 6, 4}}, 0, Q},
        {"second player's bid met", {6, 6, 2, 2, 3}, {6, 5, 1, 2, 3}, {{P, 2, 2}, {Q, 4, 6}}, 0, Q},
        {"no bid, next actor player 0", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {}, P, Q},
        {"no bid, next actor player 1", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {}, Q, P},
        {"no bid, next actor unknown", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {}, 55, P},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CDiceAL s = table(r.p, r.q);
        for (const auto& b : r.bids)
            s.applyBid(b[0], b[1], b[2], 0);
        // applyBid sets nextActor itself, so this column counts only in rows without bids.
        if (r.bids.empty())
            s.nextActor = r.nextActor;
        s.resolve();
        EXPECT_EQ(s.winnerId, r.winner);
        EXPECT_EQ(s.players[0].turnState, dice::kTurnResolved);
        EXPECT_EQ(s.players[1].turnState, dice::kTurnResolved);
    }
}

TEST(CDiceAL, MoveChecks)
{
    CDiceAL s = table({2, 2, 2, 2, 2}, {3, 3, 3, 3, 3});
    EXPECT_EQ(s.checkOpen(P), DiceRefusal::NothingToOpen);
    EXPECT_EQ(s.checkBid(Q, 3, 3), DiceRefusal::NotYourTurn);
    EXPECT_EQ(s.checkBid(99, 3, 3), DiceRefusal::NoHand);
    EXPECT_EQ(s.checkBid(P, 2, 1), DiceRefusal::Ok);
    s.applyBid(P, 5, 3, 0);

    // Against P's five threes a raise needs a higher count, with any face, or the same count with
    // a higher face. Range is judged first: count 1 is BadBid, not NotARaise.
    struct Row {
        const char* name;
        uint32_t count, face;
        DiceRefusal result;
    } rows[] = {
        {"higher count, lower face", 6, 1, DiceRefusal::Ok},
        {"same count, higher face", 5, 4, DiceRefusal::Ok},
        {"same count, same face", 5, 3, DiceRefusal::NotARaise},
        {"same count, lower face", 5, 2, DiceRefusal::NotARaise},
        {"lower count", 4, 6, DiceRefusal::NotARaise},
        {"count 11", 11, 6, DiceRefusal::BadBid},
        {"count 1", 1, 6, DiceRefusal::BadBid},
        {"face 0", 6, 0, DiceRefusal::BadBid},
        {"face 7", 6, 7, DiceRefusal::BadBid},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(s.checkBid(Q, r.count, r.face), r.result);
    }
    EXPECT_EQ(s.checkOpen(P), DiceRefusal::NotYourTurn);
    EXPECT_EQ(s.checkOpen(Q), DiceRefusal::Ok);
    s.resolve();
    // Once resolved the hand is over, so even Q, who could open a moment ago, has none.
    EXPECT_EQ(s.checkOpen(Q), DiceRefusal::NoHand);
}

TEST(CDiceAL, DealIsSeeded)
{
    // Two generators with the same seed have to deal the same hands; a shared one would have moved
    // on before the second deal.
    std::mt19937 r1(3), r2(3);
    CDiceAL a, b;
    a.deal(P, Q, Q, 50, r1);
    b.deal(P, Q, Q, 50, r2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.nextActor, Q);
    EXPECT_EQ(a.players[1].turnState, dice::kTurnToAct);
    EXPECT_EQ(a.players[0].turnState, dice::kTurnNone);
    EXPECT_EQ(a.baseStake, 50u);
    for (const auto& p : a.players)
        for (const auto& d : p.dice)
            EXPECT_TRUE(d.face >= 1 && d.face <= 6);
}
