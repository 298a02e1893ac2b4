// The real lobby on the real servers: lobbyd and gamed on loopback, atrium
// under Xvfb worked by its scripted player. It shows the login screen, tells
// a wrong password and keeps the typed name, logs in with the demo account,
// enters a landlord room, takes a chair, and the landlord client it starts
// joins gamed with the seat ticket (its join result comes back over the pipe).
// The chair is pressed in the 3D room where it shows; a screenshot of the
// room shows the tables, the player at his table and the mini map.
// A remembered account logs in again on the next run without its password
// typed, and nothing the lobby writes holds that password in the clear.
#include "AtriumRun.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

TEST_F(AtriumProcess, LogsInWalksToAChairAndTheGameClientJoins)
{
    const std::string shot = m_dir.file("login.ppm");
    const std::string roomShot = m_dir.file("room.ppm");
    const std::string cityShot = m_dir.file("city.ppm");
    const int code = runAtrium("wait-view 1;wait-login-page;shot " + shot
                               + ";name demo;password wrong;click login;wait-login-ready;"
                                 "password demo-pass1;click login;wait-view 3;map POKER;shot " + cityShot + ";room 1001;wait-view 5;sit 4;"
                                 "wait-game;shot " + roomShot + ";wait-pipe CmJoinGameCmdOp;leave-room;wait-view 3;quit");
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_EQ(code, 0) << log;

    // The wrong password was told, and the second try with the kept name went through.
    EXPECT_NE(log.find("用户名或密码错"), std::string::npos) << log;
    EXPECT_NE(log.find("atrium script: wait-pipe done"), std::string::npos) << log;
    EXPECT_NE(log.find("atrium script: leave-room done"), std::string::npos) << log;
    // gamed took the seat: one connection, no refusal.
    const std::string gamed = m_gamed.log();
    EXPECT_NE(gamed.find("connection 1 accepted"), std::string::npos) << gamed;
    EXPECT_EQ(gamed.find("refused"), std::string::npos) << gamed << log;

    // The login screen: the window at the login size, the title band and the
    // form below the community's login page drawn from the login bitmaps,
    // both fields empty and white inside their edges, the log-in button's
    // blue face with its white caption, the page's welcome text (from
    // lobbyd) and its white below it.
    Picture login;
    ASSERT_TRUE(readPpm(shot, login));
    ASSERT_EQ(login.width, 606u);
    ASSERT_EQ(login.height, 407u);
    auto blue = [](uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 60; };
    EXPECT_GT(login.count(200, 2, 600, 20, blue), 5000u) << "title band";
    EXPECT_GT(login.count(0, 340, 40, 407, [](uint32_t c) { return c != 0xF0F0F0 && c != 0xFFFFFF; }), 2000u)
        << "form background";
    // The name is the edit part of the account combo; its arrow at the right.
    // Empty but for the blinking caret, one column at most.
    EXPECT_LE(login.count(61, 350, 188, 364, [](uint32_t c) { return c != 0xFFFFFF; }), 14u) << "name field";
    EXPECT_GT(login.count(193, 352, 206, 362, isDark), 5u) << "account list arrow";
    EXPECT_EQ(login.count(378, 350, 522, 366, [](uint32_t c) { return c != 0xFFFFFF; }), 0u) << "password field";
    EXPECT_GT(login.count(532, 352, 542, 362, isDark), 5u) << "remember-the-password ticked";
    EXPECT_GT(login.count(510, 377, 594, 401, blue), 800u) << "log-in button face";
    auto light = [](uint32_t c) { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200; };
    EXPECT_GT(login.count(530, 380, 574, 398, light), 20u) << "log-in caption";
    EXPECT_GT(login.count(0, 22, 606, 150, isDark), 200u) << "welcome text of the page";
    EXPECT_EQ(login.count(40, 220, 566, 330, [](uint32_t c) { return c != 0xFFFFFF; }), 0u) << "the page below its text";

    // The city map with the cards quarter open: its games and their rooms
    // listed in the side panel (light blue lines with their counts in dark text).
    Picture city;
    ASSERT_TRUE(readPpm(cityShot, city));
    ASSERT_EQ(city.width, 1020u);
    const size_t roomLines = city.count(668, 250, 1012, 710, [](uint32_t c) { return c == 0xE2ECF6; });
    EXPECT_GT(roomLines, 5u * 300u) << "at least five rooms of the cards games";
    EXPECT_GT(city.count(668, 250, 1012, 710, isDark), 300u) << "names and counts";
    EXPECT_GT(city.count(0, 48, 600, 600, [](uint32_t c) { return c == 0xB5473A; }), 10000u) << "the cards quarter";

    // The 3D room, turned onto the player's table after the chair was
    // pressed: the red carpet all round, the green felt of the table in the
    // middle, the player's figure in its blue shirt beside it, and on the
    // mini map in the lower-left corner his own table's box in blue.
    Picture room;
    ASSERT_TRUE(readPpm(roomShot, room));
    ASSERT_EQ(room.width, 1020u);
    ASSERT_EQ(room.height, 710u);
    auto r = [](uint32_t c) { return int((c >> 16) & 0xFF); };
    auto g = [](uint32_t c) { return int((c >> 8) & 0xFF); };
    auto b = [](uint32_t c) { return int(c & 0xFF); };
    EXPECT_GT(room.count(0, 40, 1020, 560, [&](uint32_t c) { return r(c) > g(c) + 40 && r(c) > b(c) + 40; }), 100000u)
        << "carpet";
    EXPECT_GT(room.count(360, 200, 660, 500, [&](uint32_t c) { return g(c) > r(c) + 30 && g(c) > b(c) + 10; }), 500u)
        << "felt of the player's table";
    EXPECT_GT(room.count(360, 150, 660, 500, [&](uint32_t c) { return b(c) > r(c) + 60 && b(c) > g(c) + 30; }), 200u)
        << "the player's figure and name";
    EXPECT_GT(room.count(0, 565, 214, 710, [&](uint32_t c) { return b(c) > 180 && r(c) < 60 && g(c) < 60; }), 4u)
        << "own table on the mini map";
    // The move buttons at the room's edges (the room is 969 wide beside the
    // side bar): up at the top centre, left at the middle of the left edge.
    auto face = [](uint32_t c) { return c == 0xF0F0F0 || c == 0xE5F1FB; };
    EXPECT_GT(room.count(457, 0, 512, 25, face), 800u) << "the up button";
    EXPECT_GT(room.count(0, 327, 25, 382, face), 800u) << "the left button";
    // The bar's strip leaves the mini map whole down to the bottom.
    EXPECT_EQ(room.count(0, 676, 214, 710, [](uint32_t c) { return c == 0x2B3A55; }), 0u) << "the mini map uncovered";
    // The six block numbers, faint over the map's blocks.
    EXPECT_GT(room.count(0, 565, 214, 710, [&](uint32_t c) { return r(c) >= 80 && r(c) <= 90 && g(c) >= 60 && g(c) <= 72 && b(c) == g(c); }),
              1200u)
        << "the block numbers";
    // The bulletin bar's strip above the right end of the control bar (969 - 433, 710 - 84).
    EXPECT_GT(room.count(536, 626, 969, 650, [](uint32_t c) { return c == 0x2B2014; }), 5000u) << "the bulletin bar";
}

