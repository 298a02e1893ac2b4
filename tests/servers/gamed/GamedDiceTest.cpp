// Whole dice-bluffing hands against a real gamed on loopback, with scripted players.
#include "DiceTestClient.h"
#include "GamedTestFixture.h"

#include "dice/commands/DiceCommands.h"
#include "servers/gamed/games/DiceGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using gamedtest::kHandTimeoutMs;

// Plays dice hands between scripted clients and a gamed server started for each test, then
// compares what the clients recorded with results worked out here. A test starts the server
// through startDice, seats its clients, readies them and polls until a counter shows that the
// awaited messages have arrived. Tests that send moves by hand switch autoPlay off before ready,
// so no scripted bid can slip in between. Polling has to include every client a condition depends
// on, because a client's counters move only while its connection is read.
class GamedDiceTest : public gamedtest::GamedTest {
protected:
    void startDice(gamed::ServerConfig config = fastConfig()) { start(config, "dice"); }
};

// Whether the bid is met by the ten dice, counted here from the faces.
bool metByFaces(const dice::CDiceAL& st, uint32_t count, uint32_t face)
{
    // Until onesCalled is set, a one also counts for any other face. With 1 3 3 5 6 and 1 2 3 4 4,
    // a bid on threes counts three threes and two ones, so five threes is met; with onesCalled set
    // the count is three and the same bid fails.
    uint32_t n = 0;
    for (const auto& p : st.players)
        for (const auto& d : p.dice)
            n += d.face == face || (d.face == 1 && !st.onesCalled && face != 1);
    return n >= count;
}

// Takes a user id, not a seat. A hidden die is sent with face 1, which is also a real face, so the
// flag has to be checked as well to tell a masked hand from five real ones.
void expectHiddenOther(const dice::CDiceAL& st, uint32_t own)
{
    for (const auto& p : st.players) {
        if (p.userId == own)
            continue;
        EXPECT_EQ(p.flag, gamed::DiceGame::kDiceHidden);
        for (const auto& d : p.dice)
            EXPECT_EQ(d.face, 1);
    }
}

TEST_F(GamedDiceTest, TwoPlayersPlayWholeHandsAndTheWinnerTakesThePot)
{
    startDice(fullTableConfig());
    auto a = player<DiceTestClient>(101, 1, 0), b = player<DiceTestClient>(102, 1, 1);
    a->ready();
    b->ready();
    // Each client counts the scores that reached its own connection, so both must get there before
    // either is checked. Going past one hand also covers the passage from a finished hand to the
    // next.
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->scoresSeen >= 3 && b->scoresSeen >= 3; }, kHandTimeoutMs));
    for (DiceTestClient* p : {a.get(), b.get()}) {
        SCOPED_TRACE(p->userId());
        EXPECT_EQ(p->baseStake, gamed::DiceGame::kBaseStake);
        // 3090 is the notice that answers a refused move in the tests below; its absence means no
        // scripted bid or open was turned down.
        EXPECT_TRUE(std::find(p->notices.begin(), p->notices.end(), 3090u) == p->notices.end());
        // The other player's dice stay hidden until the open.
        expectHiddenOther(p->lastStart, p->userId());
        // The end in order: the open's echo, every die shown, the end, the scores.
        EXPECT_EQ(p->order, (std::vector<std::string>{"open", "reveal", "end", "score"}));
        const dice::CDiceAL& st = p->lastReveal;
        int own = st.playerIndex(p->userId());
        // A negative index cast to size_t would read far outside the players, so the test stops
        // here if the user is not in the state.
        ASSERT_GE(own, 0);
        // The open may uncover dice but not change them. This compares two stored states and holds
        // only while both belong to the same hand.
        EXPECT_EQ(st.players[static_cast<size_t>(own)].dice, p->lastStart.players[static_cast<size_t>(own)].dice);
        // The flag must be back to 0 for both players: a die still masked as face 1 would pass the
        // range check alone.
        for (const auto& pl : st.players) {
            EXPECT_EQ(pl.flag, 0);
            for (const auto& d : pl.dice)
                EXPECT_TRUE(d.face >= 1 && d.face <= 6);
        }
        // The winner, decided here from the open dice: the bidder when the bid is met.
        const dice::CDicePlayer* last = st.lastBid();
        ASSERT_NE(last, nullptr);
        uint32_t other = st.players[0].userId == st.lastBidder ? st.players[1].userId : st.players[0].userId;
        // With a last bid of five threes, five or more counted dice give the hand to the bidder
        // and four give it to the other player.
        uint32_t winner = metByFaces(st, last->bidCount, last->bidFace) ? st.lastBidder : other;
        EXPECT_EQ(st.winnerId, winner);
        // The pot is the base stake times one plus every bid's weight; result word 1 for the winner.
        int64_t pot = static_cast<int64_t>(gamed::DiceGame::kBaseStake * st.weightTotal);
        // Scores are indexed by seat, and the joins above put user 101 at seat 0 and 102 at seat
        // 1. The pot is signed so that the loser's share can be its plain negative.
        for (size_t s = 0; s < 2; ++s) {
            uint32_t user = s == 0 ? 101 : 102;
            EXPECT_EQ(p->lastScores[s], user == winner ? pot : -pot);
            EXPECT_EQ(p->lastResults[s], user == winner ? 1 : 0);
        }
    }
}

