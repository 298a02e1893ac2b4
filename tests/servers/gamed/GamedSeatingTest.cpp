// Who may sit where in gamed: one seat per user in the whole server, the seat
// its ticket names.
#include "GamedTestFixture.h"

#include "foundation/commands/CommonCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using gamedtest::kHandTimeoutMs;

class GamedSeatingTest : public gamedtest::GamedTest {
protected:
    // A second connection of an existing player's user.
    std::unique_ptr<LordTestClient> sameUser(const LordTestClient& p)
    {
        auto c = std::make_unique<LordTestClient>(m_server->port(), p.userId(), m_key);
        EXPECT_TRUE(c->connect());
        return c;
    }
};

// One valid ticket per seat, two connections, two seats of one table: the
// second join moves the user, so the hand has three different players.
TEST_F(GamedSeatingTest, OneUserInTwoSeatsOfATableSitsOnlyInTheLast)
{
    start(fastConfig());
    auto first = player(910, 20, 0);
    ASSERT_TRUE(first->pollUntil([&] { return first->joinReplies > 0; }, kHandTimeoutMs));
    bool leftSeat0 = false;
    first->onCommand = [&](NzMessaging::CzCommand& command) {
        if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&command))
            leftSeat0 = leave->m_userId == 910 && leave->m_chairId == 200000;
    };
    auto second = sameUser(*first);
    second->join(20, 1);
    ASSERT_TRUE(pollAll({second.get(), first.get()}, [&] { return second->joinReplies > 0 && leftSeat0; }, kHandTimeoutMs));
    EXPECT_EQ(std::count(second->seatUsers.begin(), second->seatUsers.end(), 910u), 1);
    EXPECT_EQ(second->seatUsers[1], 910u);

    // The first connection has no seat left: its ready is refused.
    first->ready();
    second->ready();
    ASSERT_TRUE(pollAll({second.get(), first.get()}, [&] { return second->scoresSeen >= 1; }, kHandTimeoutMs));
    EXPECT_TRUE(gamedtest::noticed(*first, gamed::GameServer::kNoticeRefused));
    EXPECT_EQ(first->handsStarted, 0);
    EXPECT_EQ(std::count(second->seatUsers.begin(), second->seatUsers.end(), 910u), 1);
}

TEST_F(GamedSeatingTest, AJoinElsewhereDuringTheHandIsRefusedAndTheSeatKept)
{
    start(fastConfig());
    auto p = player(920, 21, 0);
    p->ready();
    ASSERT_TRUE(p->pollUntil([&] { return p->handRunning(); }, kHandTimeoutMs));
    p->autoPlay = false; // the hand waits for the player while the test runs

    auto other = sameUser(*p);
    other->autoPlay = false;
    other->join(22, 0);
    ASSERT_TRUE(other->pollUntil([&] { return !other->notices.empty(); }, kHandTimeoutMs));
    // Not "the seat is taken": the player's hand runs elsewhere, which the
    // client passes to the lobby without a text of its own.
    EXPECT_EQ(other->notices.front(), 3018u);
    EXPECT_EQ(other->joinReplies, 0);

    // Back to the own seat from a new connection is a rejoin: the seat list,
    // the snapshot, and the hand plays on to its end there.
    auto back = sameUser(*p);
    back->join(21, 0);
    ASSERT_TRUE(back->pollUntil([&] { return back->snapshots >= 1; }, kHandTimeoutMs));
    EXPECT_EQ(back->seatUsers[0], 920u);
    ASSERT_TRUE(back->pollUntil([&] { return back->scoresSeen >= 1; }, kHandTimeoutMs));
}

TEST_F(GamedSeatingTest, AJoinElsewhereBetweenHandsLeavesTheOldSeat)
{
    gamed::ServerConfig config = fullTableConfig(); // no server-side players, so no hand starts
    start(config);
    auto mover = player(930, 23, 0), watcher = player(931, 23, 1);
    bool sawLeave = false;
    watcher->onCommand = [&](NzMessaging::CzCommand& command) {
        if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&command))
            sawLeave = leave->m_userId == 930 && leave->m_chairId == 230000;
    };
    ASSERT_TRUE(pollAll({mover.get(), watcher.get()}, [&] { return watcher->joinReplies >= 1; }, kHandTimeoutMs));

    auto moved = sameUser(*mover);
    moved->join(24, 2);
    ASSERT_TRUE(pollAll({moved.get(), watcher.get()}, [&] { return moved->joinReplies > 0 && sawLeave; }, kHandTimeoutMs));
    EXPECT_EQ(moved->seatUsers[2], 930u);

    // The seat is free for someone else.
    auto newcomer = player(932, 23, 0);
    ASSERT_TRUE(newcomer->pollUntil([&] { return newcomer->joinReplies > 0 || !newcomer->notices.empty(); }, kHandTimeoutMs));
    EXPECT_TRUE(newcomer->notices.empty());
    EXPECT_EQ(newcomer->seatUsers[0], 932u);
}

}

