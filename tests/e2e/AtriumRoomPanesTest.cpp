// Two players in one room, each in a real lobby under Xvfb, on the real
// servers (lobbyd with its web service, chatd with the shared ticket key,
// gamed linked to lobbyd). Each sees the other in the room's player list as
// online, they talk in the room chat (entered with the room's chat ticket),
// add each other as friends, and when one sits down at a table where a hand
// starts the other sees him playing. The control bar counts the short
// messages waiting on the community service. At the close each friend list
// is kept on the player's computer and uploaded with a page token. A
// screenshot of the room shows the player list, the chat pane and the bar.
// The player list and the chat are windows of their own, each transient for
// its lobby's main window, and under openbox stacked above it.
#include "AtriumPicture.h"
#include "HttpExchange.h"
#include "RunFolderUpdater.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include "servers/lobbyd/AccountStore.h"

#include <gtest/gtest.h>

#include "XTopLevels.h" // after gtest: Xlib's macros

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace {

using atriume2e::Picture;
using atriume2e::readAll;
using atriume2e::readPpm;

using xstacking::underWindowManager;

using XWindows = xtest::XTopLevels;

class AtriumRoomPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        pid_t gen = platform::os::spawn(ASSETGEN_PATH, {ASSETGEN_PATH, m_dir.path().string()}, {});
        ASSERT_GT(gen, 0);
        ASSERT_EQ(platform::os::waitExit(gen, 300000), 0);
        const std::string key = m_dir.file("ticket.key");
        const std::string locations = m_dir.file("LocationCfg/locations.xml");
        ASSERT_TRUE(m_lobbyd.start(LOBBYD_PATH,
                                   {"--port", "0", "--web-port", "0", "--database", m_dir.file("lobbyd.db"),
                                    "--locations", locations, "--ticket-key", key, "--demo-name", "demo"},
                                   m_dir.file("lobbyd.log"), {"LOBBYD_DEMO_PASSWORD=demo-pass1"}));
        const uint16_t lobbyPort = m_lobbyd.port(0), webPort = m_lobbyd.port(1);
        ASSERT_NE(webPort, 0) << m_lobbyd.log();
        // The landlord server links to lobbyd, which learns from it where the
        // tables are and when a hand runs.
        ASSERT_TRUE(m_gamed.start(GAMED_PATH,
                                  {"--game", "lord", "--port", "0", "--ticket-key", key, "--locations", locations,
                                   "--lobby", "127.0.0.1:" + std::to_string(lobbyPort), "--bot-wait-ms", "100",
                                   "--bot-act-ms", "200", "--next-hand-ms", "100", "--turn-seconds", "60"},
                                  m_dir.file("gamed.log")));
        ASSERT_NE(m_gamed.port(0), 0) << m_gamed.log();
        ASSERT_TRUE(m_chatd.start(CHATD_PATH, {"--port", "0", "--ticket-key", key, "--locations", locations},
                                  m_dir.file("chatd.log")));
        const uint16_t chatPort = m_chatd.port(0);
        ASSERT_NE(chatPort, 0) << m_chatd.log();

        // The second player registers on the web page, as a player does.
        const std::string body = "username=mate&password=mate-pass1&password2=mate-pass1&";
        const std::string answer = testsupport::httpExchange(
            webPort, "POST /GameDBService/free_reg/free.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: "
                         + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        // A short message waits for demo.
        std::string error;
        auto store = lobbyd::AccountStore::open(m_dir.file("lobbyd.db"), error);
        ASSERT_TRUE(store) << error;
        m_demoId = store->findByName("demo")->id;
        m_mateId = store->findByName("mate")->id;
        ASSERT_TRUE(store->addMessage(m_mateId, m_demoId, "hello"));

        e2e::installUpdater(m_dir.path(), webPort);
        std::string config = readAll(m_dir.file("AtriumConfig.xml"));
        config = std::regex_replace(config, std::regex("(<server><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(lobbyPort) + "</Port>");
        config = std::regex_replace(config, std::regex("(<web><ip>[^<]*</ip>)<Port>[0-9]*</Port>"),
                                    "$1<Port>" + std::to_string(webPort) + "</Port>");
        config = std::regex_replace(config, std::regex("</chatSrv>"), "<Port>" + std::to_string(chatPort) + "</Port></chatSrv>");
        m_dir.write("AtriumConfig.xml", config);
    }

    // Starts atrium for one player: his own settings folder and log.
    pid_t startAtrium(const std::string& who, const std::string& script)
    {
        const std::string config = m_dir.file(who + "-config");
        std::filesystem::create_directories(config);
        ::setenv("ATRIUM_TEST_SCRIPT", script.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        const pid_t pid = platform::os::spawn("/bin/sh",
                                              {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" >\"$2\" 2>&1", ATRIUM_PATH,
                                               m_dir.path().string(), m_dir.file(who + ".log")},
                                              {});
        ::unsetenv("ATRIUM_TEST_SCRIPT");
        return pid;
    }
    static int finish(pid_t pid)
    {
        if (pid <= 0)
            return -2;
        const int code = platform::os::waitExit(pid, 300000);
        if (code == -1)
            platform::os::terminate(pid), platform::os::waitExit(pid, 5000);
        return code;
    }

    testsupport::TempFolder m_dir{"atrium-panes"};
    e2e::ServerProcess m_lobbyd, m_gamed, m_chatd;
    uint32_t m_demoId = 0, m_mateId = 0;
};

TEST_F(AtriumRoomPanes, TwoPlayersSeeEachOtherTalkAndBecomeFriends)
{
    const std::string shot = m_dir.file("room.ppm");
    const std::string enter = ";click login;wait-view 3;room 1001;wait-view 5;list-refresh 1000;";
    const pid_t demo = startAtrium(
        "demo", "wait-view 1;name demo;password demo-pass1" + enter
                    + "wait-short-messages 1;wait-player mate=在线;chat 你好，我是demo;wait-chat 我是mate;"
                      "friend mate;wait-friend mate;sit 4;wait-game;wait-pipe CmJoinGameCmdOp;wait-file " + shot + ";quit");
    const pid_t mate = startAtrium(
        "mate", "wait-view 1;name mate;password mate-pass1" + enter
                    + "wait-player demo=在线;wait-chat 我是demo;chat 你好，我是mate;friend demo;wait-friend demo;"
                      "wait-player demo=等待|对战;shot " + shot + ";quit");
    // While they play: each player's list and chat windows are transient for
    // a main window that is not a pane; under a window manager, once shown,
    // they are stacked above it.
    XWindows x;
    ASSERT_TRUE(x.ok());
    const bool managed = underWindowManager();
    std::set<::Window> lists, chats, listsAbove, chatsAbove;
    std::set<std::string> seen;
    auto isPane = [](const std::string& name) { return name == "玩家列表" || name == "游戏聊天"; };
    auto done = [&] {
        return lists.size() >= 2 && chats.size() >= 2 && (!managed || (listsAbove.size() >= 2 && chatsAbove.size() >= 2));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        const std::vector<::Window> order = x.stacking();
        for (size_t i = 0; i < order.size(); ++i) {
            const std::string name = x.title(order[i]);
            if (!isPane(name))
                continue;
            // Transient for one of the programs' windows (not the root, not a pane).
            const ::Window owner = x.transientFor(order[i]);
            const auto at = std::find(order.begin(), order.end(), owner);
            if (owner == 0 || at == order.end() || isPane(x.title(owner))) {
                seen.insert(name + " transient for " + std::to_string(owner) + "; ");
                continue;
            }
            (name == "玩家列表" ? lists : chats).insert(order[i]);
            if (!x.viewable(order[i]))
                continue;
            if (size_t(at - order.begin()) < i && x.viewable(owner))
                (name == "玩家列表" ? listsAbove : chatsAbove).insert(order[i]);
            else
                seen.insert(name + " below its owner; ");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string wrong = std::accumulate(seen.begin(), seen.end(), std::string());
    EXPECT_EQ(lists.size(), 2u) << wrong;
    EXPECT_EQ(chats.size(), 2u) << wrong;
    if (managed) {
        EXPECT_EQ(listsAbove.size(), 2u) << wrong;
        EXPECT_EQ(chatsAbove.size(), 2u) << wrong;
    }

    const int demoCode = finish(demo), mateCode = finish(mate);
    const std::string demoLog = readAll(m_dir.file("demo.log")), mateLog = readAll(m_dir.file("mate.log"));
    ASSERT_EQ(demoCode, 0) << demoLog << "\n---\n" << mateLog;
    ASSERT_EQ(mateCode, 0) << mateLog << "\n---\n" << demoLog;

    // The chat went through chatd, each entering the room with its ticket.
    const std::string chat = m_chatd.log();
    EXPECT_EQ(chat.find("without a valid ticket"), std::string::npos) << chat;

    // Each friend list is on its owner's computer and on the community service.
    EXPECT_NE(readAll(m_dir.file("demo-config/atrium/settings.xml")).find("Buddy\\demo\" name=\"user0\" data=\""
                                                                           + std::to_string(m_mateId) + "\""),
              std::string::npos);
    EXPECT_NE(readAll(m_dir.file("mate-config/atrium/settings.xml")).find("Buddy\\mate\" name=\"user0\" data=\""
                                                                           + std::to_string(m_demoId) + "\""),
              std::string::npos);
    std::string error;
    auto store = lobbyd::AccountStore::open(m_dir.file("lobbyd.db"), error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->friendList(m_demoId).value_or(""), "mate,") << demoLog << "\n---\n" << m_lobbyd.log();
    EXPECT_EQ(store->friendList(m_mateId).value_or(""), "demo,") << mateLog;
    // No password went into an address or a log.
    for (const std::string& log : {m_lobbyd.log(), demoLog, mateLog})
        EXPECT_EQ(log.find("password=mate-pass1"), std::string::npos);

    // mate's room, beside the side bar's 51 pixels: the player list along the
    // top edge 298 pixels from the room's right edge (below the window
    // manager's caption, when there is one) with its rows (white and light
    // grey), his own row in blue and his friend demo in purple; the chat
    // pane along the top edge at the left with its white line log; the control
    // bar's strip along the bottom with the banner over its billboard; the
    // side bar along the right edge.
    Picture room;
    ASSERT_TRUE(readPpm(shot, room));
    ASSERT_EQ(room.width, 1020u);
    ASSERT_EQ(room.height, 710u);
    auto r = [](uint32_t c) { return int((c >> 16) & 0xFF); };
    auto g = [](uint32_t c) { return int((c >> 8) & 0xFF); };
    auto b = [](uint32_t c) { return int(c & 0xFF); };
    EXPECT_GT(room.count(671, 30, 969, 120, [](uint32_t c) { return c == 0xFFFFFF || c == 0xE6E6E6; }), 4000u)
        << "the list's rows";
    EXPECT_GT(room.count(671, 30, 969, 120, [&](uint32_t c) { return b(c) > 150 && r(c) < 90 && g(c) < 90; }), 10u)
        << "the own row in blue";
    EXPECT_GT(room.count(671, 30, 969, 120, [&](uint32_t c) { return r(c) > 110 && b(c) > 70 && g(c) < 60; }), 10u)
        << "the friend's row in purple";
    EXPECT_GT(room.count(4, 2, 262, 220, [](uint32_t c) { return c == 0xFFFFFF; }), 20000u) << "the chat's line log";
    EXPECT_GT(room.count(4, 2, 262, 220, atriume2e::isDark), 30u) << "the chat's lines";
    // The strip's rows above the buttons, between the move buttons and the area.
    EXPECT_GT(room.count(340, 675, 535, 681, [](uint32_t c) { return c == 0x2B3A55; }), 900u) << "the control bar";
    EXPECT_GT(room.count(741, 652, 959, 701, [](uint32_t c) { return c == 0x323232 || c == 0xE8B830; }), 5000u)
        << "the banner";
    EXPECT_GT(room.count(969, 0, 1020, 710, [](uint32_t c) { return c == 0x24313F; }), 15000u) << "the side bar";
}

}