TEST_F(GamedDiceTest, OnePlayerAgainstAServerPlayerFinishesAHand)
{
    startDice();
    auto a = player<DiceTestClient>(201, 2, 1);
    a->ready();
    // Only one client sits down, so a score can arrive only if the server fills the other seat and
    // plays it to the end.
    ASSERT_TRUE(a->pollUntil([&] { return a->scoresSeen >= 1; }, kHandTimeoutMs));
    EXPECT_EQ(a->reveals, 1);
    // Who wins depends on the roll, so only the balance is checked: what one seat gains the other
    // loses.
    EXPECT_EQ(a->lastScores[0] + a->lastScores[1], 0);
}

TEST_F(GamedDiceTest, HostileBidsAndOpensAreRefusedAndChangeNothing)
{
    startDice(fullTableConfig());
    auto a = player<DiceTestClient>(301, 3, 0), b = player<DiceTestClient>(302, 3, 1);
    for (DiceTestClient* p : {a.get(), b.get()}) {
        p->autoPlay = false;
        p->ready();
    }
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->handsStarted == 1 && b->handsStarted == 1; },
                        kHandTimeoutMs));
    // The server picks who begins, so the roles are taken from the turn and not from the seats.
    DiceTestClient* first = a->myTurn() ? a.get() : b.get();
    DiceTestClient* second = first == a.get() ? b.get() : a.get();
    first->sendBid(5, 3);
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->movesSeen == 1 && b->movesSeen == 1; }, kHandTimeoutMs));

    // Every row is tried against the standing bid of five threes with second to act. The field
    // from is the client that sends the move and must receive the refusal.
    struct Row {
        const char* name;
        std::function<void()> send;
        DiceTestClient* from;
    } rows[] = {
        {"out of turn", [&] { first->sendBid(6, 3); }, first},
        {"open out of turn", [&] { first->sendOpen(); }, first},
        {"not a raise: same count, lower face", [&] { second->sendBid(5, 2); }, second},
        {"not a raise: the same bid", [&] { second->sendBid(5, 3); }, second},
        {"not a raise: a lower count", [&] { second->sendBid(4, 6); }, second},
        {"count 11", [&] { second->sendBid(11, 6); }, second},
        {"count 1", [&] { second->sendBid(1, 6); }, second},
        {"face 7", [&] { second->sendBid(6, 7); }, second},
        {"face 0", [&] { second->sendBid(6, 0); }, second},
        {"naming the other player", [&] { second->sendBid(6, 3, first->userId()); }, second},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Counted before sending, so a refusal left from an earlier row cannot satisfy the wait.
        size_t before = row.from->notices.size();
        row.send();
        ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return row.from->notices.size() > before; }, kHandTimeoutMs));
        EXPECT_EQ(row.from->notices.back(), 3090u);
        EXPECT_EQ(a->movesSeen, 1);
        EXPECT_EQ(b->movesSeen, 1);
    }
    // A raise by face is taken.
    second->sendBid(5, 4);
    // Five fours beats five threes at the same count. Its acceptance also shows that the refused
    // moves left the turn with second.
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->movesSeen == 2 && b->movesSeen == 2; }, kHandTimeoutMs));
    // The opening bid and this raise are the only two counted; none of the ten refused rows added
    // one.
    EXPECT_EQ(a->state().bidsMade, 2u);
}