namespace {

// The seat's player joins again from a new connection, between hands and
// while a hand runs: the new connection has the seat, and the old one hears
// that it is off the server and is closed, not left open and deaf.
TEST_F(GamedSeatingTest, AJoinFromASecondConnectionTellsAndClosesTheFirst)
{
    start(fastConfig());
    struct Row {
        const char* name;
        uint32_t user;
        uint32_t table;
        bool handRunning;
    };
    const Row rows[] = {
        {"between hands", 940, 25, false},
        {"while the hand runs", 941, 26, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto first = player(row.user, row.table, 0);
        first->autoReady = row.handRunning;
        ASSERT_TRUE(first->pollUntil([&] { return first->joinReplies > 0; }, kHandTimeoutMs));
        if (row.handRunning) {
            first->ready();
            ASSERT_TRUE(first->pollUntil([&] { return first->handRunning(); }, kHandTimeoutMs));
            first->autoPlay = false;
        }
        bool toldToGo = false;
        first->onCommand = [&](NzMessaging::CzCommand& command) {
            toldToGo = toldToGo || dynamic_cast<CmUserLeaveGameServer*>(&command) != nullptr;
        };
        auto second = sameUser(*first);
        second->autoPlay = false;
        second->join(row.table, 0);
        ASSERT_TRUE(second->pollUntil([&] { return second->joinReplies > 0; }, kHandTimeoutMs));
        EXPECT_EQ(second->seatUsers[0], row.user);
        ASSERT_TRUE(first->pollUntil([&] { return !first->connected(); }, kHandTimeoutMs)) << "the first connection stays open";
        EXPECT_TRUE(toldToGo);
    }
}

}

namespace {

class GamedTableDropTest : public gamedtest::GamedTest {
protected:
    // Polls the players until the server holds n tables.
    bool tablesBecome(size_t n, std::initializer_list<GamedTestClient*> players)
    {
        return pollAll(players, [&] { return m_server->tableCount() == n; }, kHandTimeoutMs);
    }
};

// A table goes when its last player leaves, by quitting or by losing the
// connection; a player still seated keeps it.
TEST_F(GamedTableDropTest, ATableIsDroppedWhenItsLastPlayerLeaves)
{
    gamed::ServerConfig config = fullTableConfig(); // no server-side players, so no hand starts
    start(config);
    auto a = player(950, 30, 0), b = player(951, 30, 1), c = player(952, 31, 0);
    ASSERT_TRUE(pollAll({a.get(), b.get(), c.get()},
                        [&] { return a->joinReplies > 0 && b->joinReplies > 0 && c->joinReplies > 0; }, kHandTimeoutMs));
    ASSERT_TRUE(tablesBecome(2, {a.get(), b.get(), c.get()}));

    a->quit();
    // The quit is handled before a later join: then table 30, where b still
    // sits, must be there beside the new one.
    auto d = player(953, 32, 0);
    ASSERT_TRUE(pollAll({d.get(), b.get()}, [&] { return d->joinReplies > 0; }, kHandTimeoutMs));
    EXPECT_EQ(m_server->tableCount(), 3u);

    c->disconnect();
    EXPECT_TRUE(tablesBecome(2, {b.get(), d.get()})) << "the table of a lost connection stays";
    b->quit();
    EXPECT_TRUE(tablesBecome(1, {b.get(), d.get()})) << "the table of a quit stays";
}

// A player who drops during a hand still holds the table: it goes only once
// the server-side players have finished the hand, at the next join or quit.
TEST_F(GamedTableDropTest, ATableWhoseHandRunsIsKeptUntilTheHandIsOver)
{
    gamed::ServerConfig config = fastConfig();
    config.botActMs = 100; // a hand of a few seconds
    start(config);
    auto p = player(960, 33, 0);
    p->ready();
    ASSERT_TRUE(p->pollUntil([&] { return p->handRunning(); }, kHandTimeoutMs));
    p->disconnect();

    auto w = player(961, 34, 0);
    w->autoReady = false;
    ASSERT_TRUE(w->pollUntil([&] { return w->joinReplies > 0; }, kHandTimeoutMs));
    EXPECT_EQ(m_server->tableCount(), 2u) << "a table was dropped while its hand ran";

    // Someone joining and quitting now and then makes the server drop tables.
    bool dropped = false;
    for (uint32_t round = 0; round < 300 && !dropped; ++round) {
        auto poke = player(962, 35, 0);
        poke->autoReady = false;
        ASSERT_TRUE(poke->pollUntil([&] { return poke->joinReplies > 0; }, kHandTimeoutMs));
        poke->quit();
        dropped = pollAll({poke.get(), w.get()}, [&] { return m_server->tableCount() == 1; }, 100);
    }
    EXPECT_TRUE(dropped) << "the table stays after its hand ended";
}

}
