// lobbyd and gamed together on loopback: gamed links to lobbyd with the shared
// key, accepts the seat ticket lobbyd hands out, takes the player's wealth
// from lobbyd, and reports the hand's scores into the accounts.
#include "LobbyFixture.h"
#include "LordTestClient.h"

#include "LinkedGamed.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <chrono>
#include <ctime>
#include <functional>

namespace {

using lobbyd::LobbyServer;

class LobbyGamedTest : public LobbyFixture {
protected:
    void startBoth(int64_t minWealth, uint32_t turnSeconds = 20)
    {
        m_config.requireLink = true;
        start();
        gamed::ServerConfig config = LinkedGamed::config("lord", 99);
        config.nextHandDelayMs = 20;
        config.minWealth = minWealth;
        config.turnSeconds = turnSeconds;
        ASSERT_TRUE(m_gamed.start(config, key(), m_dir.file("LocationCfg/locations.xml"), m_port));
    }

    // Sits the player down once the game server's link is up (1002 before).
    std::unique_ptr<CmSrvInfo, NzMessaging::CzCommandReleaser> sit(LobbyTestClient& c, uint32_t chair)
    {
        EXPECT_TRUE(c.move(kRoom));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            NzMessaging::CzCommandPtr answer = c.move(chair);
            if (dynamic_cast<CmSrvInfo*>(answer.get()))
                return std::unique_ptr<CmSrvInfo, NzMessaging::CzCommandReleaser>(static_cast<CmSrvInfo*>(answer.release()));
            EXPECT_EQ(refusalCode(answer), uint32_t(LobbyServer::kGameServerDown));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }

    // Asks the lobby about the user until it answers that he is offline.
    static bool untilOffline(LobbyTestClient& asker, uint32_t userId)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (asker.askState(userId) == LobbyServer::kOffline)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The game server goes before the lobby server it is linked to.
    void TearDown() override
    {
        m_gamed.stop();
        LobbyFixture::TearDown();
    }
    void stopGamed() { m_gamed.stop(); }

    // Seats alice at a table of gamed and starts a hand there that waits on
    // her (she does not play until told). bob, in the same room, hears her
    // state turn to playing.
    void aliceInARunningHand()
    {
        startBoth(0, 600);
        alice = player("alice");
        bob = player("bob_1");
        ASSERT_TRUE(bob->move(kRoom));
        auto seat = sit(*alice, kAliceChair);
        ASSERT_TRUE(seat);
        table = std::make_unique<LordTestClient>(m_gamed.port(), alice->userId, key());
        ASSERT_TRUE(table->connect());
        table->autoPlay = false;
        table->joinAs(seat->chairId, 2, seat->m_ticket.utf8());
        ASSERT_TRUE(table->pollUntil([&] { return table->joinReplies > 0; }, 10000));
        table->ready();
        ASSERT_TRUE(table->pollUntil([&] { return table->handsStarted > 0; }, 10000));
        bool playing = false;
        while (auto push = bob->nextOf<CmUserInfoOp>(10000))
            if (push->m_userId == alice->userId && (push->m_mask & CmUserInfoOp::Group16)
                && push->m_group16 == LobbyServer::kPlaying) {
                playing = true;
                break;
            }
        ASSERT_TRUE(playing);
    }

    // Tries the move until it is no longer refused with 2009 (the lobby hears
    // of the hand's end a moment after the table); 0 once it went through.
    static uint32_t moveOnceTheHandIsOver(LobbyTestClient& c, uint32_t location)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        uint32_t code = LobbyServer::kGameNotOver;
        while (code == LobbyServer::kGameNotOver && std::chrono::steady_clock::now() < deadline) {
            NzMessaging::CzCommandPtr answer = c.move(location);
            code = dynamic_cast<CmLocationChangeOp*>(answer.get()) ? 0 : refusalCode(answer);
        }
        return code;
    }

    static constexpr uint32_t kAliceChair = kTable1 + 3;
    LinkedGamed m_gamed;
    std::unique_ptr<LobbyTestClient> alice, bob;
    std::unique_ptr<LordTestClient> table;
};

