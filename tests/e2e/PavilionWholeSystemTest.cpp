// The real pavilion program against the real gamed: started by the lobby's
// side of the pipe pair, it joins with its seat ticket, presses start when
// asked and lets the server play (take-over), and reports to the lobby: the
// four-seat join forward and a notice at each hand's start. Two hands begun
// means the first was played to its end. The table it drew once the deal lay
// on it (tiles, wall, control bar) and the result popup of the first hand are
// checked by their pixels. Then the lobby asks it to quit.
#include "GamedRun.h"
#include "LinkCutter.h"
#include "LobbyPipeHarness.h"
#include "SceneAssets.h"
#include "TablePicture.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzThread.h"
#include "pavilion/commands/MahjongCommands.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"
#include "servers/common/SeatTicket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace {

// The 3D table draws in software under the sanitizers; on a loaded machine a
// hand and its pictures take long. Only what never comes should fail.
constexpr std::chrono::seconds kLoadedWait{180};

class PavilionWholeSystem : public e2e::GamedRun {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        registerCommonCommands();
        registerMahjongCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        ::setenv("PAVILION_AUTOPLAY", "takeover", 1);
        ::setenv("ATRIUM_SHOT_DIR", m_folder.c_str(), 1);
        // The program reads the packages of its working folder.
        std::string error;
        ASSERT_TRUE(assetgen::writeBasePackage(m_folder, &error)) << error;
        ASSERT_EQ(::chdir(m_folder.c_str()), 0);
    }

    void TearDown() override
    {
        ::unsetenv("ATRIUM_SHOT_DIR");
        if (::chdir("/") != 0)
            std::fprintf(stderr, "cannot leave %s\n", m_folder.c_str());
        GamedRun::TearDown();
    }

    // The three other players' panels, every seat taken: each one's picture
    // shows whole, and its name stands on the felt, not under a pane's white.
    static void expectRivalsUncovered(const e2e::Picture& picture, int viewWidth, int h)
    {
        struct Panel {
            const char* who;
            int x, y, avatarX, avatarY;
        };
        const int sideY = (h - 180) / 2 - 150;
        const Panel panels[] = {{"left", 5, sideY, 0, 62},
                                {"opposite", (viewWidth - 220) / 2, 3, 28, 0},
                                {"right", viewWidth - 15 - 87, sideY, 10, 62}};
        constexpr int kAvatarW = 77, kAvatarH = 91, kNameW = 77, kNameH = 22;
        for (const Panel& p : panels) {
            SCOPED_TRACE(p.who);
            const int ax = p.x + p.avatarX, ay = p.y + p.avatarY;
            // The picture's light green ground shows over most of its box.
            EXPECT_GT(picture.near(ax, ay, kAvatarW, kAvatarH, 0x50C873, 16), kAvatarW * kAvatarH * 2 / 5) << "the picture";
            const int nx = p.avatarY ? p.x : p.x + 120, ny = p.avatarY ? p.y : p.y + 25;
            EXPECT_LT(picture.near(nx, ny, kNameW, kNameH, 0xFFFFFF, 4), kNameW * kNameH / 3) << "pane over the name";
            EXPECT_GT(picture.near(nx, ny, kNameW, kNameH, 0xFFFFFF, 60), 10) << "the name's letters";
        }
    }
};


}

