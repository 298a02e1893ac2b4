// The real lobby on the real servers: lobbyd and gamed on loopback, atrium
// under Xvfb worked by its scripted player. It shows the login screen, tells
// a wrong password and keeps the typed name, logs in with the demo account,
// enters a landlord room, takes a chair, and the landlord client it starts
// joins gamed with the seat ticket (its join result comes back over the pipe).
// The chair is pressed in the 3D room where it shows; a screenshot of the
// room shows the tables, the player at his table and the mini map.
// A remembered account logs in again on the next run without its password
// typed, and nothing the lobby writes holds that password in the clear.
#include "HttpExchange.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Picture {
    uint32_t width = 0, height = 0;
    std::string rgb;
    uint32_t at(uint32_t x, uint32_t y) const
    {
        const size_t i = (size_t(y) * width + x) * 3;
        return (uint32_t(uint8_t(rgb[i])) << 16) | (uint32_t(uint8_t(rgb[i + 1])) << 8) | uint8_t(rgb[i + 2]);
    }
    // Pixels in [x0, x1) x [y0, y1) for which test holds.
    template <class Test>
    size_t count(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Test test) const
    {
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

bool readPpm(const std::string& path, Picture& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> out.width >> out.height >> maxValue) || magic != "P6" || maxValue != 255)
        return false;
    in.get();
    out.rgb.assign(size_t(out.width) * out.height * 3, '\0');
    return bool(in.read(out.rgb.data(), std::streamsize(out.rgb.size())));
}

bool isDark(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300; }

class AtriumProcess : public ::testing::Test {
protected:
    void SetUp() override { startServers({}, {}); }