TEST_F(LobbyGamedTest, TheLobbysTicketSeatsThePlayerAndTheHandReachesTheAccount)
{
    startBoth(0);
    auto alice = player("alice");
    auto seat = sit(*alice, kTable1 + 2);
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->srvPort, kGamedPort);

    servers::TicketKey k = key();
    LordTestClient table(m_gamed.port(), alice->userId, k);
    ASSERT_TRUE(table.connect());
    uint32_t replyChair = 0, replyTable = 0;
    table.onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* joined = dynamic_cast<CmJoinGameCmdOp*>(&c); joined && !replyChair) {
            replyChair = joined->m_chairId;
            replyTable = joined->m_chatRoomId;
        }
    };
    table.joinAs(seat->chairId, 1, seat->m_ticket.utf8()); // the chair's place at its table
    ASSERT_TRUE(table.pollUntil([&] { return table.joinReplies > 0; }, 10000));
    EXPECT_EQ(table.seatUsers[1], alice->userId);
    // The reply names the player's chair and its table as the lobby's tree does.
    EXPECT_EQ(replyChair, kTable1 + 2);
    EXPECT_EQ(replyTable, kTable1);
    table.ready();
    ASSERT_TRUE(table.pollUntil([&] { return table.scoresSeen >= 1; }, 30000));
    int64_t gain = table.lastScores[1];
    ASSERT_NE(gain, 0);

    // The report reaches the account, and the player hears of the new wealth.
    auto push = alice->nextOf<CmUserInfoOp>(10000);
    ASSERT_TRUE(push);
    EXPECT_TRUE(push->m_mask & CmUserInfoOp::Wealth);
    EXPECT_EQ(static_cast<int64_t>(push->m_goldCredit), lobbyd::AccountStore::kStartWealth + gain);
    auto account = openStore()->findById(alice->userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->wealth, lobbyd::AccountStore::kStartWealth + gain);
    EXPECT_EQ(account->wins + account->losses, 1u);
    EXPECT_GT(account->experience, 0u);
}

TEST_F(LobbyGamedTest, TheGameServerRefusesAJoinWhenTheLobbysWealthIsTooLow)
{
    startBoth(lobbyd::AccountStore::kStartWealth + 1);
    auto bob = player("bob_1");
    auto seat = sit(*bob, kTable0 + 1);
    ASSERT_TRUE(seat);
    servers::TicketKey k = key();
    LordTestClient table(m_gamed.port(), bob->userId, k);
    ASSERT_TRUE(table.connect());
    table.autoReady = false;
    // A join naming a seat index other than the chair's place is refused too.
    table.joinAs(seat->chairId, 2, seat->m_ticket.utf8());
    ASSERT_TRUE(table.pollUntil([&] { return !table.notices.empty(); }, 10000));
    EXPECT_EQ(table.notices.back(), 3011u);
    table.joinAs(seat->chairId, 0, seat->m_ticket.utf8());
    ASSERT_TRUE(table.pollUntil([&] { return table.notices.size() >= 2; }, 10000));
    EXPECT_EQ(table.notices.back(), 3006u);
    EXPECT_EQ(table.joinReplies, 0);
}

TEST_F(LobbyGamedTest, WhileTheHandRunsThePlayerIsKeptInItsRoomAndItsChairIsKept)
{
    aliceInARunningHand();
    // Another room, or another chair, waits for the hand's end.
    EXPECT_EQ(refusalCode(alice->move(kSmallRoom)), uint32_t(LobbyServer::kGameNotOver));
    EXPECT_EQ(refusalCode(alice->move(kTable0 + 1)), uint32_t(LobbyServer::kGameNotOver));
    // Standing up in the same room is allowed, but the chair stays hers.
    auto stood = alice->move(kRoom);
    ASSERT_TRUE(dynamic_cast<CmLocationChangeOp*>(stood.get()));
    EXPECT_EQ(refusalCode(bob->move(kAliceChair)), uint32_t(LobbyServer::kChairTaken));
    EXPECT_TRUE(dynamic_cast<CmSrvInfo*>(alice->move(kAliceChair).get()));

    // The hand ends: she may go anywhere.
    table->autoPlay = true;
    ASSERT_TRUE(table->pollUntil([&] { return table->scoresSeen > 0; }, 30000));
    EXPECT_EQ(moveOnceTheHandIsOver(*alice, kSmallRoom), 0u);
}

TEST_F(LobbyGamedTest, AGameServerThatGoesAwayNoLongerHoldsItsPlayers)
{
    aliceInARunningHand();
    EXPECT_EQ(refusalCode(alice->move(kSmallRoom)), uint32_t(LobbyServer::kGameNotOver));
    table.reset();
    stopGamed();
    EXPECT_EQ(moveOnceTheHandIsOver(*alice, kSmallRoom), 0u);
}