TEST_F(GamedDiceTest, NoOpenBeforeTheFirstBid)
{
    startDice(fullTableConfig());
    auto a = player<DiceTestClient>(401, 4, 0), b = player<DiceTestClient>(402, 4, 1);
    for (DiceTestClient* p : {a.get(), b.get()}) {
        p->autoPlay = false;
        p->ready();
    }
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->handsStarted == 1 && b->handsStarted == 1; },
                        kHandTimeoutMs));
    DiceTestClient* first = a->myTurn() ? a.get() : b.get();
    // The player whose turn it is sends the open, so the missing bid is the reason for the
    // refusal, not the turn.
    first->sendOpen();
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return !first->notices.empty(); }, kHandTimeoutMs));
    EXPECT_EQ(first->notices.back(), 3090u);
    EXPECT_EQ(a->handsEnded + b->handsEnded, 0);
}

TEST_F(GamedDiceTest, APlayerWhoDropsComesBackToAHiddenSnapshot)
{
    startDice(fullTableConfig());
    auto a = player<DiceTestClient>(501, 5, 0), b = player<DiceTestClient>(502, 5, 1);
    for (DiceTestClient* p : {a.get(), b.get()}) {
        p->autoPlay = false;
        p->ready();
    }
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->handsStarted == 1 && b->handsStarted == 1; },
                        kHandTimeoutMs));
    // The bidder drops: the other, who holds still, is to act.
    DiceTestClient* first = a->myTurn() ? a.get() : b.get();
    DiceTestClient* second = first == a.get() ? b.get() : a.get();
    first->sendBid(3, 2);
    ASSERT_TRUE(pollAll({a.get(), b.get()}, [&] { return a->movesSeen == 1 && b->movesSeen == 1; }, kHandTimeoutMs));
    uint32_t seat = first->seat(), user = first->userId();
    // A copy of the dice as dealt, to be compared with what the server sends after the return.
    auto dice = first->lastStart.players[seat].dice;
    first->disconnect();

    // A new client with the same user id knows nothing of the hand, so whatever its snapshot holds
    // came from the server.
    auto back = std::make_unique<DiceTestClient>(m_server->port(), user, m_key);
    back->autoPlay = false;
    ASSERT_TRUE(back->connect());
    back->join(5, seat);
    ASSERT_TRUE(back->pollUntil([&] { return back->snapshots > 0; }, kHandTimeoutMs));
    // After an open all dice are shown, so the hidden check below makes sense only while no reveal
    // has come.
    ASSERT_EQ(back->reveals, 0);
    const dice::CDiceAL& st = back->lastSnapshot;
    EXPECT_EQ(st.bidsMade, 1u);
    EXPECT_EQ(st.nextActor, second->userId());
    EXPECT_EQ(st.players[seat].dice, dice);
    expectHiddenOther(st, user);
    // Both play on to the end.
    second->autoPlay = back->autoPlay = true;
    // The dropped client is left out; its place in the hand now belongs to back.
    ASSERT_TRUE(pollAll({second, back.get()}, [&] { return back->scoresSeen >= 1 && second->scoresSeen >= 1; },
                        kHandTimeoutMs));
}

}
