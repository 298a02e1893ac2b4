// Whole system: the real gamed hosting dice on a loopback port and two real
// dice programs started by the pipe harness as the lobby starts them, with the
// test policies on (each bids or opens by itself, ready by itself, message
// boxes answered, table pictures written). They play whole hands; the table
// after an open, both players' dice shown by the dice movies, is checked by
// its pixels.
#include "CardTableRun.h"
#include "LinkCutter.h"
#include "XPlayer.h"

#include "dice/commands/DiceCommands.h"

namespace {

class DiceTableE2e : public e2e::CardTableRun {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        // The tables' own pauses (deal steps, shakes, the wait before playing by itself) at a fifth.
        setenv("ATRIUM_PAUSE_PERCENT", "20", 1);
        setUpClients(DICE_PATH, 4, {"alice", "bob"});
    }
    void TearDown() override
    {
        // Every client asked to end at once: they shut down side by side, not one after another.
        for (e2e::ClientSeat& s : m_seats)
            if (s.harness)
                s.harness->terminate();
        unsetenv("ATRIUM_PAUSE_PERCENT");
        CardTableRun::TearDown();
    }
    int handsOver(size_t i) { return e2e::occurrences(clientLog(i), "hand over"); }
};

TEST_F(DiceTableE2e, TwoClientsPlayWholeHandsAndShowTheDiceAfterTheOpen)
{
    ASSERT_TRUE(startGamed("dice", {"--bot-wait-ms", "600000", "--turn-seconds", "20", "--next-hand-ms", "1000",
                                    "--seed", "5"}));
    startSeat(0, 301);
    startSeat(1, 302);
    ASSERT_TRUE(pumpUntil([&] { return handsOver(0) >= 2 && handsOver(1) >= 2; }, 120000)) << clientLog(0);
    for (const e2e::ClientSeat& s : m_seats)
        EXPECT_GE(s.joinsForwarded, 1);
    // Every move a client made was a legal one.
    std::string served = e2e::readFile(m_logPath);
    for (const char* wrong : {"bid outside", "does not raise", "open with no bid", "not the player's turn",
                              "move named another user"})
        EXPECT_EQ(served.find(wrong), std::string::npos) << wrong;

    const int w = 1028, h = 744, c = (w - 54) / 2;
    e2e::Picture end;
    ASSERT_TRUE(end.load(m_shots + "/alice-handend.ppm"));
    ASSERT_EQ(end.width, uint32_t(w));
    // Both rows of five dice, light faces with their pips.
    const int rowX = c - 110, rowW = 5 * 50;
    int own = end.bright(rowX, h - 193, rowW, 34, 200), other = end.bright(rowX, 148, rowW, 34, 200);
    EXPECT_GT(own, 5 * 34 * 34 / 2) << "own dice";
    EXPECT_GT(other, 5 * 34 * 34 / 2) << "the other player's dice";
    // The pips are dark (or red for a one) on the faces.
    EXPECT_GT(end.marked(rowX, 148, rowW, 34) - other, 5 * 20) << "pips";
    // Each row lies on the dice movie's dark tray, seen in the four gaps between the dice.
    for (int rowY : {h - 193, 148}) {
        int tray = 0;
        for (int gap = 0; gap < 4; ++gap)
            tray += end.near(rowX + 34 + 50 * gap, rowY, 16, 34, 0x3A2614, 12);
        EXPECT_GT(tray, 4 * 16 * 34 / 2) << "the tray under the row at " << rowY;
    }
}

}