TEST_F(LobbyGamedTest, APlayerWhoLeavesTheTableIsStoodUpInTheLobby)
{
    startBoth(0);
    auto alice = player("alice");
    auto seat = sit(*alice, kAliceChair);
    ASSERT_TRUE(seat);
    LordTestClient table(m_gamed.port(), alice->userId, key());
    ASSERT_TRUE(table.connect());
    table.autoReady = false;
    table.joinAs(seat->chairId, 2, seat->m_ticket.utf8());
    ASSERT_TRUE(table.pollUntil([&] { return table.joinReplies > 0; }, 10000));
    alice->drop();
    table.quit();
    // The lobby hears of it as a move the server made: from the chair to its room.
    auto moved = alice->nextOf<CmLocationChangeOp>(10000);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->sourceId, 0u);
    EXPECT_EQ(moved->oldLocationId, kAliceChair);
    EXPECT_EQ(moved->newLocationId, kRoom);
    // The chair is free for another player.
    auto bob = player("bob_1");
    EXPECT_TRUE(sit(*bob, kAliceChair));
}

// A ticket names a seating, and seatings end. The game server refuses the
// ticket of one that ended, and the player the lobby seats now gets the seat.
TEST_F(LobbyGamedTest, ATicketOfASeatingThatEndedIsRefused)
{
    startBoth(0);
    auto watcher = player("carol");
    ASSERT_TRUE(watcher->move(kRoom));
    struct Row {
        const char* name;
        uint32_t chair;
        std::function<void(std::unique_ptr<LobbyTestClient>&)> end;
    };
    const Row rows[] = {
        {"stood up", kTable0 + 1, [](std::unique_ptr<LobbyTestClient>& c) { ASSERT_TRUE(c->move(kRoom)); }},
        {"sat on another chair", kTable0 + 2,
         [](std::unique_ptr<LobbyTestClient>& c) { ASSERT_TRUE(dynamic_cast<CmSrvInfo*>(c->move(kTable0 + 3).get())); }},
        {"logged out", kTable0 + 3,
         [&](std::unique_ptr<LobbyTestClient>& c) {
             uint32_t id = c->userId;
             c.reset();
             // Asked, not heard: the watcher also holds offline pushes of
             // bob's earlier logins, which the newer ones dropped.
             ASSERT_TRUE(untilOffline(*watcher, id));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto bob = player("bob_1");
        auto seat = sit(*bob, row.chair);
        ASSERT_TRUE(seat);
        const uint32_t bobId = bob->userId;
        row.end(bob);
        LordTestClient table(m_gamed.port(), bobId, key());
        ASSERT_TRUE(table.connect());
        table.autoReady = false;
        table.joinAs(seat->chairId, row.chair - kTable0 - 1, seat->m_ticket.utf8());
        ASSERT_TRUE(table.pollUntil([&] { return !table.notices.empty(); }, 30000));
        EXPECT_EQ(table.notices.front(), 3011u);
        EXPECT_EQ(table.joinReplies, 0);
    }

    // Seated at the game server, alice stands up in the lobby and bob takes
    // her chair: bob's ticket seats him, and alice hears that she left.
    auto alice = player("alice");
    auto aliceSeat = sit(*alice, kTable1 + 1);
    ASSERT_TRUE(aliceSeat);
    LordTestClient aliceTable(m_gamed.port(), alice->userId, key());
    ASSERT_TRUE(aliceTable.connect());
    aliceTable.autoReady = false;
    bool aliceLeft = false;
    aliceTable.onCommand = [&](NzMessaging::CzCommand& c) {
        if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&c))
            aliceLeft = aliceLeft || leave->m_userId == alice->userId;
    };
    aliceTable.joinAs(aliceSeat->chairId, 0, aliceSeat->m_ticket.utf8());
    ASSERT_TRUE(aliceTable.pollUntil([&] { return aliceTable.joinReplies > 0; }, 30000));
    ASSERT_TRUE(alice->move(kRoom));
    auto bob = player("bob_1");
    auto bobSeat = sit(*bob, kTable1 + 1);
    ASSERT_TRUE(bobSeat);
    LordTestClient bobTable(m_gamed.port(), bob->userId, key());
    ASSERT_TRUE(bobTable.connect());
    bobTable.autoReady = false;
    bobTable.joinAs(bobSeat->chairId, 0, bobSeat->m_ticket.utf8());
    ASSERT_TRUE(bobTable.pollUntil([&] { return bobTable.joinReplies > 0 || !bobTable.notices.empty(); }, 30000));
    EXPECT_TRUE(bobTable.notices.empty());
    EXPECT_EQ(bobTable.seatUsers[0], bob->userId);
    EXPECT_TRUE(aliceTable.pollUntil([&] { return aliceLeft; }, 30000));
    // Alice's old ticket no longer takes the seat back.
    LordTestClient again(m_gamed.port(), alice->userId, key());
    ASSERT_TRUE(again.connect());
    again.autoReady = false;
    again.joinAs(aliceSeat->chairId, 0, aliceSeat->m_ticket.utf8());
    ASSERT_TRUE(again.pollUntil([&] { return !again.notices.empty(); }, 30000));
    EXPECT_EQ(again.notices.front(), 3011u);
}


