// Whole sevens hands against a real gamed on loopback, with scripted players.
#include "GamedTestFixture.h"
#include "LadderTestClient.h"

#include "ladder/commands/LadderCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using gamedtest::kHandTimeoutMs;
using ladder::CardList;
using ladder::CCard;

// Plays sevens hands between scripted clients and a gamed server started for each test, and checks
// the states, scores and notices the clients recorded. Clients sit in seat order, so the index
// into the players, the seat and the offset from the first user id are the same number, which
// later checks rely on. Tests that need a fixed position switch autoPlay off, or stop it from an
// onCommand hook, and then wait until the clients have seen the same moves. Penalties and payments
// are computed here from the revealed cards.
class GamedLadderTest : public gamedtest::GamedTest {
protected:
    void startLadder(gamed::ServerConfig config = fastConfig()) { start(config, "ladder"); }

    // Seat s gets user firstUser + s, so fourAt(5, 501) puts user 502 at seat 1. The returned
    // vector owns the clients and must outlive the pointers handed out by raw.
    std::vector<std::unique_ptr<LadderTestClient>> fourAt(uint32_t table, uint32_t firstUser)
    {
        std::vector<std::unique_ptr<LadderTestClient>> players;
        for (uint32_t s = 0; s < 4; ++s)
            players.push_back(player<LadderTestClient>(firstUser + s, table, s));
        return players;
    }
    static std::vector<LadderTestClient*> raw(const std::vector<std::unique_ptr<LadderTestClient>>& players)
    {
        std::vector<LadderTestClient*> out;
        for (const auto& p : players)
            out.push_back(p.get());
        return out;
    }
};

// The penalty of every seat from a revealed state, counted here: the cards
// put face down plus the cards still held.
std::array<int64_t, 4> penaltiesOf(const ladder::LadderGameState& st)
{
    // Starts at zero, so a seat with no cards left and none face down pays nothing. A seat with 5
    // and 9 face down and a 12 in hand has a penalty of 26.
    std::array<int64_t, 4> out{};
    for (size_t s = 0; s < 4; ++s) {
        for (const CCard& c : st.players[s].faceDown)
            out[s] += c.value;
        for (const CCard& c : st.players[s].hand)
            out[s] += c.value;
    }
    return out;
}

TEST_F(GamedLadderTest, FourPlayersPlayTwoWholeHandsAndPayByTheirPenalties)
{
    startLadder(fullTableConfig());
    auto players = fourAt(1, 101);
    for (auto* p : raw(players))
        p->ready();
    ASSERT_TRUE(pollAll(raw(players), [&] {
        return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->scoresSeen >= 2; });
    }, kHandTimeoutMs));
    for (auto* p : raw(players)) {
        SCOPED_TRACE(p->userId());
        // The wait ends at the second score, and a third hand cannot have ended by then, so the
        // counts are exact.
        EXPECT_EQ(p->handsEnded, 2);
        EXPECT_EQ(p->reveals, 2);
        EXPECT_GT(p->movesMade, 0);
        EXPECT_TRUE(std::find(p->notices.begin(), p->notices.end(), 3090u) == p->notices.end());
        // Another seat's cards never travel in the clear before the reveal.
        for (const CCard& c : p->othersSeenCards)
            EXPECT_EQ(c, ladder::kHiddenCard);

        // The reveal is the whole deck: 52 distinct real cards.
        const ladder::LadderGameState& st = p->lastReveal;
        // Collects hands, face-down cards and rows, the three places a card can be once dealt. A
        // card lost or doubled by the server shows up in the size or in the duplicate check.
        std::vector<CCard> all;
        for (const auto& pl : st.players) {
            all.insert(all.end(), pl.hand.begin(), pl.hand.end());
            all.insert(all.end(), pl.faceDown.begin(), pl.faceDown.end());
        }
        for (const CardList& row : st.rows)
            all.insert(all.end(), row.begin(), row.end());
        ASSERT_EQ(all.size(), 52u);
        for (const CCard& c : all)
            EXPECT_TRUE(ladder::isValidCard(c));
        // The key gives each card its own number as long as values stay below 16, for example suit
        // 2 with value 7 gives 39. Equal cards therefore end up side by side, where adjacent_find
        // sees them.
        std::sort(all.begin(), all.end(), [](CCard a, CCard b) { return a.suit * 16 + a.value < b.suit * 16 + b.value; });
        EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
        // The hand ended by the rules: every hand empty or every seat's last move face down.
        bool allEmpty = true, allDown = true;
        // A hand can end with cards still held, when no seat could lay one in its last move, so
        // empty hands alone are not required.
        for (const auto& pl : st.players) {
            allEmpty = allEmpty && pl.hand.empty();
            allDown = allDown && pl.lastAction == ladder::CLadderPlayer::kFaceDown;
        }
        EXPECT_TRUE(allEmpty || allDown);

        // Every pair settles the difference of its penalties.
        auto pen = penaltiesOf(st);
        // A seat gets each other seat's penalty minus its own, which adds up to the total minus
        // four times its own. Penalties 10, 20, 30 and 0 total 60 and pay 20, -20, -60 and 60,
        // which sum to zero.
        int64_t total = pen[0] + pen[1] + pen[2] + pen[3], sum = 0;
        for (size_t s = 0; s < 4; ++s) {
            EXPECT_EQ(p->lastScores[s], total - 4 * pen[s]) << "seat " << s;
            sum += p->lastScores[s];
        }
        EXPECT_EQ(sum, 0);
    }
}