TEST_F(PavilionWholeSystem, PlaysHandsUnderTakeOverAndQuitsWhenTheLobbyAsks)
{
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "5", "--next-hand-ms", "100"}));
    pipeharness::LobbyPipeHarness lobby(*m_key);
    pipeharness::HarnessOptions options;
    options.clientPath = PAVILION_PATH;
    options.loginName = "tester";
    options.launchParameter = "param";
    options.userId = 5150;
    options.serverAddress = platform::net::loopbackAddress();
    options.serverPort = m_port;
    options.tableId = 21;
    options.seatIndex = 2;
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;

    int handsBegun = 0;
    bool seatForwarded = false;
    std::vector<uint32_t> codes;
    auto deadline = std::chrono::steady_clock::now() + kLoadedWait;
    while (handsBegun < 2 && std::chrono::steady_clock::now() < deadline) {
        pipeharness::ClientCommand entry;
        auto r = lobby.next(entry, 500);
        ASSERT_NE(r, pipeharness::NextResult::Closed) << "pavilion ended early";
        if (r != pipeharness::NextResult::Command || !entry.command)
            continue;
        if (auto* seat = dynamic_cast<CmJoinGameCmdOp*>(entry.command.get())) {
            // The lobby's form: only the first seat copied, the others 0.
            EXPECT_EQ(seat->m_userId, 5150u);
            EXPECT_EQ(seat->m_seats[1] + seat->m_seats[2] + seat->m_seats[3], 0u);
            EXPECT_EQ(seat->m_chairId, 210002u);
            seatForwarded = true;
        }
        if (auto* notice = dynamic_cast<CmThrownMsg*>(entry.command.get())) {
            codes.push_back(notice->m_msgId);
            handsBegun += notice->m_msgId == 3028;
        }
    }
    EXPECT_TRUE(seatForwarded);
    ASSERT_EQ(handsBegun, 2) << "two hands were not begun in time";

    // The table once dealt: the own hand's ivory faces in a row across the
    // bottom, the wall's green backs around the middle, the felt between.
    // A picture the program writes, waited for while the lobby's side is read.
    auto waitForPicture = [&](const std::string& name, e2e::Picture& out) {
        const auto deadline = std::chrono::steady_clock::now() + kLoadedWait;
        while (!out.load(m_folder + "/tester-" + name + ".ppm") && std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            if (lobby.next(entry, 200) == pipeharness::NextResult::Closed)
                return;
        }
    };
    e2e::Picture table;
    waitForPicture("table", table);
    ASSERT_TRUE(lobby.isAlive()) << "pavilion ended early";
    ASSERT_GT(table.width, 0u) << "no picture of the dealt table";
    ASSERT_EQ(table.width, 1028u);
    const int viewWidth = 1028 - 51, h = int(table.height);
    const uint32_t ivory = 0xF6F1E1, backGreen = 0x2E8B57, felt = 0x304F6F;
    EXPECT_GT(table.near(0, h * 2 / 3, viewWidth, h / 3, ivory, 40), 20000) << "own hand";
    EXPECT_GT(table.near(0, h / 5, viewWidth, h / 2, backGreen, 40) + table.near(0, h / 5, viewWidth, h / 2, 0x2F5FA8, 40),
              3000) << "wall";
    // Felt below the own hand, above the control bar's strip and left of its buttons.
    EXPECT_GT(table.near(viewWidth / 4, h - 100, viewWidth / 3, 40, felt, 8), 1000) << "felt";
    // The control bar along the bottom: its dark strip, and the button plate at its right end.
    EXPECT_GT(table.near(0, h - 30, viewWidth / 2, 25, 0x283039, 24), 8000) << "control bar";
    EXPECT_GT(table.marked(viewWidth - 213, h - 64, 213, 64), 4000) << "control bar buttons";

    // The first hand's end: the result popup with its header row of the players.
    e2e::Picture result;
    const auto resultDeadline = std::chrono::steady_clock::now() + kLoadedWait;
    while (!result.load(m_folder + "/tester-result.ppm") && std::chrono::steady_clock::now() < resultDeadline) {
        pipeharness::ClientCommand entry;
        ASSERT_NE(lobby.next(entry, 200), pipeharness::NextResult::Closed) << "pavilion ended early";
    }
    ASSERT_GT(result.width, 0u) << "no picture of the result popup";
    EXPECT_GT(result.near(0, 0, int(result.width), int(result.height), 0xF3EBD6, 10), 20000) << "result table";
    EXPECT_GT(result.near(0, 0, int(result.width), int(result.height), 0x2F5F8F, 10), 1500) << "header row";
    for (uint32_t code : codes)
        EXPECT_TRUE(code == 3028 || code == 2008) << code;

    // Above the table: the chat pane's white log at the top left corner and
    // the player list at the top right, with a row of dark text for each of
    // the four players.
    e2e::Picture side;
    waitForPicture("side", side);
    ASSERT_EQ(side.width, 1028u) << "no picture of the side views";
    if (std::getenv("E2E_KEEP"))
        std::system(("cp " + m_folder + "/tester-*.ppm /tmp/").c_str());
    const uint32_t white = 0xFFFFFF, ink = 0x000000;
    EXPECT_GT(side.near(6, 4, 230, 90, white, 4), 230 * 90 * 9 / 10) << "chat log";
    const int listLeft = viewWidth - 243 + 4, listTop = 2 + 20; // the list's place, its edge and its header
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(side.near(listLeft, listTop + 18 * row, 225, 18, white, 4), 225 * 18 / 2) << "row background";
        EXPECT_GT(side.near(listLeft, listTop + 18 * row, 225, 18, ink, 90), 40) << "row text";
    }
    EXPECT_LT(side.near(listLeft, listTop + 18 * 4 + 2, 225, 16, ink, 90), 10) << "no fifth row";
    expectRivalsUncovered(side, viewWidth, h);

    // The lobby asks the player to leave: during a hand the client confirms
    // (the test policy answers yes), tells the lobby and ends. Under take-over
    // the hand may be over before the request arrives; then the client only
    // leaves the table and stays, and the lobby's order to leave the server
    // closes it.
    auto quitWithin = [&](int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            auto r = lobby.next(entry, 500);
            if (r == pipeharness::NextResult::Closed)
                return false;
            if (r == pipeharness::NextResult::Command && entry.is(CmQuitGame::runtimeClass()))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(lobby.sendQuit());
    bool quitSent = quitWithin(20);
    if (!quitSent && lobby.isAlive()) {
        CmUserLeaveGameServer leave;
        ASSERT_TRUE(lobby.send(leave));
        quitSent = quitWithin(20);
    }
    EXPECT_TRUE(quitSent);
    EXPECT_EQ(lobby.wait(10000), 0);
}

