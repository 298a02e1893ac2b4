// The server's bidding order against the order the landlord client infers from
// the notices alone.
#include "lord/rules/LordGameState.h"

#include "LordBidFollower.h"

#include <gtest/gtest.h>

#include <random>

using lord::LordGameState;
using lord::LordMoveError;
using lord::LordPhase;

namespace {

struct Move {
    uint32_t user;
    uint32_t bid; // 0: pass
};

// Applies a move to the server's state and, when accepted, to the client's view.
LordMoveError apply(LordGameState& server, lordtest::LordBidFollower& client, const Move& m)
{
    LordMoveError e = m.bid ? server.bid(m.user, m.bid) : server.passBid(m.user);
    if (e == LordMoveError::None)
        m.bid ? client.bid(m.user, m.bid) : client.pass(m.user);
    return e;
}

void expectSameTurn(const LordGameState& server, const lordtest::LordBidFollower& client)
{
    if (client.bidder() == 0)
        EXPECT_NE(server.phase, LordPhase::Bidding);
    else
        EXPECT_EQ(server.currentPlayerId, client.bidder());
}

}

TEST(LordBiddingOrder, FollowsTheClientsTurnInference)
{
    struct Row {
        const char* name;
        std::vector<Move> moves; // all accepted, in this order
        uint32_t landlord;       // 0: still bidding, or dealt again
    };
    // Seats 11, 22, 33; 11 bids first.
    const Row rows[] = {
        {"a seat that passed bids again after a later bid", {{11, 0}, {22, 1}, {33, 2}, {11, 3}}, 11},
        {"it may pass again and the bid stands", {{11, 0}, {22, 1}, {33, 2}, {11, 0}, {22, 0}}, 33},
        {"two passes then a bid", {{11, 0}, {22, 0}, {33, 1}}, 33},
        {"pass, bid, pass", {{11, 0}, {22, 1}, {33, 0}}, 22},
        {"bid, raise, pass, pass", {{11, 1}, {22, 2}, {33, 0}, {11, 0}}, 22},
        {"three at once", {{11, 3}}, 11},
        {"all pass", {{11, 0}, {22, 0}, {33, 0}}, 0},
    };
    std::mt19937 rng(5);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LordGameState server;
        server.deal({11, 22, 33}, LordGameState::shuffledDeck(rng), 0);
        lordtest::LordBidFollower client;
        client.deal(11, 22, 33);
        client.firstBidder(server.currentPlayerId);
        for (const Move& m : r.moves) {
            ASSERT_EQ(apply(server, client, m), LordMoveError::None) << "user " << m.user << " bid " << m.bid;
            expectSameTurn(server, client);
        }
        EXPECT_EQ(server.landlordId, r.landlord);
    }
}

// Random bidding: whoever the client offers the buttons to bids or passes at
// random, and the server always agrees on whose turn it is.
TEST(LordBiddingOrder, ServerAndClientAgreeOnEveryRandomBidding)
{
    std::mt19937 rng(31);
    for (int hand = 0; hand < 2000; ++hand) {
        LordGameState server;
        server.deal({11, 22, 33}, LordGameState::shuffledDeck(rng), rng() % 3);
        lordtest::LordBidFollower client;
        client.deal(11, 22, 33);
        client.firstBidder(server.currentPlayerId);
        for (int moves = 0; client.bidder() != 0; ++moves) {
            ASSERT_LT(moves, 12) << "the bidding does not end";
            uint32_t wanted = client.highestBid() + 1 + rng() % 2;
            Move m{client.bidder(), rng() % 3 == 0 || wanted > 3 ? 0 : wanted};
            ASSERT_EQ(apply(server, client, m), LordMoveError::None);
            expectSameTurn(server, client);
        }
        EXPECT_NE(server.phase, LordPhase::Bidding);
    }
}

// A state that names one user in two seats (what a server must never deal):
// every move returns instead of walking the seats for ever.
TEST(LordBiddingOrder, OneUserInTwoSeatsCannotStallTheServer)
{
    std::mt19937 rng(2);
    LordGameState s;
    s.deal({5, 5, 7}, LordGameState::shuffledDeck(rng), 0);
    for (int move = 0; move < 12 && s.phase == LordPhase::Bidding; ++move) {
        SCOPED_TRACE(move);
        ASSERT_EQ(s.passBid(s.currentPlayerId), LordMoveError::None);
        EXPECT_TRUE(s.currentPlayerId == 5 || s.currentPlayerId == 7 || s.phase != LordPhase::Bidding);
    }
}