TEST_F(GamedLadderTest, OnePlayerAndThreeServerPlayersFinishAHand)
{
    startLadder();
    auto a = player<LadderTestClient>(201, 2, 2);
    a->ready();
    ASSERT_TRUE(a->pollUntil([&] { return a->scoresSeen >= 1; }, kHandTimeoutMs));
    // Three of the four seats were empty at the start, so a user id in each shows that the server
    // filled them.
    for (uint32_t u : a->seatUsers)
        EXPECT_NE(u, 0u);
    EXPECT_EQ(a->reveals, 1);
}

TEST_F(GamedLadderTest, HostileMovesAreRefusedAndChangeNothing)
{
    startLadder(fullTableConfig());
    auto players = fourAt(3, 301);
    for (auto* p : raw(players)) {
        p->autoPlay = false;
        p->ready();
    }
    // Every client must have heard whose turn it is before myTurn can be asked of them all.
    ASSERT_TRUE(pollAll(raw(players), [&] {
        return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->turnNotices >= 1; });
    }, kHandTimeoutMs));
    // The leader holds the seven of spades; the next seat is someone else.
    LadderTestClient* leader = nullptr;
    LadderTestClient* other = nullptr;
    // The conditional picks which pointer to assign. The one client to move becomes leader, and
    // other ends as the last of the remaining three.
    for (auto* p : raw(players))
        (p->myTurn() ? leader : other) = p;
    ASSERT_NE(leader, nullptr);
    ASSERT_TRUE(leader->hand().contains(ladder::kSevenOfSpades));
    // A card dealt to another seat cannot be in the leader's hand, since the deck holds each card
    // once.
    CCard notHeld = other->hand()[0];
    // Any card of the leader's except the seven of spades, whichever of the first two that is. It
    // is truly held, so its refusal comes from the board and not from the hand.
    CCard held8 = leader->hand()[0] == ladder::kSevenOfSpades ? leader->hand()[1] : leader->hand()[0];

    // The rows run in order against the same empty board, so each must be refused without effect
    // for the next to mean what its name says. The row naming another user sends the one legal
    // card, leaving the user id as the only thing wrong.
    struct Row {
        const char* name;
        std::function<void()> send;
        LadderTestClient* from;
    } rows[] = {
        {"out of turn", [&] { other->sendPlay(other->hand()[0]); }, other},
        {"a card not held", [&] { leader->sendPlay(notHeld); }, leader},
        {"not playable on an empty board", [&] { leader->sendPlay(held8); }, leader},
        {"face down while the seven can be laid", [&] { leader->sendFaceDown(held8); }, leader},
        {"naming another user", [&] { leader->sendPlay(ladder::kSevenOfSpades, other->userId()); }, leader},
        {"the hidden card", [&] { leader->sendPlay(ladder::kHiddenCard); }, leader},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken before the send, so that only a new notice ends the wait.
        size_t before = row.from->notices.size();
        row.send();
        ASSERT_TRUE(pollAll(raw(players), [&] { return row.from->notices.size() > before; }, kHandTimeoutMs));
        EXPECT_EQ(row.from->notices.back(), 3090u);
        for (auto* p : raw(players))
            EXPECT_EQ(p->movesSeen, 0);
    }
    // The honest lead is still accepted.
    leader->sendPlay(ladder::kSevenOfSpades);
    ASSERT_TRUE(pollAll(raw(players), [&] {
        return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->movesSeen == 1; });
    }, kHandTimeoutMs));
    // Row 0 is the row of spades, and it holds just the seven: none of the refused cards was laid.
    EXPECT_EQ(players[0]->state().rows[0].count(), 1u);
}

TEST_F(GamedLadderTest, APlayerWhoLetsTheClockRunOutIsTakenOverByTheServer)
{
    gamed::ServerConfig config = fullTableConfig();
    config.turnSeconds = 0; // only the grace period
    startLadder(config);
    auto players = fourAt(4, 401);
    for (auto* p : raw(players)) {
        // Nobody answers his turn, so the first move seen can only be the server's.
        p->autoPlay = false;
        p->ready();
    }
    uint32_t firstMover = 0;
    size_t spadesAfterFirstMove = 0; // read as the move arrives: later moves may share its frame
    // The check for one spade relies on this hook running after the client has applied the move to
    // its state. The test on firstMover keeps later moves from overwriting the reading.
    players[0]->onCommand = [&](NzMessaging::CzCommand& command) {
        if (auto* play = dynamic_cast<ladder::CmLadderDiscard*>(&command); play && firstMover == 0) {
            firstMover = play->m_userId;
            spadesAfterFirstMove = players[0]->state().rows[0].count();
        }
    };
    ASSERT_TRUE(pollAll(raw(players), [&] { return firstMover != 0; }, kHandTimeoutMs));
    // The leader said nothing: the server laid the seven of spades and took
    // the seat over (the take-over notice may come in a later frame).
    EXPECT_EQ(spadesAfterFirstMove, 1u);
    // A reference to the client's live list, so the wait below sees entries added while polling.
    auto& entrusted = players[0]->entrustedOn;
    EXPECT_TRUE(pollAll(raw(players), [&] {
        return std::find(entrusted.begin(), entrusted.end(), firstMover) != entrusted.end();
    }, kHandTimeoutMs)) << "no take-over of user " << firstMover;
    for (auto* p : raw(players))
        p->autoPlay = true;
    ASSERT_TRUE(pollAll(raw(players), [&] { return players[0]->scoresSeen >= 1; }, kHandTimeoutMs));
}