    // The run folder, gamed for the landlord tables (and moreGamed, started
    // before), lobbyd with its demo account and moreArgs, and the lobby's
    // configuration naming lobbyd's two ports.
    void startServers(const std::string& moreGamed, const std::vector<std::string>& moreArgs)
    {
        if (!m_runFolderMade)
            makeRunFolder();

        const std::string key = m_dir.file("ticket.key");
        const std::string locations = m_dir.file("LocationCfg/locations.xml");
        ASSERT_TRUE(m_gamed.start(GAMED_PATH,
                                  {"--game", "lord", "--port", "0", "--ticket-key", key, "--locations", locations,
                                   "--bot-wait-ms", "100", "--bot-act-ms", "10", "--next-hand-ms", "100"},
                                  m_dir.file("gamed.log")));
        const uint16_t gamedPort = m_gamed.port(0);
        ASSERT_NE(gamedPort, 0) << m_gamed.log();
        std::vector<std::string> args = {"--port", "0", "--web-port", "0", "--database", m_dir.file("lobbyd.db"),
                                         "--locations", locations, "--ticket-key", key, "--gamed",
                                         "lord=127.0.0.1:" + std::to_string(gamedPort) + moreGamed, "--fast-hash",
                                         "--no-link-needed", "--demo-name", "demo", "--demo-password", "demo-pass1"};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        ASSERT_TRUE(m_lobbyd.start(LOBBYD_PATH, args, m_dir.file("lobbyd.log")));
        const uint16_t lobbyPort = m_lobbyd.port(0);
        ASSERT_NE(lobbyPort, 0) << m_lobbyd.log();
        m_webPort = m_lobbyd.port(1);
        ASSERT_NE(m_webPort, 0) << m_lobbyd.log();

        // The lobby finds lobbyd and its web service through its configuration file.
        std::string config = readAll(m_dir.file("AtriumConfig.xml"));
        config = std::regex_replace(config, std::regex("(<server><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(lobbyPort) + "</Port>");
        config = std::regex_replace(config, std::regex("(<web><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(m_webPort) + "</Port>");
        m_dir.write("AtriumConfig.xml", config);
    }

    // The run folder as scripts/start makes it.
    void makeRunFolder()
    {
        m_runFolderMade = true;
        m_config = m_dir.file("config");
        std::filesystem::create_directories(m_config);
        std::filesystem::permissions(m_config, std::filesystem::perms::owner_all);
        pid_t gen = platform::os::spawn(ASSETGEN_PATH, {ASSETGEN_PATH, m_dir.path().string()}, {});
        ASSERT_GT(gen, 0);
        ASSERT_EQ(platform::os::waitExit(gen, 60000), 0);
    }

    // Runs atrium in the run folder with the script; its exit code (-1: still running after the wait).
    int runAtrium(const std::string& script)
    {
        ::setenv("ATRIUM_TEST_SCRIPT", script.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        const std::string clients = std::filesystem::path(LORD_PATH).parent_path().string() + ":"
            + std::filesystem::path(PAVILION_PATH).parent_path().string();
        ::setenv("ATRIUM_CLIENT_DIR", clients.c_str(), 1);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        const std::string log = m_dir.file("atrium.log");
        pid_t pid = platform::os::spawn("/bin/sh",
                                        {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" >\"$2\" 2>&1", ATRIUM_PATH,
                                         m_dir.path().string(), log},
                                        {});
        ::unsetenv("ATRIUM_TEST_SCRIPT");
        if (pid <= 0)
            return -2;
        int code = platform::os::waitExit(pid, 120000);
        if (code == -1)
            platform::os::terminate(pid), platform::os::waitExit(pid, 5000);
        return code;
    }

    testsupport::TempFolder m_dir{"atrium-e2e"};
    std::string m_config;
    e2e::ServerProcess m_gamed;
    e2e::ServerProcess m_lobbyd;
    uint16_t m_webPort = 0;
    bool m_runFolderMade = false;
};

TEST_F(AtriumProcess, LogsInWalksToAChairAndTheGameClientJoins)
{
    const std::string shot = m_dir.file("login.ppm");
    const std::string roomShot = m_dir.file("room.ppm");
    const std::string cityShot = m_dir.file("city.ppm");
    const int code = runAtrium("wait-view 1;sleep 300;shot " + shot
                               + ";name demo;password wrong;click login;wait-login-ready;"
                                 "password demo-pass1;click login;wait-view 3;map POKER;sleep 1500;shot " + cityShot + ";room 1001;wait-view 5;sit 4;"
                                 "wait-game;sleep 2500;shot " + roomShot + ";wait-pipe CmJoinGameCmdOp;leave-room;wait-view 3;quit");
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_EQ(code, 0) << log;

    // The wrong password was told, and the second try with the kept name went through.
    EXPECT_NE(log.find("用户名或密码错"), std::string::npos) << log;
    EXPECT_NE(log.find("atrium script: wait-pipe done"), std::string::npos) << log;
    EXPECT_NE(log.find("atrium script: leave-room done"), std::string::npos) << log;
    // gamed took the seat: one connection, no refusal.
    const std::string gamed = m_gamed.log();
    EXPECT_NE(gamed.find("connection 1 accepted"), std::string::npos) << gamed;
    EXPECT_EQ(gamed.find("refused"), std::string::npos) << gamed;

    // The login screen: the window at the login size, both fields empty and
    // white inside their edges, the log-in button's caption, the welcome text,
    // and nothing drawn in the empty middle of the panel.
    Picture login;
    ASSERT_TRUE(readPpm(shot, login));
    ASSERT_EQ(login.width, 606u);
    ASSERT_EQ(login.height, 407u);
    // The name is the edit part of the account combo; its arrow at the right.
    EXPECT_EQ(login.count(61, 350, 188, 364, [](uint32_t c) { return c != 0xFFFFFF; }), 0u) << "name field";
    EXPECT_GT(login.count(193, 352, 206, 362, isDark), 5u) << "account list arrow";
    EXPECT_EQ(login.count(378, 350, 522, 366, [](uint32_t c) { return c != 0xFFFFFF; }), 0u) << "password field";
    EXPECT_GT(login.count(532, 352, 542, 362, isDark), 5u) << "remember-the-password ticked";
    EXPECT_GT(login.count(510, 377, 594, 401, isDark), 20u) << "log-in caption";
    EXPECT_GT(login.count(40, 60, 566, 120, isDark), 200u) << "welcome text";
    EXPECT_EQ(login.count(40, 150, 566, 300, [](uint32_t c) { return c != 0xF0F0F0; }), 0u) << "empty panel";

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

// The lobby's periphery on the real servers: a mahjong game server for the
// match tables, and lobbyd's own system message with markup in it.
class AtriumPeriphery : public AtriumProcess {
protected:
    static constexpr const char* kWelcome = "今晚<b>22:00</b>维护 & 升级";

    void SetUp() override
    {
        makeRunFolder();
        ASSERT_TRUE(m_mahjong.start(GAMED_PATH,
                                    {"--game", "mahjong", "--port", "0", "--ticket-key", m_dir.file("ticket.key"),
                                     "--locations", m_dir.file("LocationCfg/locations.xml"), "--bot-wait-ms", "100",
                                     "--bot-act-ms", "10"},
                                    m_dir.file("gamed-mahjong.log")));
        const uint16_t port = m_mahjong.port(0);
        ASSERT_NE(port, 0) << m_mahjong.log();
        startServers(",mahjong=127.0.0.1:" + std::to_string(port), {"--welcome", kWelcome});
    }

    // A form post or page request to lobbyd's web service; the response.
    std::string web(const std::string& method, const std::string& pathAndQuery, const std::string& body = {})
    {
        return testsupport::httpExchange(m_webPort, method + " " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                                        + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

    e2e::ServerProcess m_mahjong;
};

TEST_F(AtriumPeriphery, TheMatchRoomSeatsAPlayerWithTheRightAndClosingRunsTheLottery)
{
    // The right to play, taken on the match-entry page with a page token.
    std::string token = web("POST", "/login/token", "username=demo&password=demo-pass1");
    token = token.substr(token.find("\r\n\r\n") + 4);
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    ASSERT_EQ(token.size(), 48u) << token;
    const std::string page = web("GET", "/ZURuvuRudore/csMatch/csMatchLogin.zr?seq=1&domain=1&token=" + token);
    const size_t at = page.find("name=\"session\" value=\"");
    ASSERT_NE(at, std::string::npos) << page;
    const std::string taken = web("POST", "/ZURuvuRudore/csMatch/csMatchLogin.zr", "take=1&session=" + page.substr(at + 22, 48));
    ASSERT_NE(taken.find("已获得第一关参赛权"), std::string::npos) << taken;

    const std::string sysShot = m_dir.file("sysmsg.ppm"), matchShot = m_dir.file("match.ppm"),
                      lotteryShot = m_dir.file("lottery.ppm");
    const int code = runAtrium("wait-view 1;name demo;password demo-pass1;click login;wait-view 3;wait-sysmsg 维护;"
                               "sleep 500;shot-sysmsg " + sysShot + ";map MJ;room 305;wait-view 6;wait-match-stage 1;"
                               "sleep 1500;shot " + matchShot + ";match-enter;wait-match-seat;wait-pipe CmJoinGameCmdOp;"
                               "close;wait-lottery;sleep 500;shot-lottery " + lotteryShot + ";lottery cancel;wait-view 6;"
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

    // The lottery: its gold title bar and three reels for the machine from the packages.
    Picture lottery;
    ASSERT_TRUE(readPpm(lotteryShot, lottery));
    EXPECT_EQ(lottery.width, 758u);
    EXPECT_GT(lottery.count(0, 0, 752, 60, gold), 30000u) << "title bar";
    EXPECT_GT(lottery.count(0, 140, 752, 300, [](uint32_t c) { return c == 0xFFF8E0; }), 3 * 12000u) << "three reels";
}

}