// The link to the server breaks just as the player's first turn begins (he
// deals). The client asks whether to reconnect (the test policy answers
// yes), joins again, hears that the seat is still his, tells the lobby, asks
// for the running hand and, as it is his turn to discard, discards at once a
// tile of his own hand that is no wildcard; the server takes that discard.
TEST_F(PavilionWholeSystem, AReconnectInTheOwnTurnDiscardsAtOnce)
{
    // Server players think for eight seconds, so the server does not play for
    // the absent player before he is back.
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "8000", "--next-hand-ms", "100"}));
    ::setenv("PAVILION_AUTOPLAY", "start", 1);
    constexpr uint32_t kPlayer = 5150;
    struct Seen {
        std::mutex lock;
        bool snapshot = false;
        std::vector<uint8_t> hand;
        uint8_t wild1 = 255, wild2 = 255;
        uint32_t current = 0;
        uint8_t lastCard = 0;
        int sent = -1;   // the tile the client discarded after the reconnect
        int echoed = -1; // the server's echo of the player's discard
        bool echoFirst = false;
    } seen;
    e2e::LinkCutter cutter(platform::net::loopbackAddress(), m_port,
                           [&](int link, bool toClient, NzMessaging::CzCommand& c) {
                               std::lock_guard<std::mutex> guard(seen.lock);
                               // The first link breaks once play begins: the dealer's turn.
                               if (link == 0)
                                   return toClient && dynamic_cast<CmMJDoubleWeightEnd*>(&c) != nullptr;
                               if (auto* snap = dynamic_cast<CmRetrieveCurrMJSetInfoOp*>(&c)) {
                                   seen.snapshot = true;
                                   seen.hand.assign(snap->m_cards, snap->m_cards + 14);
                                   seen.wild1 = snap->m_dice.m_wildCard1;
                                   seen.wild2 = snap->m_dice.m_wildCard2;
                                   seen.current = snap->m_currentPlayerId;
                                   seen.lastCard = snap->m_lastCard;
                               }
                               if (auto* played = dynamic_cast<CmPlayOneCard*>(&c); played && !toClient && seen.sent < 0)
                                   seen.sent = played->m_card;
                               if (auto* echo = dynamic_cast<CmPlayOneCardOp*>(&c);
                                   echo && toClient && echo->m_userId == kPlayer && seen.echoed < 0) {
                                   seen.echoed = echo->m_card;
                                   seen.echoFirst = seen.sent < 0;
                               }
                               return false;
                           });
    ASSERT_TRUE(cutter.ok());
    pipeharness::LobbyPipeHarness lobby(*m_key);
    pipeharness::HarnessOptions options;
    options.clientPath = PAVILION_PATH;
    options.loginName = "tester";
    options.launchParameter = "param";
    options.userId = kPlayer;
    options.serverAddress = platform::net::loopbackAddress();
    options.serverPort = cutter.port();
    options.tableId = 22;
    options.seatIndex = 0; // the first hand's dealer
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;

    bool lobbyTold = false;
    auto echoed = [&] {
        std::lock_guard<std::mutex> guard(seen.lock);
        return seen.echoed >= 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(echoed() && lobbyTold) && std::chrono::steady_clock::now() < deadline) {
        pipeharness::ClientCommand entry;
        auto r = lobby.next(entry, 200);
        ASSERT_NE(r, pipeharness::NextResult::Closed) << "pavilion ended early";
        if (r == pipeharness::NextResult::Command && entry.command)
            if (auto* held = dynamic_cast<CmNeedReconnect*>(entry.command.get())) {
                EXPECT_EQ(held->value1, 220000u) << "the chair held";
                lobbyTold = true;
            }
    }
    EXPECT_EQ(cutter.links(), 2) << "the client came back once";
    EXPECT_TRUE(lobbyTold) << "the lobby heard of the seat still held";
    std::lock_guard<std::mutex> guard(seen.lock);
    ASSERT_TRUE(seen.snapshot) << "no snapshot of the running hand";
    EXPECT_EQ(seen.current, kPlayer);
    EXPECT_EQ(seen.lastCard, 255);
    ASSERT_GE(seen.sent, 0) << "the client discarded nothing after the reconnect";
    EXPECT_NE(std::find(seen.hand.begin(), seen.hand.end(), uint8_t(seen.sent)), seen.hand.end()) << seen.sent;
    EXPECT_NE(seen.sent, seen.wild1);
    EXPECT_NE(seen.sent, seen.wild2);
    EXPECT_EQ(seen.echoed, seen.sent) << "the server took another tile";
    EXPECT_FALSE(seen.echoFirst) << "the server played for the absent player";
}