TEST_F(AtriumProcess, ARememberedAccountLogsInOnTheNextRun)
{
    // First run: the demo login with remember-the-password ticked (as it starts).
    int code = runAtrium("wait-view 1;name demo;password demo-pass1;click login;wait-view 3;quit");
    ASSERT_EQ(code, 0) << readAll(m_dir.file("atrium.log"));
    const std::string settings = m_config + "/atrium/settings.xml";
    struct stat st {};
    ASSERT_EQ(::stat(settings.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing under the configuration folder holds the password as it was typed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_config))
        if (entry.is_regular_file())
            EXPECT_EQ(readAll(entry.path().string()).find("demo-pass1"), std::string::npos) << entry.path();
    EXPECT_NE(readAll(settings).find("demo"), std::string::npos);

    // Second run: the name is picked from the list, its password comes with
    // it, and Enter logs in; then a quick join seats the player and starts
    // the table's game client.
    code = runAtrium("wait-view 1;pick demo;key return;wait-view 3;room 1001;wait-view 5;quick-join;wait-game;"
                     "wait-pipe CmJoinGameCmdOp;quit");
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_EQ(code, 0) << log;
    EXPECT_NE(log.find("atrium script: wait-pipe done"), std::string::npos) << log;

    // Third run: not remembered this time, so the next start has the name alone.
    code = runAtrium("wait-view 1;pick demo;remember 0;key return;wait-view 3;quit");
    ASSERT_EQ(code, 0) << readAll(m_dir.file("atrium.log"));
    EXPECT_EQ(readAll(settings).find("<secret"), std::string::npos) << readAll(settings);
}

}
