// The lobby's session on the real servers, atrium worked by its scripted
// player: a player seated at a landlord table leaves the room (the landlord
// client quits its table), enters a mahjong room and takes a chair there,
// and the mahjong client (not the landlord one) joins the mahjong server.
// Then lobbyd goes away: the lobby tells the player the connection is lost
// and closes through the exit lottery. Screenshots of the mahjong room and
// of the lottery after the loss.
#include "AtriumRun.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class AtriumSession : public AtriumProcess {
protected:
    void SetUp() override
    {
        startServersWithMahjong(m_mahjong, {});
        ASSERT_FALSE(HasFatalFailure());
    }

    e2e::ServerProcess m_mahjong;
};

TEST_F(AtriumSession, AnotherGamesChairStartsItsOwnClientAndALostServerClosesTheLobby)
{
    const std::string roomShot = m_dir.file("mahjong-room.ppm"), lotteryShot = m_dir.file("lost-lottery.ppm");
    const pid_t atrium = startAtrium("wait-view 1;name demo;password demo-pass1;click login;wait-view 3;room 1001;"
                                     "wait-view 5;sit 4;wait-game;wait-pipe CmJoinGameCmdOp;leave-room;wait-view 3;"
                                     "room 1501;wait-view 5;sit 0;wait-game;wait-pipe CmJoinGameCmdOp;shot "
                                     + roomShot + ";wait-lottery;shot-lottery " + lotteryShot + ";lottery ok");
    ASSERT_GT(atrium, 0);
    // Seated at the mahjong table and the mahjong client at the mahjong
    // server: then the lobby server goes away.
    bool seated = waitForLog("atrium script: shot done", 240000);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20); // the next step waits 30 s
    while (seated && m_mahjong.log().find("connection 1 accepted") == std::string::npos
           && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (seated)
        m_lobbyd.kill();
    const int code = waitAtrium(atrium);
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_TRUE(seated) << log;
    ASSERT_EQ(code, 0) << log;

    // The landlord client took its seat, and left the landlord server before the mahjong seat was taken.
    EXPECT_NE(m_gamed.log().find("connection 1 accepted"), std::string::npos) << m_gamed.log();
    EXPECT_NE(m_gamed.log().find("connection 1 closed"), std::string::npos) << m_gamed.log();
    // The mahjong chair started the mahjong client, which joined the mahjong server.
    EXPECT_NE(m_mahjong.log().find("connection 1 accepted"), std::string::npos) << m_mahjong.log();
    EXPECT_EQ(m_mahjong.log().find("refused"), std::string::npos) << m_mahjong.log();
    // The loss was told in its words, and the close went through the lottery.
    EXPECT_NE(log.find("与服务器的链接已断开;可能的原因"), std::string::npos) << log;
    EXPECT_NE(log.find("程序即将关闭，请重新开启程序"), std::string::npos) << log;
    EXPECT_NE(log.find("atrium script: lottery done"), std::string::npos) << log;

    // The mahjong room: the red carpet, and the player's table (green felt) in the middle.
    Picture room;
    ASSERT_TRUE(readPpm(roomShot, room));
    ASSERT_EQ(room.width, 1020u);
    auto r = [](uint32_t c) { return int((c >> 16) & 0xFF); };
    auto g = [](uint32_t c) { return int((c >> 8) & 0xFF); };
    auto b = [](uint32_t c) { return int(c & 0xFF); };
    EXPECT_GT(room.count(0, 40, 1020, 560, [&](uint32_t c) { return r(c) > g(c) + 40 && r(c) > b(c) + 40; }), 100000u)
        << "carpet";
    EXPECT_GT(room.count(360, 200, 660, 500, [&](uint32_t c) { return g(c) > r(c) + 30 && g(c) > b(c) + 10; }), 500u)
        << "felt of the player's table";

    // The lottery the lost connection led to, below its caption: its gold title bar and three reels.
    Picture lottery;
    ASSERT_TRUE(readPpm(lotteryShot, lottery));
    auto gold = [](uint32_t c) { return c == 0xE8B830; };
    EXPECT_GT(lottery.count(0, 24, 752, 84, gold), 30000u) << "title bar";
    EXPECT_GT(lottery.count(0, 164, 752, 324, [](uint32_t c) { return c == 0xFFF8E0; }), 3 * 12000u) << "three reels";
}

}

namespace {

using namespace e2e;

// The frame made larger, and smaller than it may be: the city map fills the
// larger frame with the side bar at its right edge, the smaller one stays
// at its minimum, and the last match room of the mahjong hall is reached
// by turning the wheel over the list.
TEST_F(AtriumProcess, TheFrameResizesAndTheHallsListScrollsToItsLastRoom)
{
    const std::string large = m_dir.file("city-large.ppm"), small = m_dir.file("city-small.ppm");
    const int code = runAtrium("wait-view 1;name demo;password demo-pass1;click login;wait-view 3;resize 1200 820;"
                               "map MJ;shot " + large + ";resize 800 600;shot " + small
                               + ";room 320;wait-view 6;quit");
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_EQ(code, 0) << log;
    EXPECT_NE(log.find("atrium script: room done"), std::string::npos) << log;

    Picture big;
    ASSERT_TRUE(readPpm(large, big));
    EXPECT_EQ(big.width, 1200u);
    EXPECT_EQ(big.height, 820u);
    // The map's side panel with the mahjong rooms reaches the new right edge,
    // left of the side bar's 51 pixels, and more rows show in the taller frame.
    const size_t rows = big.count(1149 - 340, 250, 1149 - 8, 820, [](uint32_t c) { return c == 0xE2ECF6; });
    EXPECT_GT(rows, 20u * 300u) << "room rows down the taller list";
    EXPECT_EQ(big.count(1149, 0, 1200, 820, [](uint32_t c) { return c == 0xE2ECF6; }), 0u) << "the side bar's strip";

    Picture least;
    ASSERT_TRUE(readPpm(small, least));
    EXPECT_EQ(least.width, 1020u) << "never below its minimum";
    EXPECT_EQ(least.height, 710u);
}

}