namespace {

// The table at a hand's end as the player sees it on the screen: both rows
// of five dice, the winner's gold star and the loser's grey cloud.
struct HandEndSeen {
    int ownDice = 0, otherDice = 0, win = 0, loss = 0;
    bool all() const { return ownDice > kRow && otherDice > kRow && win > 2000 && loss > 1000; }
    static constexpr int kRow = 5 * 34 * 34 / 2;
};

HandEndSeen handEndSeen(const e2e::Picture& p)
{
    const int w = int(p.width), h = int(p.height), c = (w - 54) / 2, rowX = c - 110, rowW = 5 * 50;
    HandEndSeen seen;
    seen.ownDice = p.bright(rowX, h - 193, rowW, 34, 200);
    seen.otherDice = p.bright(rowX, 148, rowW, 34, 200);
    seen.win = p.near(0, 0, 260, h, 0xFFC83C, 24);
    seen.loss = p.near(0, 0, 260, h, 0x8A8F96, 16);
    return seen;
}

// Long enough for a loaded machine to draw the hand's end before the next
// hand clears it.
constexpr const char* kNextHandMs = "8000";

class DiceScreenE2e : public DiceTableE2e {
protected:
    // Alice alone at the table, her client connected to port (the server's
    // own, or a relay in front of it); the server takes the other seat.
    void startAlice(uint16_t port)
    {
        const uint16_t server = m_port;
        m_port = port;
        m_seats.resize(1);
        startSeat(0, 301);
        m_port = server;
        ASSERT_TRUE(m_x.ok());
        ASSERT_TRUE(pumpUntil([&] { return m_x.find("酒吧骰子", m_table) && m_table.width == 1028; }, 60000))
            << m_x.titles();
    }
    // Waits for alice's hand-th hand to end and looks at her screen until the
    // dice and the result show (they stay until the next hand's notice, which
    // the server sends kNextHandMs after the end); the last look is kept as name.
    void expectHandEndOnScreen(int hand, const std::string& name)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pumpUntil([&] { return handsOver(0) >= hand; }, 60000)) << clientLog(0);
        const std::string path = m_shots + "/" + name + ".ppm";
        e2e::Picture screen;
        HandEndSeen seen;
        pumpUntil([&] {
            return m_x.find("酒吧骰子", m_table) && e2e::writePpm(path, m_x.picture(m_table)) && screen.load(path)
                   && (seen = handEndSeen(screen)).all();
        }, 30000);
        EXPECT_GT(seen.ownDice, HandEndSeen::kRow) << "own dice";
        EXPECT_GT(seen.otherDice, HandEndSeen::kRow) << "the other player's dice";
        EXPECT_GT(seen.win, 2000) << "the winner's movie";
        EXPECT_GT(seen.loss, 1000) << "the loser's movie";
    }

    e2e::XPlayer m_x;
    e2e::XPlayer::Area m_table;
};

// Hands that end by alice's open and by the server's, each while the last
// bid's movie still plays.
TEST_F(DiceScreenE2e, EveryHandEndShowsTheDiceAndTheResult)
{
    // The server plays its seat without a pause: its bids and opens come
    // while alice's movies (the shake, her own bid) still run.
    ASSERT_TRUE(startGamed("dice", {"--bot-wait-ms", "100", "--bot-act-ms", "5", "--next-hand-ms", kNextHandMs,
                                    "--seed", "7"}));
    startAlice(m_port);
    for (int hand = 1; hand <= 3; ++hand)
        expectHandEndOnScreen(hand, "alice-screen-handend-" + std::to_string(hand));
}

// Alice's link breaks at the hand's first bid; she comes back to her seat
// (the server played it meanwhile) and the hand ends on the restored table.
TEST_F(DiceScreenE2e, AHandEndAfterAReconnectShowsTheDiceAndTheResult)
{
    dice::registerDiceCommands();
    std::atomic<int> bids{0};
    ASSERT_TRUE(startGamed("dice", {"--bot-wait-ms", "100", "--bot-act-ms", "300", "--next-hand-ms", kNextHandMs,
                                    "--seed", "7"}));
    e2e::LinkCutter cutter(platform::net::loopbackAddress(), m_port, [&](int link, bool toClient, NzMessaging::CzCommand& c) {
        return link == 0 && toClient && dynamic_cast<dice::CgDiceGuess*>(&c) && ++bids == 1;
    });
    ASSERT_TRUE(cutter.ok());
    startAlice(cutter.port());
    expectHandEndOnScreen(1, "alice-screen-reconnect");
    EXPECT_EQ(cutter.links(), 2) << "alice came back once";
    EXPECT_NE(clientLog(0).find("是否重连"), std::string::npos);
}

}
