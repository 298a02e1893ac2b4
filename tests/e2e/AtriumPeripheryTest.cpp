// The lobby's periphery on the real servers, atrium worked by its scripted
// player: lobbyd's own system message (markup in it shown as text), a match
// room showing the stage the match-entry page gave and seating the player
// (the mahjong client joins gamed), and closing the lobby through the exit
// lottery, cancelled once. Screenshots of the pane, the match room and the
// lottery.
#include "AtriumRun.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// A mahjong game server for the match tables, and lobbyd's own system
// message with markup in it.
class AtriumPeriphery : public AtriumProcess {
protected:
    static constexpr const char* kWelcome = "今晚<b>22:00</b>维护 & 升级";

    void SetUp() override
    {
        startServersWithMahjong(m_mahjong, {"--welcome", kWelcome});
        ASSERT_FALSE(HasFatalFailure());
    }

    // A form post or page request to lobbyd's web service; the response.
    std::string web(const std::string& method, const std::string& pathAndQuery, const std::string& body = {})
    {
        return testsupport::httpExchange(m_webPort, method + " " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                                        + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }


    // The right to play the first round, taken on the match-entry page with a page token.
    void takeTheRight()
    {
        std::string token = web("POST", "/login/token", "username=demo&password=demo-pass1");
        token = token.substr(token.find("\r\n\r\n") + 4);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        ASSERT_EQ(token.size(), 48u) << token;
        const std::string page = web("GET", "/ZURuvuRudore/csMatch/csMatchLogin.zr?seq=1&domain=1&token=" + token);
        const size_t at = page.find("name=\"session\" value=\"");
        ASSERT_NE(at, std::string::npos) << page;
        const std::string taken =
            web("POST", "/ZURuvuRudore/csMatch/csMatchLogin.zr", "take=1&session=" + page.substr(at + 22, 48));
        ASSERT_NE(taken.find("已获得第一关参赛权"), std::string::npos) << taken;
    }

    e2e::ServerProcess m_mahjong;
};

TEST_F(AtriumPeriphery, TheMatchRoomSeatsAPlayerWithTheRightAndClosingRunsTheLottery)
{
    takeTheRight();


    const std::string sysShot = m_dir.file("sysmsg.ppm"), matchShot = m_dir.file("match.ppm"),
                      lotteryShot = m_dir.file("lottery.ppm");
    const int code = runAtrium("wait-view 1;name demo;password demo-pass1;click login;wait-view 3;wait-sysmsg 维护;"
                               "shot-sysmsg " + sysShot + ";map MJ;room 305;wait-view 6;wait-match-stage 1;"
                               "shot " + matchShot + ";match-enter;wait-match-seat;wait-pipe CmJoinGameCmdOp;"
                               "close;wait-lottery;shot-lottery " + lotteryShot + ";lottery cancel;wait-view 6;"
                               "quit");
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_EQ(code, 0) << log;
    EXPECT_NE(log.find("atrium script: lottery done"), std::string::npos) << log;
    // The match seat: lobbyd handed out a chair of room 305 and gamed took the join.
    EXPECT_NE(m_mahjong.log().find("connection 1 accepted"), std::string::npos) << m_mahjong.log();
    EXPECT_EQ(m_lobbyd.log().find("a match seat without the right to play"), std::string::npos) << m_lobbyd.log();

    // The system message: its markup shown as text (the tags' letters in the
    // pane as dark pixels on white), the pane at its size.
    Picture sys;
    ASSERT_TRUE(readPpm(sysShot, sys));
    EXPECT_EQ(sys.width, 400u);
    EXPECT_GT(sys.count(0, 0, 400, 60, isDark), 60u) << "the message's text";
    EXPECT_GT(sys.count(0, 0, 400, 300, [](uint32_t c) { return c == 0xFFFFFF; }), 60000u) << "the page's white";

    // The match room: the first round lit gold, the rest grey; the card and the buttons.
    Picture match;
    ASSERT_TRUE(readPpm(matchShot, match));
    ASSERT_EQ(match.width, 1020u);
    auto gold = [](uint32_t c) { return c == 0xE8B830; };
    EXPECT_GT(match.count(40, 80, 140, 120, gold), 3000u) << "round one lit";
    EXPECT_EQ(match.count(160, 80, 620, 120, gold), 0u) << "the later rounds dark";
    EXPECT_GT(match.count(40, 146, 400, 346, [](uint32_t c) { return c == 0xF4F1E8; }), 30000u) << "the player's card";
    EXPECT_GT(match.count(40, 146, 400, 346, isDark), 300u) << "name and stage on the card";
    EXPECT_GT(match.count(0, 600, 1020, 710, [](uint32_t c) { return c == 0x3C6E9E; }), 10000u) << "the three buttons";

    // The lottery, below its caption: its gold title bar and three reels for the machine from the packages.
    Picture lottery;
    ASSERT_TRUE(readPpm(lotteryShot, lottery));
    EXPECT_EQ(lottery.width, 758u);
    EXPECT_GT(lottery.count(0, 24, 752, 84, gold), 30000u) << "title bar";
    EXPECT_GT(lottery.count(0, 164, 752, 324, [](uint32_t c) { return c == 0xFFF8E0; }), 3 * 12000u) << "three reels";
}

// The match hand played out (the mahjong client hands its seat to the
// server's play): gamed reports the round, lobbyd moves the stage on, and the
// match room shows the next round lit or the player knocked out. Closing the
// lobby then asks the running mahjong client to quit and waits for it.
TEST_F(AtriumPeriphery, AMatchHandMovesTheStageOnAndClosingWaitsForTheTable)
{
    takeTheRight();
    // The match tables' game server again on its port, now reporting its hands to lobbyd.
    const uint16_t mahjongPort = m_mahjong.port(0);
    m_mahjong.stop();
    ASSERT_TRUE(m_mahjong.start(GAMED_PATH,
                                {"--game", "mahjong", "--port", std::to_string(mahjongPort), "--ticket-key",
                                 m_dir.file("ticket.key"), "--locations", m_dir.file("LocationCfg/locations.xml"),
                                 "--bot-wait-ms", "100", "--bot-act-ms", "10", "--seed", "7", "--lobby",
                                 "127.0.0.1:" + std::to_string(m_lobbyd.port(0))},
                                m_dir.file("gamed-mahjong.log")));
    ASSERT_EQ(m_mahjong.port(0), mahjongPort) << m_mahjong.log();
    ::setenv("PAVILION_AUTOPLAY", "takeover", 1);
    const std::string shot = m_dir.file("after.ppm");
    const int code = runAtrium("wait-view 1;name demo;password demo-pass1;click login;wait-view 3;map MJ;room 305;"
                               "wait-view 6;wait-match-stage 1;match-enter;wait-match-seat;wait-pipe CmJoinGameCmdOp;"
                               "wait-match-stage 2|3;shot " + shot + ";quit");
    ::unsetenv("PAVILION_AUTOPLAY");
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_EQ(code, 0) << log;
    const bool won = log.find("atrium script: match stage 3") != std::string::npos;
    EXPECT_TRUE(won || log.find("atrium script: match stage 2") != std::string::npos) << log;
    // The close asked the table to quit and went on once it had.
    EXPECT_NE(log.find("the game client is asked to quit"), std::string::npos) << log;
    EXPECT_NE(log.find("the game client has quit; the lobby closes"), std::string::npos) << log;

    // The round's lamps: the second lit after a won round, dark after a lost one.
    Picture after;
    ASSERT_TRUE(readPpm(shot, after));
    auto gold = [](uint32_t c) { return c == 0xE8B830; };
    EXPECT_GT(after.count(40, 80, 140, 120, gold), 3000u) << "round one reached";
    if (won)
        EXPECT_GT(after.count(160, 80, 260, 120, gold), 3000u) << "round two lit";
    else
        EXPECT_EQ(after.count(160, 80, 260, 120, gold), 0u) << "knocked out: round two dark";
    EXPECT_EQ(after.count(280, 80, 620, 120, gold), 0u) << "the later rounds dark";
}

}