// A client that was handed a second chair before it sent its first join sends
// both at once: the game server asks the lobby server about each, refuses the
// one of the seating that ended and seats the player by the other.
TEST_F(LobbyGamedTest, TwoJoinsSentAtOnceAreEachAnsweredByTheLobbysWord)
{
    startBoth(0);
    auto bob = player("bob_1");
    auto first = sit(*bob, kTable0 + 1);
    ASSERT_TRUE(first);
    auto second = sit(*bob, kTable0 + 2);
    ASSERT_TRUE(second);
    LordTestClient table(m_gamed.port(), bob->userId, key());
    ASSERT_TRUE(table.connect());
    table.autoReady = false;
    table.joinAs(first->chairId, 0, first->m_ticket.utf8());
    table.joinAs(second->chairId, 1, second->m_ticket.utf8());
    ASSERT_TRUE(table.pollUntil([&] { return table.joinReplies > 0; }, 30000)) << "the second join is answered";
    EXPECT_EQ(table.notices, std::vector<uint32_t>{3011u}) << "the first is refused";
    EXPECT_EQ(table.seatUsers[1], bob->userId);
}

// A player outlives his ticket at a long session's table; when he joins again
// (after a restart of the game server) the lobby server's word on the seating
// decides, not the ticket's expiry.
TEST_F(LobbyGamedTest, AnExpiredTicketSeatsOnlyAPlayerTheLobbyStillSeatsThere)
{
    startBoth(0);
    struct Row {
        const char* name;
        uint32_t chair;
        bool standUp;
        bool seated;
    };
    const Row rows[] = {
        {"still seated in the lobby", kTable0 + 1, false, true},
        {"stood up since", kTable0 + 2, true, false},
    };
    const servers::TicketKey k = key();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto bob = player("bob_1");
        auto seat = sit(*bob, row.chair);
        ASSERT_TRUE(seat);
        if (row.standUp) {
            ASSERT_TRUE(bob->move(kRoom));
        }
        // The lobby's own ticket, as it stands once its time is over.
        auto claim = k.verify(seat->m_ticket.utf8(), 0);
        ASSERT_TRUE(claim);
        claim->expiry = static_cast<uint64_t>(std::time(nullptr)) - 60;
        LordTestClient table(m_gamed.port(), bob->userId, k);
        ASSERT_TRUE(table.connect());
        table.autoReady = false;
        // As a client does: while the game server's own side of the lobby
        // link is still being made it answers "join again" (3016), and the
        // client joins again a moment later.
        constexpr uint32_t kJoinAgain = 3016;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            table.notices.clear();
            table.joinAs(seat->chairId, row.chair - kTable0 - 1, k.sign(*claim));
            ASSERT_TRUE(table.pollUntil([&] { return table.joinReplies > 0 || !table.notices.empty(); }, 10000));
            if (table.joinReplies > 0 || table.notices.front() != kJoinAgain || std::chrono::steady_clock::now() > deadline)
                break;
            table.pollUntil([] { return false; }, 100);
        }
        if (row.seated) {
            EXPECT_TRUE(table.notices.empty());
            EXPECT_EQ(table.seatUsers[row.chair - kTable0 - 1], bob->userId);
        } else {
            ASSERT_FALSE(table.notices.empty());
            EXPECT_EQ(table.notices.front(), 3011u);
            EXPECT_EQ(table.joinReplies, 0);
        }
    }
}
}

namespace {

// The game server's link says who it is instead of logging in: it is held
// to no login deadline.
TEST_F(LobbyGamedTest, TheGameServersLinkOutlivesTheLoginDeadline)
{
    m_config.limits.settleDeadlineMs = 300;
    startBoth(0);
    auto alice = player("alice");
    ASSERT_TRUE(sit(*alice, kAliceChair)); // the link is up
    auto silent = client();
    EXPECT_TRUE(silent->waitClosed(5000)); // the deadline has passed
    auto bob = player("bob_1");
    ASSERT_TRUE(bob->move(kRoom));
    auto seat = bob->move(kTable0 + 1);
    EXPECT_TRUE(dynamic_cast<CmSrvInfo*>(seat.get())) << "refused with " << refusalCode(seat);
}

}