TEST_F(GamedLadderTest, APlayerWhoDropsIsPlayedForAndResumesFromAHiddenSnapshot)
{
    startLadder(fullTableConfig());
    auto players = fourAt(5, 501);
    for (auto* p : raw(players))
        p->ready();
    LadderTestClient* b = players[1].get();
    // Six moves put the hand well under way, so the snapshot has laid cards to carry.
    ASSERT_TRUE(pollAll(raw(players), [&] { return b->movesSeen >= 6; }, kHandTimeoutMs));
    // b stops; every move of b's own is seen by all before b drops, so any
    // later move for b is the server's.
    b->autoPlay = false;
    // Equal move counts alone are not enough: a move b has sent but the server has not yet
    // answered would be missing from all of them, and would later pass for the server's.
    ASSERT_TRUE(pollAll(raw(players), [&] {
        return !b->moveInFlight() && std::all_of(players.begin(), players.end(), [&](const auto& p) {
            return p->movesSeen == b->movesSeen;
        });
    }, kHandTimeoutMs));
    b->disconnect();
    // The server plays the empty seat once; then the others hold still, so
    // the hand still runs when the player comes back.
    std::vector<LadderTestClient*> others{players[0].get(), players[2].get(), players[3].get()};
    // The pointer is captured by value because the loop variable is gone when the hook runs. Each
    // client stops when it sees the move itself, so none needs telling by the test.
    for (LadderTestClient* p : others)
        p->onCommand = [p](NzMessaging::CzCommand& command) {
            // The server may lay a card for the empty seat or put one face down, and either counts
            // as its move.
            auto* play = dynamic_cast<ladder::CmLadderDiscard*>(&command);
            auto* down = dynamic_cast<ladder::CmLadderFaceDownCard*>(&command);
            if ((play && play->m_userId == 502) || (down && down->m_userId == 502))
                p->autoPlay = false;
        };
    ASSERT_TRUE(pollAll(others, [&] {
        return std::none_of(others.begin(), others.end(), [](LadderTestClient* p) { return p->autoPlay; });
    }, kHandTimeoutMs));
    // The scripted players may finish the hand before they all stop; without this check the
    // failure would show up later as a confusing snapshot.
    ASSERT_EQ(players[0]->scoresSeen, 0) << "the hand ended before the player came back";

    auto back = std::make_unique<LadderTestClient>(m_server->port(), 502, m_key);
    back->autoPlay = false;
    ASSERT_TRUE(back->connect());
    back->join(5, 1);
    ASSERT_TRUE(back->pollUntil([&] { return back->snapshots > 0; }, kHandTimeoutMs));
    const ladder::LadderGameState& st = back->lastSnapshot;
    EXPECT_EQ(st.phase, ladder::LadderGameState::kRunning);
    EXPECT_EQ(st.players[1].userId, 502u);
    EXPECT_FALSE(st.players[1].hand.empty());
    for (const CCard& c : st.players[1].hand)
        EXPECT_TRUE(ladder::isValidCard(c));
    // The other seats must show the right number of cards but not which ones, and that covers
    // cards already put face down. Counts are compared with a client that stayed connected
    // throughout.
    for (size_t s : {0u, 2u, 3u}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(st.players[s].hand.count(), players[0]->state().players[s].hand.count());
        for (const CCard& c : st.players[s].hand)
            EXPECT_EQ(c, ladder::kHiddenCard);
        for (const CCard& c : st.players[s].faceDown)
            EXPECT_EQ(c, ladder::kHiddenCard);
    }
    // Laid cards are public, so the rows must match card for card.
    EXPECT_EQ(st.rows, players[0]->state().rows);
    EXPECT_EQ(st.toPlay, players[0]->state().toPlay);
    others.push_back(back.get());
    for (auto* p : others) {
        // The hooks go before autoPlay is switched on: left in place, the next move of user 502
        // would stop the others again and the hand would never finish.
        p->onCommand = nullptr;
        p->autoPlay = true;
    }
    ASSERT_TRUE(pollAll(others, [&] { return back->scoresSeen >= 1; }, kHandTimeoutMs));
}

}
