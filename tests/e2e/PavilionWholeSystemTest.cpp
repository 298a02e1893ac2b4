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
#include "BasePackageCopy.h"
#include "TableArt.h"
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
#include "platform/settings/SettingsStore.h"
#include "foundation/core/Utf8.h"
#include "servers/common/SeatTicket.h"

#include <gtest/gtest.h>

#include "BoxCaption.h" // after gtest: Xlib's macros
#include "OwnDisplay.h"
#include "XPlayer.h"
#include "XTopLevels.h"

#include <chrono>
#include <functional>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <map>
#include <poll.h>
#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <ostream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Polls until done() holds or the deadline passes.
bool pollFor(const std::function<bool()>& done, int seconds = 30)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// What the program tells the lobby through its pipes, read until done()
// holds, the pipes close or the wait passes; each command goes to take().
struct LobbyReader {
    pipeharness::LobbyPipeHarness& lobby;
    std::function<void(const pipeharness::ClientCommand&)> take;
    bool closed = false;

    bool until(const std::function<bool()>& done, std::chrono::seconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!done() && !closed && std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            auto r = lobby.next(entry, 200);
            closed = r == pipeharness::NextResult::Closed;
            if (r == pipeharness::NextResult::Command && entry.command)
                take(entry);
        }
        return done();
    }
};

// The process that says it made a window (_NET_WM_PID); -1 when none says so.
int windowPid(Display* display, ::Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int pid = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success
        && data && items == 1)
        pid = int(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// The 3D table draws in software under the sanitizers; on a loaded machine a
// hand and its pictures take long. Only what never comes should fail.
constexpr std::chrono::seconds kLoadedWait{180};

// The control bar's chat button as the player sees it on the screen. It lies
// left of the plate at the bar's right end: 293 pixels left of the view's
// right edge (the view ends at the side panel, 51 pixels wide), 76 x 29, at
// the view's foot.
constexpr int kPanelWidth = 51, kChatButtonRight = 293, kChatButtonW = 76, kChatButtonH = 29;
e2e::XPlayer::Area chatButtonOf(const e2e::XPlayer::Area& frame)
{
    return {frame.window, frame.x + frame.width - kPanelWidth - kChatButtonRight, frame.y + frame.height - kChatButtonH,
            kChatButtonW, kChatButtonH};
}
// What the button shows: 隐藏聊天 or 聊天 in white letters, dimmed (the
// disabled look: the letters grey, 0x7D of white), or none of them.
enum class BarLook { Hide, Show, Dim, Nothing };
const char* lookName(BarLook l)
{
    return l == BarLook::Hide ? "隐藏聊天" : l == BarLook::Show ? "聊天" : l == BarLook::Dim ? "a dim button" : "no button";
}
bool whiteLetter(uint32_t c) { return ((c >> 16) & 0xFF) >= 0xE0 && ((c >> 8) & 0xFF) >= 0xE0 && (c & 0xFF) >= 0xE0; }
bool dimLetter(uint32_t c)
{
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 6 && r >= 0x6C && r <= 0x8E;
}
// The letters' white pixels of a generated button picture (the left half: its normal face).
size_t lettersOf(const std::string& label)
{
    const assetgen::ImageCanvas skin = assetgen::buttonSkin(75, 29, label, 0xFF3A6A9A);
    size_t n = 0;
    for (int32_t y = 0; y < skin.height(); ++y)
        for (int32_t x = 0; x < skin.width() / 2; ++x)
            n += (skin.at(x, y) >> 24) == 0xFF && whiteLetter(skin.at(x, y));
    return n;
}
// Told by the count of the letters' pixels against the same count in the
// generated pictures: "隐藏聊天" has twice the letters of "聊天".
BarLook barLook(e2e::XPlayer& player, const e2e::XPlayer::Area& frame)
{
    static const size_t hide = lettersOf("隐藏聊天"), show = lettersOf("聊天");
    const atriume2e::Picture p = player.picture(chatButtonOf(frame));
    const size_t white = p.count(0, 0, p.width, p.height, whiteLetter);
    if (white * 2 > hide + show)
        return BarLook::Hide;
    if (white * 3 > show)
        return BarLook::Show;
    return p.count(0, 0, p.width, p.height, dimLetter) * 3 > show ? BarLook::Dim : BarLook::Nothing;
}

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
        ASSERT_TRUE(testsupport::copyBasePackage(m_folder, &error)) << error;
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
    // A start script for the program that sends what it writes to standard
    // error to <folder>/<login>.log; empty when it cannot be written.
    std::string loggingStart() const
    {
        const std::string wrapper = m_folder + "/pavilion.sh";
        {
            std::ofstream w(wrapper);
            w << "#!/bin/sh\nexec \"" << PAVILION_PATH << "\" \"$@\" 2>>\"" << m_folder << "/$1.log\"\n";
        }
        return ::chmod(wrapper.c_str(), 0700) == 0 ? wrapper : std::string();
    }

    // The lobby's side of a pavilion for player 5150 ("tester") at a table and seat.
    pipeharness::HarnessOptions pavilionAt(uint32_t table, uint32_t seat, uint16_t port = 0) const
    {
        pipeharness::HarnessOptions options;
        options.clientPath = PAVILION_PATH;
        options.loginName = "tester";
        options.launchParameter = "param";
        options.userId = 5150;
        options.serverAddress = platform::net::loopbackAddress();
        options.serverPort = port ? port : m_port;
        options.tableId = table;
        options.seatIndex = seat;
        return options;
    }

    // A picture the program writes, waited for while the lobby's side is read.
    void waitForPicture(pipeharness::LobbyPipeHarness& lobby, const std::string& name, e2e::Picture& out,
                        std::chrono::seconds wait = kLoadedWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!out.load(m_folder + "/tester-" + name + ".ppm") && std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            if (lobby.next(entry, 200) == pipeharness::NextResult::Closed)
                return;
        }
    }

    struct Panel {
        const char* who;
        int x, y, avatarX, avatarY;
    };
    static constexpr int kAvatarW = 77, kAvatarH = 91, kNameW = 77, kNameH = 22;
    static constexpr uint32_t kAvatarGreen = 0x50C873;
    // The other players' panels: left, opposite, right.
    static std::array<Panel, 3> rivalPanels(int viewWidth, int h)
    {
        const int sideY = (h - 180) / 2 - 150;
        return {{{"left", 5, sideY, 0, 62},
                 {"opposite", (viewWidth - 220) / 2, 3, 28, 0},
                 {"right", viewWidth - 15 - 87, sideY, 10, 62}}};
    }

    static void expectRivalsUncovered(const e2e::Picture& picture, int viewWidth, int h)
    {
        for (const Panel& p : rivalPanels(viewWidth, h)) {
            SCOPED_TRACE(p.who);
            const int ax = p.x + p.avatarX, ay = p.y + p.avatarY;
            // The picture's light green ground shows over most of its box.
            EXPECT_GT(picture.near(ax, ay, kAvatarW, kAvatarH, kAvatarGreen, 16), kAvatarW * kAvatarH * 2 / 5) << "the picture";
            const int nx = p.avatarY ? p.x : p.x + 120, ny = p.avatarY ? p.y : p.y + 25;
            EXPECT_LT(picture.near(nx, ny, kNameW, kNameH, 0xFFFFFF, 4), kNameW * kNameH / 3) << "pane over the name";
            EXPECT_GT(picture.near(nx, ny, kNameW, kNameH, 0xFFFFFF, 60), 10) << "the name's letters";
        }
    }
};


}

TEST_F(PavilionWholeSystem, PlaysHandsUnderTakeOverAndQuitsWhenTheLobbyAsks)
{
    // The server's players act at a pace that leaves moments with no pung or
    // win effect over the panels, when the side views are pictured.
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "200", "--next-hand-ms", "100"}));
    pipeharness::LobbyPipeHarness lobby(*m_key);
    pipeharness::HarnessOptions options = pavilionAt(21, 2);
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
    e2e::Picture table;
    waitForPicture(lobby, "table", table);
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

    // The panes beside the table, windows of their own: the chat pane's
    // white log, and the player list with a row of dark text for each of
    // the four players.
    e2e::Picture side, chat, list;
    waitForPicture(lobby, "side", side);
    ASSERT_EQ(side.width, 1028u) << "no picture of the side views";
    // The panes' pictures are written right after the table's.
    waitForPicture(lobby, "side-1", chat, std::chrono::seconds(30));
    ASSERT_GT(chat.width, 0u) << "no picture of the chat pane";
    waitForPicture(lobby, "side-2", list, std::chrono::seconds(30));
    ASSERT_GT(list.width, 0u) << "no picture of the player list";
    if (std::getenv("E2E_KEEP"))
        std::system(("cp " + m_folder + "/tester-*.ppm /tmp/").c_str());
    const uint32_t white = 0xFFFFFF, ink = 0x000000;
    EXPECT_GT(chat.near(4, 4, 230, 90, white, 4), 230 * 90 * 9 / 10) << "chat log";
    const int listLeft = 4, listTop = 2 + 20; // the list's edge and its header
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(list.near(listLeft, listTop + 18 * row, 225, 18, white, 4), 225 * 18 / 2) << "row background";
        EXPECT_GT(list.near(listLeft, listTop + 18 * row, 225, 18, ink, 90), 40) << "row text";
    }
    EXPECT_LT(list.near(listLeft, listTop + 18 * 4 + 2, 225, 16, ink, 90), 10) << "no fifth row";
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
    EXPECT_TRUE(quitWithin(20)) << "the lobby heard no leave";
    // Off the table between hands, the program waits hidden for the next
    // seat; the lobby's order to leave the server ends it. (During a hand it
    // has ended already, and the order finds the pipe closed.)
    if (lobby.isAlive()) {
        CmUserLeaveGameServer leave;
        (void)lobby.send(leave);
    }
    EXPECT_EQ(lobby.wait(120000), 0);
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
    // Seat 0: the first hand's dealer.
    pipeharness::HarnessOptions options = pavilionAt(22, 0, cutter.port());
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;

    bool lobbyTold = false;
    auto echoed = [&] {
        std::lock_guard<std::mutex> guard(seen.lock);
        return seen.echoed >= 0;
    };
    // The dealer's doubling choice goes unanswered and runs out first (half a
    // minute of the server's time), then the link breaks.
    const auto deadline = std::chrono::steady_clock::now() + kLoadedWait;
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

// The game server dies mid-hand (SIGKILL) and comes back on its port without
// the table. The client asks whether to reconnect (the test policy answers
// yes), joins again and is seated afresh: the lost hand's tiles leave the
// table. The new table's first hand is again the player's to deal in the
// East round, and as a new table it offers him the sit (坐庄).
TEST_F(PavilionWholeSystem, AfterTheServerRestartsTheNewTableIsClearAndOffersTheDealersChoice)
{
    const std::vector<std::string> fast = {"--bot-wait-ms", "100", "--bot-act-ms", "5", "--turn-seconds", "3"};
    ASSERT_TRUE(startGamed("mahjong", fast));
    ::setenv("PAVILION_AUTOPLAY", "start", 1);
    // The pointer rests off the table: the screen's middle lies on 坐庄, which
    // would show its lit face to a pointer over it.
    e2e::XPlayer x;
    ASSERT_TRUE(x.ok());
    x.moveTo(0, 0);
    pipeharness::LobbyPipeHarness lobby(*m_key);
    // Seat 0: the first hand's dealer, at either table.
    pipeharness::HarnessOptions options = pavilionAt(23, 0);
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;

    e2e::Picture dealt;
    waitForPicture(lobby, "table", dealt);
    ASSERT_EQ(dealt.width, 1028u) << "no picture of the dealt table";
    const int viewWidth = 1028 - 51, h = int(dealt.height);
    // The own hand's band: below the wall, above the control bar.
    const uint32_t ivory = 0xF6F1E1;
    const int handTop = h * 3 / 4, handHeight = h / 4 - 90;
    const int handBefore = dealt.near(0, handTop, viewWidth, handHeight, ivory, 40);
    ASSERT_GT(handBefore, 20000) << "own hand";

    // The server goes mid-hand and is back on the same port; its players sit
    // down more slowly now, so the table waits a while with the player alone.
    const uint16_t port = m_port;
    ASSERT_TRUE(killGamed());
    std::vector<std::string> slower = fast;
    slower[1] = "2000";
    ASSERT_TRUE(startGamed("mahjong", slower, port));

    // Seated again: nothing of the lost hand lies on the table.
    e2e::Picture rejoined;
    waitForPicture(lobby, "rejoined", rejoined);
    ASSERT_TRUE(lobby.isAlive()) << "pavilion ended";
    ASSERT_EQ(rejoined.width, 1028u) << "no picture of the table seated again";
    EXPECT_LT(rejoined.near(0, handTop, viewWidth, handHeight, ivory, 40), handBefore / 10) << "the lost hand's tiles";
    // Nor its players, who are not at the new table yet.
    for (const Panel& p : rivalPanels(viewWidth, h)) {
        SCOPED_TRACE(p.who);
        EXPECT_LT(rejoined.near(p.x + p.avatarX, p.y + p.avatarY, kAvatarW, kAvatarH, kAvatarGreen, 16), 100);
    }

    // The new table's first hand: the dealer's choice, 坐庄 beside 过, under the middle.
    e2e::Picture doubling;
    waitForPicture(lobby, "doubling", doubling);
    ASSERT_EQ(doubling.width, 1028u) << "no picture of the doubling choice";
    const int dialogX = viewWidth / 2 - 242 / 2, dialogY = 2 * h / 3;
    const uint32_t sitButton = 0xB08A20;
    EXPECT_GT(doubling.near(dialogX + 3, dialogY + 4, 176, 56, sitButton, 24), 176 * 56 / 3) << "坐庄";
    if (std::getenv("E2E_KEEP"))
        std::system(("cp " + m_folder + "/tester-*.ppm /tmp/").c_str());
}

// The chat pane and the player list are tool windows of the table's frame:
// transient for it, of the utility type, with a sizing frame. They first show
// at the table view's top corners. The player list resized draws its header
// and rows across its whole new size. The player moves the chat and resizes
// the list through the window manager, then resizes the table: both stay as
// he left them.
TEST_F(PavilionWholeSystem, TheChatAndThePlayerListAreToolWindowsThatStayWhereThePlayerPutsThem)
{
    // The side views are pictured in a moment with no pung or win effect over
    // the panels: the server's players leave such moments at this pace.
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "200", "--next-hand-ms", "100"}));
    pipeharness::LobbyPipeHarness lobby(*m_key);
    pipeharness::HarnessOptions options = pavilionAt(24, 1);
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;
    // Both panes show, and the list has a row for every seated player.
    e2e::Picture side;
    waitForPicture(lobby, "side", side);
    ASSERT_EQ(side.width, 1028u) << "no picture of the side views";

    xtest::XTopLevels x;
    ASSERT_TRUE(x.ok());
    ::Window frame = 0, chat = 0, list = 0;
    ASSERT_TRUE(pollFor([&] {
        frame = x.byTitle("澄川麻将"), chat = x.byTitle("澄川麻将聊天"), list = x.byTitle("玩家列表");
        return frame && chat && list && x.viewable(chat) && x.viewable(list);
    })) << "the table's windows";
    struct Pane {
        const char* name;
        ::Window window;
        int left, width, height; // left: from the view's left edge
    };
    // The view's corner: the frame's client area's.
    xtest::XTopLevels::Geometry table;
    ::Window child;
    XTranslateCoordinates(x.display(), frame, DefaultRootWindow(x.display()), 0, 0, &table.x, &table.y, &child);
    table.w = x.geometry(frame).w;
    const int viewWidth = table.w - 51;
    const Pane panes[] = {{"chat", chat, 2, 240, 233}, {"player list", list, viewWidth - 243, 245, 490}};
    for (const Pane& p : panes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(x.transientFor(p.window), frame) << "owned by the table";
        EXPECT_TRUE(x.hasType(p.window, "_NET_WM_WINDOW_TYPE_UTILITY")) << "a tool window";
        EXPECT_TRUE(x.sizable(p.window)) << "a sizing frame";
        const xtest::XTopLevels::Geometry first{table.x + p.left, table.y, p.width, p.height};
        EXPECT_TRUE(pollFor([&] { return x.geometry(p.window) == first; }))
            << "at " << x.geometry(p.window) << ", not " << first;
    }
    // The list made shorter and wider (by the window manager, or by the X
    // server where none runs): the header at its top, the four rows' white
    // and text below it, and the list's white out to its new right edge.
    xtest::XTopLevels::Geometry resized = x.geometry(list);
    resized.w = 300, resized.h = 400;
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    if (xstacking::underWindowManager()) {
        // The player drags the list's bottom right corner (Alt and the right
        // button: the window manager's resize), in steps as a hand moves.
        int cx = 0, cy = 0;
        ::Window child;
        XTranslateCoordinates(x.display(), list, DefaultRootWindow(x.display()), 0, 0, &cx, &cy, &child);
        const xtest::XTopLevels::Geometry from = x.geometry(list);
        Display* d = player.display();
        const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L);
        player.moveTo(cx + from.w - 10, cy + from.h - 10);
        XTestFakeKeyEvent(d, alt, True, 0);
        XTestFakeButtonEvent(d, 3, True, 0);
        XSync(d, False);
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a hand's pace
            player.moveTo(cx + from.w - 10 + (resized.w - from.w) * i / steps,
                          cy + from.h - 10 + (resized.h - from.h) * i / steps);
        }
        XTestFakeButtonEvent(d, 3, False, 0);
        XTestFakeKeyEvent(d, alt, False, 0);
        XSync(d, False);
    } else {
        XResizeWindow(x.display(), list, resized.w, resized.h);
        XFlush(x.display());
    }
    xtest::XTopLevels::Geometry got;
    ASSERT_TRUE(pollFor([&] { return (got = x.geometry(list)).w == resized.w && got.h == resized.h; }))
        << "the list was not resized: " << got;
    resized = got;
    auto white = [](uint32_t c) { return c == 0xFFFFFF; };
    auto ink = [](uint32_t c) { return atriume2e::isDark(c); };
    std::string drawn;
    const bool whole = pollFor([&] {
        // The list's client area on the screen (inside the window manager's frame).
        e2e::XPlayer::Area at{list, 0, 0, x.geometry(list).w, x.geometry(list).h};
        ::Window child;
        XTranslateCoordinates(x.display(), list, DefaultRootWindow(x.display()), 0, 0, &at.x, &at.y, &child);
        const atriume2e::Picture p = player.picture(at);
        if (int(p.width) != resized.w || int(p.height) != resized.h)
            return drawn = "no picture", false;
        drawn.clear();
        constexpr uint32_t left = 4, top = 2 + 20, rowH = 18, textW = 225;
        for (uint32_t row = 0; row < 4; ++row) {
            const uint32_t y = top + rowH * row;
            if (p.count(left, y, left + textW, y + rowH, white) < textW * rowH / 2
                || p.count(left, y, left + textW, y + rowH, ink) < 40)
                drawn += "row " + std::to_string(row) + " not at its place; ";
        }
        // Right of the columns, from the header's foot to the bottom: the list's white.
        const uint32_t strip = p.count(textW + 10, top, p.width - 4, p.height - 4, white);
        if (strip < (p.width - 14 - textW) * (p.height - 4 - top) * 9 / 10)
            drawn += "right of the columns " + std::to_string(strip) + " white pixels";
        return drawn.empty();
    });
    EXPECT_TRUE(whole) << drawn;

    if (!xstacking::underWindowManager())
        return; // moving is the window manager's

    // The player drags the chat elsewhere.
    xtest::XTopLevels::Geometry moved = x.geometry(chat);
    moved.x += 150, moved.y += 120;
    XMoveWindow(x.display(), chat, moved.x, moved.y);
    XFlush(x.display());
    ASSERT_TRUE(pollFor([&] { return x.geometry(chat) == moved && x.geometry(list) == resized; }))
        << "the window manager moved the chat";

    // He resizes the table (larger: it is at its smallest); once it is laid
    // out at its new size the panes are where he left them.
    XResizeWindow(x.display(), frame, 1200, 800);
    XFlush(x.display());
    e2e::Picture after;
    waitForPicture(lobby, "resized", after);
    ASSERT_EQ(after.width, 1200u) << "no picture of the resized table";
    EXPECT_EQ(x.geometry(chat), moved);
    EXPECT_EQ(x.geometry(list), resized);
}

// In a match room (麻将比赛20区) the other players' names and wealth stay
// hidden, but each seated player shows his panel with a picture.
TEST_F(PavilionWholeSystem, InAMatchRoomEverySeatedRivalShowsHisPicture)
{
    // Server players think for a second, so that the first hand is still on
    // when the rivals' information reaches a loaded client (its result would
    // lie over the panels).
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "1000", "--turn-seconds", "30"}));
    pipeharness::LobbyPipeHarness lobby(*m_key);
    // A table of room 320, the twentieth match room.
    pipeharness::HarnessOptions options = pavilionAt(320, 3);
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;
    e2e::Picture table;
    waitForPicture(lobby, "table", table);
    ASSERT_EQ(table.width, 1028u) << "no picture of the dealt table";
    const int viewWidth = 1028 - 51, h = int(table.height);
    for (const Panel& p : rivalPanels(viewWidth, h)) {
        SCOPED_TRACE(p.who);
        EXPECT_GT(table.near(p.x + p.avatarX, p.y + p.avatarY, kAvatarW, kAvatarH, kAvatarGreen, 16),
                  kAvatarW * kAvatarH * 2 / 5)
            << "the picture";
    }
}

// However the player leaves, the lobby hears of it once: he confirms the
// question the lobby's quit or its order to leave the server raised during a
// hand, the session ends (SIGTERM) while that question is open or with no
// question, or, before any hand, the server gives up his seat as he never
// pressed start and the lobby's order to leave the server then closes the
// program. No "stays" notice follows the leave.
TEST_F(PavilionWholeSystem, LeavingTheTableTellsTheLobbyOnce)
{
    // Server players think for three seconds: the hand runs while the test leaves it.
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--next-hand-ms", "100"}));
    // Each program's output in a log of its own, named after its login.
    const std::string wrapper = loggingStart();
    ASSERT_FALSE(wrapper.empty());

    enum class Leave { Confirmed, OffTheServer, SigtermAtQuestion, Sigterm, Unseated };
    struct Case {
        const char* login;
        Leave how;
        uint32_t table, userId; // a player the server still seats elsewhere cannot join
    };
    const Case cases[] = {
        {"confirms", Leave::Confirmed, 25, 5151},
        {"off-the-server", Leave::OffTheServer, 26, 5152},
        {"sigterm-at-question", Leave::SigtermAtQuestion, 27, 5153},
        {"sigterm", Leave::Sigterm, 28, 5154},
        {"unseated", Leave::Unseated, 29, 5155},
    };
    constexpr uint32_t kLeftDuringHand = 2008, kStays = 2104;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        const std::string log = m_folder + "/" + c.login + ".log";
        // Nobody presses start, and the server waits a short while for it.
        if (c.how == Leave::Unseated) {
            ::unsetenv("PAVILION_AUTOPLAY");
            const uint16_t port = m_port;
            ASSERT_TRUE(killGamed());
            ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--verify-seconds", "2"}, port));
        }
        else
            ::setenv("PAVILION_AUTOPLAY", "start", 1);
        // Where the question stays open, it shows as a window and nobody answers it.
        if (c.how == Leave::SigtermAtQuestion)
            ::unsetenv("ATRIUM_MSGBOX");
        pipeharness::LobbyPipeHarness lobby(*m_key);
        pipeharness::HarnessOptions options = pavilionAt(c.table, 0);
        options.clientPath = wrapper;
        options.loginName = c.login;
        options.userId = c.userId;
        std::string error;
        const bool started = lobby.start(options, error);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        ASSERT_TRUE(started) << error;

        int quits = 0, leftDuringHand = 0, stays = 0;
        bool seated = false, closed = false;
        LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                               quits += entry.is(CmQuitGame::runtimeClass());
                               seated = seated || entry.is(CmJoinGameCmdOp::runtimeClass());
                               if (auto* notice = dynamic_cast<CmThrownMsg*>(entry.command.get())) {
                                   leftDuringHand += notice->m_msgId == kLeftDuringHand;
                                   stays += notice->m_msgId == kStays;
                               }
                           }};
        auto readUntil = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
            const bool held = reader.until(done, wait);
            closed = reader.closed;
            return held;
        };
        auto logHas = [&](const char* line) { return e2e::occurrences(e2e::readFile(log), line) >= 1; };
        if (c.how == Leave::Unseated)
            ASSERT_TRUE(readUntil([&] { return seated; }, kLoadedWait)) << "not seated\n" << e2e::readFile(log);
        else
            ASSERT_TRUE(readUntil([&] { return logHas("CmBeginGameProcess::run"); }, kLoadedWait))
                << "no hand began\n" << e2e::readFile(log);
        CmUserLeaveGameServer order;
        switch (c.how) {
        case Leave::Confirmed: // the test policy answers the question with 确认
            ASSERT_TRUE(lobby.sendQuit());
            break;
        case Leave::OffTheServer: // as above
            ASSERT_TRUE(lobby.send(order));
            break;
        case Leave::SigtermAtQuestion:
            ASSERT_TRUE(lobby.sendQuit());
            ASSERT_TRUE(readUntil([&] { return logHas("the quit question is open"); }, std::chrono::seconds(60)))
                << e2e::readFile(log);
            lobby.terminate();
            break;
        case Leave::Sigterm:
            lobby.terminate();
            break;
        case Leave::Unseated: // off the table first, then off the server
            ASSERT_TRUE(readUntil([&] { return quits >= 1; }, std::chrono::seconds(60))) << e2e::readFile(log);
            ASSERT_TRUE(lobby.send(order));
            break;
        }
        readUntil([] { return false; }, std::chrono::seconds(60));
        EXPECT_TRUE(closed) << "the program did not end";
        EXPECT_GE(lobby.wait(120000), 0) << "still running";
        EXPECT_EQ(quits, 1) << e2e::readFile(log);
        EXPECT_EQ(stays, 0);
        const bool duringHand = c.how == Leave::Confirmed || c.how == Leave::OffTheServer || c.how == Leave::SigtermAtQuestion;
        EXPECT_EQ(leftDuringHand, duringHand ? 1 : 0);
    }
}

// The player leaves with the window manager's close, before any hand (nobody
// presses start) and during a hand under take-over, or with 退出 during a
// hand: under take-over it does nothing, however often he clicks, until he
// presses 取消托管 on the notice. Each time the program ends and the lobby
// hears it leave once; during a hand the question is answered 确认 (the test
// policy). (退出 before a hand leaves the program waiting: below.)
TEST_F(PavilionWholeSystem, CloseAndQuitDuringAHandEndTheProgram)
{
    // The server waits long for start: before a hand the player stays seated until he leaves.
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--next-hand-ms", "100",
                                       "--verify-seconds", "600"}));
    const std::string wrapper = loggingStart();
    ASSERT_FALSE(wrapper.empty());
    ::setenv("ATRIUM_MSGBOX", "auto", 1); // the question during a hand is answered 确认
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());

    enum class Way { QuitButton, WindowManagerClose };
    struct Case {
        const char* login;
        Way way;
        bool underTakeOver;
        uint32_t table, userId;
    };
    const Case cases[] = {
        {"quit-under-take-over", Way::QuitButton, true, 32, 5162},
        {"close-before-hand", Way::WindowManagerClose, false, 33, 5163},
        {"close-under-take-over", Way::WindowManagerClose, true, 34, 5164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        const std::string log = m_folder + "/" + c.login + ".log";
        if (c.underTakeOver)
            ::setenv("PAVILION_AUTOPLAY", "takeover", 1);
        else
            ::unsetenv("PAVILION_AUTOPLAY");
        pipeharness::LobbyPipeHarness lobby(*m_key);
        pipeharness::HarnessOptions options = pavilionAt(c.table, 0);
        options.clientPath = wrapper;
        options.loginName = c.login;
        options.userId = c.userId;
        std::string error;
        ASSERT_TRUE(lobby.start(options, error)) << error;

        int quits = 0;
        bool closed = false;
        LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                               quits += entry.is(CmQuitGame::runtimeClass());
                           }};
        auto readUntil = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
            const bool held = reader.until(done, wait);
            closed = reader.closed;
            return held;
        };
        auto logHas = [&](const char* line) { return e2e::occurrences(e2e::readFile(log), line) >= 1; };
        // Before a hand: the table asks for start. Under take-over: the server plays for the player.
        const char* ready = c.underTakeOver ? "[CmRequestTakeOverOp]" : "CmWaitVerifyRequest";
        ASSERT_TRUE(readUntil([&] { return logHas(ready); }, kLoadedWait)) << "never " << ready << "\n" << e2e::readFile(log);
        e2e::XPlayer::Area table;
        ASSERT_TRUE(readUntil([&] { return player.find("澄川麻将", table); }, std::chrono::seconds(60)))
            << "the table never showed: " << player.titles();
        // The quit button: the right end of the control bar, under the table
        // view (the frame less its side panel); 取消托管 on the take-over
        // notice, amid the view.
        auto clickQuit = [&] {
            player.find("澄川麻将", table);
            player.click(table.x + table.width - 51 - 41, table.y + table.height - 32);
        };
        auto clickRelease = [&] {
            player.find("澄川麻将", table);
            player.click(table.x + (table.width - 51) / 2, table.y + table.height / 2 + 30);
        };
        if (c.way == Way::QuitButton && c.underTakeOver) {
            for (int tries = 0; tries < 3 && !closed; ++tries) {
                clickQuit();
                readUntil([] { return false; }, std::chrono::seconds(4));
            }
            ASSERT_FALSE(closed) << "退出 acted under take-over\n" << e2e::readFile(log);
            EXPECT_EQ(quits, 0);
            // Released (the server's answer comes back), 退出 acts.
            const auto released = [&] { return e2e::occurrences(e2e::readFile(log), "[CmReleaseTakeOverOp]"); };
            for (int tries = 0; tries < 10 && !closed; ++tries) {
                const int before = released();
                clickRelease();
                readUntil([&] { return released() > before; }, std::chrono::seconds(6));
                clickQuit();
                readUntil([] { return false; }, std::chrono::seconds(6));
            }
        }
        // Asked again while nothing happens: a click may come before the table
        // is ready for it, or before the window manager has put it in its place.
        for (int tries = 0; tries < 10 && !closed; ++tries) {
            if (c.way == Way::QuitButton) {
                clickQuit();
            } else {
                player.find("澄川麻将", table);
                player.close(table);
            }
            readUntil([] { return false; }, std::chrono::seconds(6));
        }
        readUntil([] { return false; }, std::chrono::seconds(10));
        EXPECT_TRUE(closed) << "the program did not end\n" << e2e::readFile(log);
        EXPECT_GE(lobby.wait(30000), 0) << "still running";
        EXPECT_EQ(quits, 1) << e2e::readFile(log);
    }
}

namespace {

// How a seat of the table-state rounds below ends, or what happens to the
// table before the lobby's next seat.
enum class SeatEnd {
    QuitButton,  // 退出 before a hand
    RoomLeave,   // the room's 离开: the lobby's quit alone, which the game server answers with its quit answer only
    LeaveNotice, // the lobby's quit, then its notice that the player left the table
    ClockEnd,    // nobody presses start: the game server unseats him at the start clock's end
    ShownBehind, // the lobby comes over the table; the next seat while it lies there
    Minimised,   // the player minimises the table from the window manager; then the next seat
    PaneClosed,  // both panes closed from the window manager: the list stays, the bar's 聊天 brings the chat back
    PanesDestroyed, // both panes' windows destroyed by another program: the list is back at once, the chat at the next seat
};

const char* seatEndName(SeatEnd end)
{
    switch (end) {
    case SeatEnd::QuitButton: return "退出";
    case SeatEnd::RoomLeave: return "the room's 离开";
    case SeatEnd::LeaveNotice: return "the lobby's leave notice";
    case SeatEnd::ClockEnd: return "the start clock's end";
    case SeatEnd::ShownBehind: return "shown behind the lobby";
    case SeatEnd::Minimised: return "minimised by the player";
    case SeatEnd::PaneClosed: return "panes closed from the window manager";
    case SeatEnd::PanesDestroyed: return "panes' windows destroyed by another program";
    }
    return "?";
}

class PavilionSeats : public PavilionWholeSystem {
protected:
    // One program seated again and again, each seat ended (or followed) as
    // rounds say, then seated at the next table. After every seat the table
    // is in front of the lobby, its chat and player list over it; after
    // every leave nothing of it is on the screen, the lobby hears once that
    // he left, and the program waits. Checked by what X reports and by the
    // screen's pixels. A plain window of one colour, filling the screen and
    // given the keyboard, stands for the lobby.
    void seatRounds(const std::vector<SeatEnd>& rounds, int verifySeconds, uint32_t firstTable, uint32_t user)
    {
        // Before a hand the player stays seated until he leaves or the start clock ends.
        ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--verify-seconds",
                                           std::to_string(verifySeconds)}));
        ::unsetenv("PAVILION_AUTOPLAY"); // nobody presses start
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        const std::string wrapper = loggingStart();
        ASSERT_FALSE(wrapper.empty());
        const std::string log = m_folder + "/reused.log";
        e2e::XPlayer player;
        ASSERT_TRUE(player.ok());
        const bool managed = xstacking::underWindowManager();
        constexpr unsigned long kLobby = 0xB03060;
        auto lobbyInFront = [&] {
            player.turnAway(1280, 1024, kLobby);
            return e2e::XPlayer::waitFor([&] { return player.awayHasFocus(); }, 10000);
        };
        ASSERT_TRUE(lobbyInFront());

        uint32_t table = firstTable;
        pipeharness::LobbyPipeHarness lobby(*m_key);
        pipeharness::HarnessOptions options = pavilionAt(table, 0);
        options.clientPath = wrapper;
        options.loginName = "reused";
        options.userId = user;
        std::string error;
        ASSERT_TRUE(lobby.start(options, error)) << error;
        const int pid = lobby.processId();

        int quits = 0;
        bool closed = false;
        LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                               quits += entry.is(CmQuitGame::runtimeClass());
                           }};
        auto readUntil = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
            const bool held = reader.until(done, wait);
            closed = reader.closed;
            return held;
        };
        auto sent = [&](const char* request) {
            return e2e::occurrences(e2e::readFile(log), std::string("->end   CuMJRequest::") + request + "()");
        };
        auto atoms = [&](::Window w, const char* property) {
            std::vector<std::string> names;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(player.display(), w, XInternAtom(player.display(), property, False), 0, 64, False,
                                   XA_ATOM, &type, &format, &items, &after, &data) == Success && data && format == 32)
                for (unsigned long i = 0; i < items; ++i)
                    if (char* name = XGetAtomName(player.display(), reinterpret_cast<Atom*>(data)[i])) {
                        names.emplace_back(name);
                        XFree(name);
                    }
            if (data)
                XFree(data);
            return names;
        };
        auto has = [](const std::vector<std::string>& names, const char* name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        // Any window of the program the player could see (or click).
        auto anythingShown = [&] {
            e2e::XPlayer::Area any;
            return player.find([](const std::string&) { return true; }, any, [&](const e2e::XPlayer::Area& a) {
                return windowPid(player.display(), a.window) == pid;
            });
        };
        auto share = [](const e2e::XPlayer::Area& a, const std::function<bool(uint32_t)>& test, e2e::XPlayer& p) {
            const atriume2e::Picture picture = p.picture(a);
            return double(picture.count(0, 0, picture.width, picture.height, test)) / double(a.width * a.height);
        };
        auto isLobby = [](uint32_t c) { return c == kLobby; };
        auto isWhite = [](uint32_t c) { return c == 0xFFFFFF; };
        // The table on the screen as the player sees it: the frame over the
        // lobby, the chat's white log and the list's white rows over the
        // table, and the window manager marking none of them as waiting for
        // attention behind another program.
        // The bar's chat button says 隐藏聊天 while the chat is up; a dimmed
        // (dead) button is never seen, also while the table comes up.
        std::string seen;
        bool dimSeen = false;
        auto tableShown = [&] {
            e2e::XPlayer::Area frame, chat, list;
            if (player.find("澄川麻将", frame))
                dimSeen = barLook(player, frame) == BarLook::Dim || dimSeen;
            if (!frame.window || !player.find("澄川麻将聊天", chat) || !player.find("玩家列表", list))
                return seen = "windows: " + player.titles(), false;
            const double lobbyOverTable = share(frame, isLobby, player);
            const double chatWhite = share(chat, isWhite, player), listWhite = share(list, isWhite, player);
            const bool attention = has(atoms(frame.window, "_NET_WM_STATE"), "_NET_WM_STATE_DEMANDS_ATTENTION");
            const BarLook bar = barLook(player, frame);
            seen = "lobby over the table " + std::to_string(lobbyOverTable) + ", chat white " + std::to_string(chatWhite)
                   + ", list white " + std::to_string(listWhite) + (attention ? ", demands attention" : "")
                   + ", the bar shows " + lookName(bar);
            return lobbyOverTable < 0.01 && chatWhite > 0.5 && listWhite > 0.3 && !attention && bar == BarLook::Hide;
        };
        auto shownTitled = [&](const char* title) {
            e2e::XPlayer::Area a;
            return player.find(title, a);
        };
        // Nothing of the program: the lobby fills the screen where the table stood.
        auto tableGone = [&](const e2e::XPlayer::Area& where) {
            return !anythingShown() && share(where, isLobby, player) > 0.99;
        };

        // The panes stay off the taskbar and the pager whenever they show, however often they were hidden.
        auto panesOffTaskbar = [&] {
            e2e::XPlayer::Area chat, list;
            if (!player.find("澄川麻将聊天", chat) || !player.find("玩家列表", list))
                return seen = "windows: " + player.titles(), false;
            seen.clear();
            for (const auto* pane : {&chat, &list}) {
                const std::vector<std::string> state = atoms(pane->window, "_NET_WM_STATE");
                for (const char* skip : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
                    if (!has(state, skip))
                        seen += std::string(pane == &chat ? "the chat" : "the list") + " lacks " + skip + "; ";
            }
            return seen.empty();
        };
        // The program's warnings of X requests about windows gone.
        auto goneWindowErrors = [&] { return e2e::occurrences(e2e::readFile(log), "a window already destroyed"); };

        for (size_t round = 0; round <= rounds.size(); ++round) {
            SCOPED_TRACE("seat " + std::to_string(round + 1));
            ASSERT_TRUE(readUntil([&] { return tableShown(); }, kLoadedWait)) << seen << "\n" << e2e::readFile(log);
            EXPECT_FALSE(std::exchange(dimSeen, false)) << "a dim chat button showed while the table came up";
            EXPECT_TRUE(readUntil(panesOffTaskbar, std::chrono::seconds(20))) << seen;
            if (round == rounds.size())
                break;
            const SeatEnd way = rounds[round];
            SCOPED_TRACE(seatEndName(way));
            e2e::XPlayer::Area frame;
            ASSERT_TRUE(player.find("澄川麻将", frame));
            const int quitsBefore = quits, leavesBefore = sent("leaveGameSever"), gameQuitsBefore = sent("QuitGame");
            bool leaves = true;
            std::chrono::seconds leaveWait{60};
            switch (way) {
            case SeatEnd::QuitButton:
                // Again while the table stays: a click may come before it takes clicks.
                for (int tries = 0; tries < 10 && player.find("澄川麻将", frame); ++tries) {
                    player.click(frame.x + frame.width - 51 - 41, frame.y + frame.height - 32);
                    readUntil([&] { return quits > quitsBefore; }, std::chrono::seconds(6));
                }
                break;
            case SeatEnd::RoomLeave: ASSERT_TRUE(lobby.sendQuit()); break;
            case SeatEnd::LeaveNotice: {
                ASSERT_TRUE(lobby.sendQuit());
                CmUserLeaveThisTable left;
                left.m_userId = user;
                left.m_chairId = table * 10000;
                left.m_leaveReason = 4;
                ASSERT_TRUE(lobby.send(left));
                break;
            }
            case SeatEnd::ClockEnd: leaveWait = std::chrono::seconds(verifySeconds) + std::chrono::seconds(60); break;
            case SeatEnd::ShownBehind:
                leaves = false;
                ASSERT_TRUE(lobbyInFront());
                ASSERT_TRUE(readUntil([&] { return share(frame, isLobby, player) > 0.99; }, std::chrono::seconds(30)))
                    << "the lobby never came over the table";
                break;
            case SeatEnd::Minimised:
                leaves = false;
                // Without a window manager nobody minimises: the seat finds the table shown.
                if (managed) {
                    XIconifyWindow(player.display(), frame.window, DefaultScreen(player.display()));
                    XFlush(player.display());
                    ASSERT_TRUE(readUntil([&] { return !shownTitled("澄川麻将"); }, std::chrono::seconds(30)))
                        << "not minimised: " << player.titles();
                    EXPECT_TRUE(readUntil([&] { return !shownTitled("澄川麻将聊天") && !shownTitled("玩家列表"); },
                                          std::chrono::seconds(30)))
                        << "a pane stayed without its table: " << player.titles();
                }
                ASSERT_TRUE(lobbyInFront());
                break;
            case SeatEnd::PaneClosed: {
                leaves = false;
                e2e::XPlayer::Area chat, list;
                ASSERT_TRUE(player.find("澄川麻将聊天", chat) && player.find("玩家列表", list)) << player.titles();
                // The window manager's close of each (the list's first: when the chat has gone, both were heard).
                player.close(list);
                player.close(chat);
                ASSERT_TRUE(readUntil([&] { return !shownTitled("澄川麻将聊天"); }, std::chrono::seconds(30)))
                    << "the chat stayed after its close";
                EXPECT_TRUE(shownTitled("玩家列表")) << "the list went with a close";
                // The bar's 聊天 (left of the plate at the bar's right end) brings the chat back.
                // Pressed again only when a press long ago changed nothing: a second press of
                // a button whose first one was heard would hide the chat again.
                const int viewWidth = frame.width - 51;
                for (int tries = 0; tries < 3 && !shownTitled("澄川麻将聊天"); ++tries) {
                    player.click(frame.x + viewWidth - 293 + 38, frame.y + frame.height - 15);
                    player.moveTo(frame.x + viewWidth / 2, frame.y + 150); // off the button: it shows its lit face under the pointer
                    readUntil([&] { return shownTitled("澄川麻将聊天"); }, std::chrono::seconds(40));
                }
                ASSERT_TRUE(readUntil([&] { return tableShown(); }, std::chrono::seconds(60)))
                    << "the chat did not come back with 聊天: " << seen << "; the bar heard "
                    << e2e::occurrences(e2e::readFile(log), "-> the chat shown") << " shows and "
                    << e2e::occurrences(e2e::readFile(log), "-> the chat hidden") << " hides";
                ASSERT_TRUE(lobbyInFront());
                break;
            }
            case SeatEnd::PanesDestroyed: {
                leaves = false;
                e2e::XPlayer::Area chat, list;
                ASSERT_TRUE(player.find("澄川麻将聊天", chat) && player.find("玩家列表", list)) << player.titles();
                const int errorsBefore = goneWindowErrors();
                // As `xdotool windowclose` does: another X client destroys the
                // windows, the list's three times in a row. It comes back each
                // time exactly where its window stood (what X reports of the
                // window itself, whatever frame a window manager draws).
                xtest::XTopLevels x;
                ASSERT_TRUE(x.ok());
                const xtest::XTopLevels::Geometry listAt = x.client(list.window);
                for (int round = 1; round <= 3; ++round) {
                    SCOPED_TRACE("the list destroyed " + std::to_string(round) + " times");
                    XDestroyWindow(player.display(), list.window);
                    XSync(player.display(), False);
                    e2e::XPlayer::Area again;
                    ASSERT_TRUE(readUntil([&] { return player.find("玩家列表", again) && again.window != list.window; },
                                          std::chrono::seconds(60)))
                        << "the list did not come back: " << player.titles() << "\n" << e2e::readFile(log);
                    EXPECT_TRUE(readUntil([&] { return x.client(again.window) == listAt; }, std::chrono::seconds(10)))
                        << "at " << x.client(again.window) << ", not " << listAt;
                    list = again;
                }
                XDestroyWindow(player.display(), chat.window);
                XSync(player.display(), False);
                ASSERT_TRUE(readUntil([&] { return !shownTitled("澄川麻将聊天"); }, std::chrono::seconds(30)))
                    << "the chat stayed after its window went";
                ASSERT_FALSE(closed) << "the program ended\n" << e2e::readFile(log);
                // The list's new window, owned by the table and off the taskbar; the chat stays away until the next seat.
                e2e::XPlayer::Area newList;
                ASSERT_TRUE(player.find("玩家列表", newList)) << player.titles();
                ::Window owner = 0;
                EXPECT_TRUE(XGetTransientForHint(player.display(), newList.window, &owner) && owner == frame.window)
                    << "the list's new window is not owned by the table";
                EXPECT_TRUE(readUntil([&] {
                    const std::vector<std::string> state = atoms(newList.window, "_NET_WM_STATE");
                    return has(state, "_NET_WM_STATE_SKIP_TASKBAR") && has(state, "_NET_WM_STATE_SKIP_PAGER");
                }, std::chrono::seconds(20))) << "the list's new window is on the taskbar or the pager";
                // Ten at most for each window destroyed: the list's three and the chat's.
                EXPECT_LE(goneWindowErrors() - errorsBefore, 10 * 4) << "a flood of errors about the gone windows";
                ASSERT_TRUE(lobbyInFront());
                break;
            }
            }
            if (leaves) {
                ASSERT_TRUE(readUntil([&] { return quits > quitsBefore && tableGone(frame); }, leaveWait))
                    << "still on the screen: " << player.titles() << "\n" << e2e::readFile(log);
                EXPECT_EQ(quits, quitsBefore + 1) << "the lobby hears he left, once";
                if (way != SeatEnd::ClockEnd)
                    EXPECT_GT(sent("QuitGame"), gameQuitsBefore) << "the seat given up";
                if (way == SeatEnd::QuitButton)
                    EXPECT_GT(sent("leaveGameSever"), leavesBefore) << "off the game server";
                ASSERT_FALSE(closed) << "the program ended\n" << e2e::readFile(log);
                // The lobby's window in front again, given the keyboard: still nothing of the program.
                ASSERT_TRUE(lobbyInFront());
                EXPECT_TRUE(readUntil([&] { return tableGone(frame); }, std::chrono::seconds(30))) << player.titles();
            } else {
                EXPECT_EQ(quits, quitsBefore) << "the lobby was told he left";
            }
            ASSERT_FALSE(closed) << "the program ended\n" << e2e::readFile(log);
            // The next seat, at another table.
            ASSERT_TRUE(lobby.sendJoin(++table, 0));
        }
        EXPECT_TRUE(lobby.isAlive());
    }
};

}

// The player's and the lobby's ways off a table before a hand, and what the
// table meets between seats (the lobby over it, a minimise, its panes
// closed), on one process: each next seat brings the same table back in
// front with its panes.
TEST_F(PavilionSeats, AHiddenTableComesBackRightForTheNextSeat)
{
    seatRounds({SeatEnd::QuitButton, SeatEnd::RoomLeave, SeatEnd::LeaveNotice, SeatEnd::ShownBehind,
                SeatEnd::Minimised, SeatEnd::PaneClosed, SeatEnd::RoomLeave, SeatEnd::QuitButton},
               600, 41, 5171);
}

// Another program destroys the windows of the chat and the player list
// (XDestroyWindow, as `xdotool windowclose`): only they end, with no flood of
// errors. The list, which no close takes away, is back at once, owned by the
// table and off the taskbar; the chat, gone as if closed, is back with the
// next seat; and the program seats on, twice.
TEST_F(PavilionSeats, APanesWindowDestroyedByAnotherProgramEndsNoMoreThanThatWindow)
{
    seatRounds({SeatEnd::PanesDestroyed, SeatEnd::RoomLeave, SeatEnd::PanesDestroyed}, 600, 91, 5173);
}

// Nobody presses start: at the clock's end the game server unseats the
// player, the table goes, and the next seat brings it back; twice.
TEST_F(PavilionSeats, TheStartClocksEndHidesTheTableUntilTheNextSeat)
{
    seatRounds({SeatEnd::ClockEnd, SeatEnd::ClockEnd}, 30, 71, 5172);
}

// The chat and the player list are never maximised, in either direction: a
// window manager's maximise (asked as a pager asks it, or the maximise
// button's left, middle or right click do) is undone, and they stand where
// and as large as before. Without a window manager, a maximise written into
// their state is taken out, their place and size unchanged.
TEST_F(PavilionWholeSystem, ThePanesAreNeverMaximisedInEitherDirection)
{
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--verify-seconds", "600"}));
    ::unsetenv("PAVILION_AUTOPLAY"); // nobody presses start: the table waits, shown
    pipeharness::LobbyPipeHarness lobby(*m_key);
    std::string error;
    ASSERT_TRUE(lobby.start(pavilionAt(52, 0), error)) << error;
    xtest::XTopLevels x;
    ASSERT_TRUE(x.ok());
    auto pump = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            if (lobby.next(entry, 200) == pipeharness::NextResult::Closed)
                return false;
        }
        return done();
    };
    ::Window chat = 0, list = 0;
    ASSERT_TRUE(pump([&] {
        chat = x.byTitle("澄川麻将聊天"), list = x.byTitle("玩家列表");
        return chat && list && x.viewable(chat) && x.viewable(list);
    }, kLoadedWait)) << "the panes never showed: " << e2e::XPlayer().titles();
    const bool managed = xstacking::underWindowManager();
    const struct {
        const char* name;
        const char* first;
        const char* second;
    } ways[] = {{"vertically", "_NET_WM_STATE_MAXIMIZED_VERT", nullptr},
                {"horizontally", "_NET_WM_STATE_MAXIMIZED_HORZ", nullptr},
                {"both ways", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}};
    for (const auto& [pane, paneWindow] : {std::pair{"chat", chat}, std::pair{"player list", list}}) {
        SCOPED_TRACE(pane);
        const ::Window window = paneWindow;
        xtest::XTopLevels::Geometry before;
        ASSERT_TRUE(pump([&] { return (before = x.geometry(window)).w > 0; }, std::chrono::seconds(10)));
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            if (managed) {
                x.askState(window, true, way.first, way.second);
                // Taken once the manager has taken the request asked after it.
                x.askState(window, true, "_NET_WM_STATE_ABOVE");
                ASSERT_TRUE(pump([&] { return x.hasState(window, "_NET_WM_STATE_ABOVE"); }, std::chrono::seconds(30)))
                    << "the window manager took no request";
            } else {
                x.writeState(window, way.first, way.second);
            }
            xtest::XTopLevels::Geometry now;
            EXPECT_TRUE(pump([&] {
                now = x.geometry(window);
                return now == before && !x.hasState(window, "_NET_WM_STATE_MAXIMIZED_VERT")
                    && !x.hasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
            }, std::chrono::seconds(30))) << "at " << now << ", not " << before
                                          << (x.hasState(window, way.first) ? ", maximised" : "");
            if (managed) {
                x.askState(window, false, "_NET_WM_STATE_ABOVE");
                ASSERT_TRUE(pump([&] { return !x.hasState(window, "_NET_WM_STATE_ABOVE"); }, std::chrono::seconds(30)));
            }
        }
    }
    ASSERT_TRUE(lobby.isAlive());
}

// Another program (or a window manager fitting the table to a small screen)
// asks for 628 x 444: the table stays shown at no less than its full size of
// 1028 x 744, its chat and player list with it.
TEST_F(PavilionWholeSystem, ASmallSizeAskedByAnotherProgramLeavesTheTableShownAtItsFullSize)
{
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--verify-seconds", "600"}));
    ::unsetenv("PAVILION_AUTOPLAY"); // nobody presses start: the table waits, shown
    pipeharness::LobbyPipeHarness lobby(*m_key);
    pipeharness::HarnessOptions options = pavilionAt(51, 0);
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;
    xtest::XTopLevels x;
    ASSERT_TRUE(x.ok());
    ::Window frame = 0;
    auto allShown = [&] {
        frame = x.byTitle("澄川麻将");
        const ::Window chat = x.byTitle("澄川麻将聊天"), list = x.byTitle("玩家列表");
        return frame && chat && list && x.viewable(frame) && x.viewable(chat) && x.viewable(list);
    };
    auto pump = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            if (lobby.next(entry, 200) == pipeharness::NextResult::Closed)
                return false;
        }
        return done();
    };
    ASSERT_TRUE(pump(allShown, kLoadedWait)) << "the table's windows never showed: " << e2e::XPlayer().titles();
    const xtest::XTopLevels::Geometry before = x.geometry(frame);

    // The small size, then a move: the program hears them in that order.
    XResizeWindow(x.display(), frame, 628, 444);
    XFlush(x.display());
    XMoveWindow(x.display(), frame, before.x + 30, before.y + 20);
    XFlush(x.display());
    xtest::XTopLevels::Geometry now;
    EXPECT_TRUE(pump([&] {
        now = x.geometry(frame);
        return allShown() && now.x != before.x && now.w >= 1028 && now.h >= 744;
    }, std::chrono::seconds(60))) << "now " << now << (x.viewable(frame) ? ", shown" : ", not shown");
    ASSERT_TRUE(lobby.isAlive());
}

// The game server goes (SIGKILL) while the table waits for start, and the
// broken-link question shows. The player presses Escape: the question stays,
// the program with it. The server is back on its port; he presses Return
// (重新链接, the focused default) and the table sits again.
TEST_F(PavilionWholeSystem, EscapeLeavesTheBrokenLinkQuestionUp)
{
    const std::vector<std::string> args = {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--verify-seconds", "600"};
    ASSERT_TRUE(startGamed("mahjong", args));
    ::unsetenv("PAVILION_AUTOPLAY"); // nobody presses start: the table waits
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    pipeharness::LobbyPipeHarness lobby(*m_key);
    // The question shows as a window.
    ::unsetenv("ATRIUM_MSGBOX");
    std::string error;
    const bool started = lobby.start(pavilionAt(61, 0), error);
    ::setenv("ATRIUM_MSGBOX", "auto", 1);
    ASSERT_TRUE(started) << error;

    int seated = 0, quits = 0;
    bool closed = false;
    LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                           seated += entry.is(CmJoinGameCmdOp::runtimeClass());
                           quits += entry.is(CmQuitGame::runtimeClass());
                       }};
    auto readUntil = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
        const bool held = reader.until(done, wait);
        closed = reader.closed;
        return held;
    };
    e2e::XPlayer::Area table, question;
    ASSERT_TRUE(readUntil([&] { return seated >= 1 && player.find("澄川麻将", table); }, kLoadedWait)) << "never seated";

    const uint16_t port = m_port;
    ASSERT_TRUE(killGamed());
    // The question: the small window titled as its table (it has no caption of its own).
    auto small = [](const e2e::XPlayer::Area& a) { return a.width < 500 && a.height < 200; };
    auto questionUp = [&] { return player.find([](const std::string& t) { return t == "澄川麻将"; }, question, small); };
    ASSERT_TRUE(readUntil(questionUp, std::chrono::seconds(60))) << player.titles();
    player.focus(question);
    player.key(XK_Escape);

    ASSERT_TRUE(startGamed("mahjong", args, port));
    // Return once the question still stands after the Escape (it answers
    // 重新链接); before it the Escape has reached the program, keys in order.
    ASSERT_TRUE(questionUp()) << "the Escape took the question away";
    player.focus(question);
    player.key(XK_Return);
    EXPECT_TRUE(readUntil([&] { return seated >= 2; }, kLoadedWait)) << "not seated again";
    EXPECT_FALSE(closed) << "the program ended";
    EXPECT_EQ(quits, 0) << "the lobby was told he left";
}

// The game server goes (SIGKILL) during a hand, and the broken-link question
// shows. The player clicks its 退出: the lobby hears at once that he quits,
// then the table asks whether to leave the running hand. He clicks 取消 there:
// the lobby has heard the quit before it hears that he stayed, and the
// program stays.
TEST_F(PavilionWholeSystem, TheBrokenLinkQuestionsQuitTellsTheLobbyFirst)
{
    // Server players think for three seconds: the hand runs when the server goes.
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--next-hand-ms", "100"}));
    ::setenv("PAVILION_AUTOPLAY", "start", 1);
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    pipeharness::LobbyPipeHarness lobby(*m_key);
    // Both questions show as windows.
    ::unsetenv("ATRIUM_MSGBOX");
    std::string error;
    const bool started = lobby.start(pavilionAt(62, 0), error);
    ::setenv("ATRIUM_MSGBOX", "auto", 1);
    ASSERT_TRUE(started) << error;

    constexpr uint32_t kHandBegins = 3028, kStays = 2104;
    std::vector<std::string> told; // what the lobby heard, in order
    bool closed = false;
    LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                           if (entry.is(CmQuitGame::runtimeClass()))
                               told.push_back("quit");
                           if (auto* notice = dynamic_cast<CmThrownMsg*>(entry.command.get()))
                               told.push_back(std::to_string(notice->m_msgId));
                       }};
    auto readUntil = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
        const bool held = reader.until(done, wait);
        closed = reader.closed;
        return held;
    };
    auto heard = [&](const std::string& what) { return std::find(told.begin(), told.end(), what) != told.end(); };
    ASSERT_TRUE(readUntil([&] { return heard(std::to_string(kHandBegins)); }, kLoadedWait)) << "no hand began";
    told.clear();
    ASSERT_TRUE(killGamed());

    // The broken-link question: a small window titled as its table; 退出 is
    // the right one of its two buttons, in its bottom right corner.
    e2e::XPlayer::Area box;
    auto exitQuestion = [](const e2e::XPlayer::Area& a) { return a.width == 326 && a.height == 123; };
    auto linkQuestion = [&](const e2e::XPlayer::Area& a) { return a.width < 500 && a.height < 200 && !exitQuestion(a); };
    auto titled = [](const std::string& t) { return t == "澄川麻将"; };
    ASSERT_TRUE(readUntil([&] { return player.find(titled, box, linkQuestion); }, std::chrono::seconds(60)))
        << player.titles();
    // Untitled and offering no close, it shows its table's title itself,
    // where no window manager draws a caption.
    e2e::CaptionBandSeen seen;
    EXPECT_TRUE(e2e::captionBandShows(player, box, U'澄', seen))
        << "the caption's 澄 matches " << seen.glyph << ", another character " << seen.other;
    // Again while it stands: a window manager may take the first click to focus it.
    for (int tries = 0; tries < 10 && player.find(titled, box, linkQuestion); ++tries) {
        player.click(box.x + box.width - 16 - 37, box.y + box.height - 16 - 12);
        readUntil([&] { return !player.find(titled, box, linkQuestion); }, std::chrono::seconds(3));
    }
    ASSERT_FALSE(player.find(titled, box, linkQuestion)) << "退出 did not answer the question";
    // Told at once, before the table asks anything.
    EXPECT_TRUE(readUntil([&] { return heard("quit"); }, std::chrono::seconds(30))) << "the lobby heard no quit";

    // The table's own question (the hand runs): 取消 at its right.
    ASSERT_TRUE(readUntil([&] { return player.find(titled, box, exitQuestion); }, std::chrono::seconds(60)))
        << player.titles();
    for (int tries = 0; tries < 10 && player.find(titled, box, exitQuestion); ++tries) {
        player.click(box.x + 223, box.y + 87);
        readUntil([&] { return !player.find(titled, box, exitQuestion); }, std::chrono::seconds(3));
    }
    EXPECT_TRUE(readUntil([&] { return heard(std::to_string(kStays)); }, std::chrono::seconds(30)))
        << "the lobby did not hear that he stayed";
    EXPECT_EQ(told, (std::vector<std::string>{"quit", std::to_string(kStays)}));
    readUntil([] { return false; }, std::chrono::seconds(3));
    EXPECT_FALSE(closed) << "the program ended after 取消";
    EXPECT_TRUE(lobby.isAlive());
    lobby.terminate();
    EXPECT_GE(lobby.wait(60000), 0);
}

// The table opens centred along the top of the screen, whatever its width:
// its frame's corner (the window manager's frame where one runs) at
// x = (screen width - 1028) / 2, y = 0, and the program tells the window
// manager that place is its own (USPosition or PPosition), so none moves it.
TEST_F(PavilionWholeSystem, TheTableOpensCentredAlongTheTopOfTheScreen)
{
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--verify-seconds", "600"}));
    ::unsetenv("PAVILION_AUTOPLAY"); // nobody presses start: the table waits, shown
    struct Screen {
        int width, height;
    };
    const Screen screens[] = {{1600, 1200}, {1280, 1024}, {1920, 1080}};
    uint32_t table = 61;
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        e2e::OwnDisplay display;
        ASSERT_TRUE(display.start(s.width, s.height)) << "no display of that size";
        pipeharness::LobbyPipeHarness lobby(*m_key);
        std::string error;
        ASSERT_TRUE(lobby.start(pavilionAt(table++, 0), error)) << error;
        xtest::XTopLevels x;
        ASSERT_TRUE(x.ok());
        ASSERT_EQ(DisplayWidth(x.display(), DefaultScreen(x.display())), s.width);
        ::Window frame = 0;
        const auto deadline = std::chrono::steady_clock::now() + kLoadedWait;
        while (!((frame = x.byTitle("澄川麻将")) && x.viewable(frame)) && std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            if (lobby.next(entry, 200) == pipeharness::NextResult::Closed)
                break;
        }
        ASSERT_TRUE(frame && x.viewable(frame)) << "the table never showed";
        const xtest::XTopLevels::Geometry at = x.geometry(frame);
        EXPECT_EQ(at.x, (s.width - 1028) / 2) << at;
        EXPECT_EQ(at.y, 0) << at;
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(x.display(), frame, &hints, &supplied));
        EXPECT_NE(hints.flags & (USPosition | PPosition), 0) << "the place is not the program's own: " << hints.flags;
        lobby.terminate();
        lobby.wait(30000);
    }
}

namespace {

// A table for one player whose program's output goes to <folder>/<login>.log,
// with what the player sees of its windows and its control bar: pictures of
// the screen, clicks where a player clicks.
class PavilionAtTheTable : public PavilionWholeSystem {
protected:
    bool startAt(uint32_t table, const std::string& login, uint32_t user)
    {
        const std::string wrapper = loggingStart();
        if (wrapper.empty())
            return false;
        m_log = m_folder + "/" + login + ".log";
        pipeharness::HarnessOptions options = pavilionAt(table, 0);
        options.clientPath = wrapper;
        options.loginName = login;
        options.userId = user;
        std::string error;
        m_lobby = std::make_unique<pipeharness::LobbyPipeHarness>(*m_key);
        const bool started = m_lobby->start(options, error);
        EXPECT_TRUE(started) << error;
        return started;
    }
    // Reads the lobby's side until done() holds, the program ends or the wait passes.
    bool readUntil(const std::function<bool()>& done, std::chrono::seconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pipeharness::ClientCommand entry;
            if (!m_lobby || m_lobby->next(entry, 200) == pipeharness::NextResult::Closed)
                return done();
        }
        return done();
    }
    int logged(const std::string& line) { return e2e::occurrences(e2e::readFile(m_log), line); }
    std::string log() { return e2e::readFile(m_log); }
    bool shown(const char* title, e2e::XPlayer::Area& at) { return m_player.find(title, at); }
    bool shown(const char* title)
    {
        e2e::XPlayer::Area at;
        return m_player.find(title, at);
    }

    BarLook look()
    {
        e2e::XPlayer::Area frame;
        return shown("澄川麻将", frame) ? barLook(m_player, frame) : BarLook::Nothing;
    }
    // The player clicks the bar's chat button, then takes the pointer off it
    // (where it rests, the button shows its lit face).
    void clickChatButton()
    {
        e2e::XPlayer::Area frame;
        if (!shown("澄川麻将", frame))
            return;
        const e2e::XPlayer::Area at = chatButtonOf(frame);
        m_player.click(at.x + at.width / 2, at.y + at.height / 2);
        m_player.moveTo(frame.x + (frame.width - kPanelWidth) / 2, frame.y + 150);
    }

    std::unique_ptr<pipeharness::LobbyPipeHarness> m_lobby;
    e2e::XPlayer m_player;
    std::string m_log;
};

}

// A right click on a row of the player list: outside take-over the table
// takes it before any window hears it, and no row is selected; under
// take-over it goes to the list, which selects the row. The player list's
// rows (4 + 18 x row, 22 + 18 x row in its client area) are white unless
// selected.
TEST_F(PavilionAtTheTable, ARightClickSelectsNoPlayerOutsideTakeOver)
{
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "1000", "--next-hand-ms", "100",
                                       "--verify-seconds", "600"}));
    struct Row {
        const char* name;
        const char* autoplay; // null: nobody presses start, the table waits (take-over off)
        bool selects;
    };
    const Row rows[] = {{"take-over off", nullptr, false}, {"take-over on", "takeover", true}};
    uint32_t table = 81;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.autoplay)
            ::setenv("PAVILION_AUTOPLAY", row.autoplay, 1);
        else
            ::unsetenv("PAVILION_AUTOPLAY");
        ASSERT_TRUE(startAt(table, std::string("right-") + std::to_string(table), 5180 + table));
        ++table;
        ASSERT_TRUE(m_player.ok());
        if (row.autoplay)
            ASSERT_TRUE(readUntil([&] { return logged("[CmRequestTakeOverOp]") > 0; }, kLoadedWait))
                << "never under take-over\n" << log();
        e2e::XPlayer::Area list;
        auto rowAt = [&](int r) {
            return e2e::XPlayer::Area{list.window, list.x + 4, list.y + 22 + 18 * r, 225, 18};
        };
        auto selected = [&](int r) {
            shown("玩家列表", list);
            const atriume2e::Picture p = m_player.picture(rowAt(r));
            return p.count(0, 0, p.width, p.height, [](uint32_t c) { return c == 0xFFFFFF; }) < p.width * p.height / 2;
        };
        auto filled = [&] {
            if (!shown("玩家列表", list) || !shown("澄川麻将聊天") || !shown("澄川麻将"))
                return false;
            // The list drawn: the first row's text, and every row on the list's white.
            const atriume2e::Picture p = m_player.picture(rowAt(0));
            return p.count(0, 0, p.width, p.height, atriume2e::isDark) > 40 && !selected(0) && !selected(1)
                   && !selected(2) && !selected(3);
        };
        ASSERT_TRUE(readUntil(filled, kLoadedWait)) << "no player in the list: " << m_player.titles();
        const e2e::XPlayer::Area r0 = rowAt(0);
        m_player.moveTo(r0.x + 100, r0.y + 9);
        XTestFakeButtonEvent(m_player.display(), 3, True, 0);
        XTestFakeButtonEvent(m_player.display(), 3, False, 0);
        XSync(m_player.display(), False);
        if (row.selects) {
            EXPECT_TRUE(readUntil([&] { return selected(0); }, std::chrono::seconds(60))) << "the list never heard it";
            continue;
        }
        // The program has handled the right click once it has handled a later
        // click: 隐藏聊天 on the bar, which hides the chat.
        for (int tries = 0; tries < 5 && shown("澄川麻将聊天"); ++tries) {
            clickChatButton();
            readUntil([&] { return !shown("澄川麻将聊天"); }, std::chrono::seconds(20));
        }
        ASSERT_FALSE(shown("澄川麻将聊天")) << "the bar's click was never heard";
        for (int r = 0; r < 4; ++r)
            EXPECT_FALSE(selected(r)) << "row " << r << " selected";
    }
}

// The chat, closed from the window manager after the bar's chat buttons were
// used, comes back with one press of 聊天, in the same hand and in the next
// at the same seat; at every step the bar shows the button that does what it
// says, never a dimmed one. Closes: the close box's WM_DELETE_WINDOW (sent
// to the window, as any window manager's close box does), and under openbox
// a taskbar's or wmctrl's _NET_CLOSE_WINDOW and Alt+F4. The hands wait for
// the player (a long turn clock) with take-over off; 托管 plays a hand out.
TEST_F(PavilionAtTheTable, TheChatClosedFromTheWindowManagerComesBackWithTheBarsButton)
{
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "200", "--next-hand-ms", "100",
                                       "--turn-seconds", "600"}));
    ::setenv("PAVILION_AUTOPLAY", "start", 1);
    ASSERT_TRUE(m_player.ok());
    ASSERT_TRUE(startAt(91, "chat-closed", 5191));
    const bool managed = xstacking::underWindowManager();
    enum class Close { DeleteWindow, NetClose, AltF4 };
    struct Row {
        const char* name;
        Close close;
        bool nextHand; // played in the next hand at the same seat
    };
    const Row rows[] = {
        {"close box", Close::DeleteWindow, false},
        {"_NET_CLOSE_WINDOW", Close::NetClose, false},
        {"Alt+F4", Close::AltF4, false},
        {"close box, next hand", Close::DeleteWindow, true},
        {"_NET_CLOSE_WINDOW, next hand", Close::NetClose, true},
    };
    std::string seen;
    // The chat as X shows it, and the bar's button as the screen shows it.
    auto state = [&](bool chatUp, BarLook bar) {
        const bool up = shown("澄川麻将聊天");
        const BarLook l = look();
        seen = std::string("chat ") + (up ? "up" : "gone") + ", the bar shows " + lookName(l);
        return up == chatUp && l == bar;
    };
    auto hands = [&] { return logged("CmWaitVerifyRequest"); };
    bool inNextHand = false;
    ASSERT_TRUE(readUntil([&] { return hands() > 0 && state(true, BarLook::Hide); }, kLoadedWait))
        << seen << "\n" << log();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!managed && row.close != Close::DeleteWindow)
            continue; // a window manager's ways
        if (row.nextHand && !inNextHand) {
            inNextHand = true;
            // 托管: the server plays the hand out and the next one begins; 取消托管 there.
            const int before = hands();
            e2e::XPlayer::Area frame;
            for (int tries = 0; tries < 10 && logged("[CmRequestTakeOverOp]") == 0; ++tries) {
                ASSERT_TRUE(shown("澄川麻将", frame));
                m_player.click(frame.x + frame.width - kPanelWidth - 124, frame.y + frame.height - 32);
                readUntil([&] { return logged("[CmRequestTakeOverOp]") > 0; }, std::chrono::seconds(6));
            }
            ASSERT_TRUE(readUntil([&] { return hands() > before; }, kLoadedWait)) << "no next hand\n" << log();
            // The first hand's result lies over the notice: the player closes it
            // with its OK, centred 12 pixels above the foot of the 650 x 380 movie.
            e2e::XPlayer::Area result;
            for (int tries = 0; tries < 10 && shown("金榜", result); ++tries) {
                m_player.click(result.x + 650 / 2, result.y + 380 - 12 - 28 / 2);
                readUntil([&] { return !shown("金榜"); }, std::chrono::seconds(6));
            }
            ASSERT_FALSE(shown("金榜")) << "the result stays";
            const int released = logged("[CmReleaseTakeOverOp]");
            for (int tries = 0; tries < 10 && logged("[CmReleaseTakeOverOp]") == released; ++tries) {
                ASSERT_TRUE(shown("澄川麻将", frame));
                m_player.click(frame.x + (frame.width - kPanelWidth) / 2, frame.y + frame.height / 2 + 30);
                readUntil([&] { return logged("[CmReleaseTakeOverOp]") > released; }, std::chrono::seconds(6));
            }
            ASSERT_GT(logged("[CmReleaseTakeOverOp]"), released) << "take-over never released\n" << log();
            ASSERT_TRUE(readUntil([&] { return state(true, BarLook::Hide); }, std::chrono::seconds(60))) << seen;
        }
        // The bar used: 隐藏聊天, then 聊天. Each press once, then again only
        // when it was not heard at all (a press heard twice would undo itself).
        for (const bool up : {false, true}) {
            const int pressed = logged(up ? "-> the chat shown" : "-> the chat hidden");
            for (int tries = 0; tries < 3 && logged(up ? "-> the chat shown" : "-> the chat hidden") == pressed; ++tries) {
                clickChatButton();
                readUntil([&] { return state(up, up ? BarLook::Hide : BarLook::Show); }, std::chrono::seconds(20));
            }
            ASSERT_TRUE(readUntil([&] { return state(up, up ? BarLook::Hide : BarLook::Show); }, std::chrono::seconds(60)))
                << (up ? "聊天: " : "隐藏聊天: ") << seen;
        }
        // The window manager's close.
        e2e::XPlayer::Area chat;
        ASSERT_TRUE(shown("澄川麻将聊天", chat));
        switch (row.close) {
        case Close::DeleteWindow: m_player.close(chat); break;
        case Close::NetClose: {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = chat.window;
            e.xclient.message_type = XInternAtom(m_player.display(), "_NET_CLOSE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = CurrentTime;
            e.xclient.data.l[1] = 2; // from the user
            XSendEvent(m_player.display(), DefaultRootWindow(m_player.display()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XSync(m_player.display(), False);
            break;
        }
        case Close::AltF4: {
            // The chat given the keyboard as its caption's click gives it, then openbox's Alt+F4.
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = chat.window;
            e.xclient.message_type = XInternAtom(m_player.display(), "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;
            XSendEvent(m_player.display(), DefaultRootWindow(m_player.display()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XSync(m_player.display(), False);
            ASSERT_TRUE(e2e::XPlayer::waitFor([&] { return m_player.inputFocus() == chat.window; }, 30000))
                << "the chat never had the keyboard";
            Display* d = m_player.display();
            const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L), f4 = XKeysymToKeycode(d, XK_F4);
            XTestFakeKeyEvent(d, alt, True, 0);
            XTestFakeKeyEvent(d, f4, True, 0);
            XTestFakeKeyEvent(d, f4, False, 0);
            XTestFakeKeyEvent(d, alt, False, 0);
            XSync(d, False);
            break;
        }
        }
        ASSERT_TRUE(readUntil([&] { return state(false, BarLook::Show); }, std::chrono::seconds(60)))
            << "after the close: " << seen;
        // One press of 聊天 brings it back.
        const int shows = logged("-> the chat shown");
        for (int tries = 0; tries < 3 && logged("-> the chat shown") == shows; ++tries) {
            clickChatButton();
            readUntil([&] { return state(true, BarLook::Hide); }, std::chrono::seconds(20));
        }
        EXPECT_TRUE(readUntil([&] { return state(true, BarLook::Hide); }, std::chrono::seconds(60)))
            << "聊天 after the close: " << seen << "; the bar heard " << logged("-> the chat shown") - shows
            << " presses of 聊天";
    }
    EXPECT_TRUE(m_lobby->isAlive());
}

// While the table asks, it keeps playing. During a hand the player opens
// the exit question (the window manager's close), or the game server goes
// (SIGKILL) and the broken link's question shows; nobody answers, and the
// test moves the question off the table to see under it. The question holds
// its table: the table's close asks nothing more, and a press on the table
// brings the question back in front. Meanwhile the turn
// clock counts down (its digits change on the screen) and, with the server
// up, the rivals' discards reach the table (its picture changes, and the
// handlers run). Then the room's 离开: within a second the lobby hears that
// the player left during the hand and that he quit, and the question is
// gone; it does not open again, the lobby never hears that he stayed, and
// the program ends.
TEST_F(PavilionWholeSystem, TheTableKeepsPlayingWhileItAsksAndTheRoomsLeaveEndsTheQuestion)
{
    const std::string wrapper = loggingStart();
    ASSERT_FALSE(wrapper.empty());
    ::setenv("PAVILION_AUTOPLAY", "start", 1); // presses start, plays nothing: his turns run their clocks
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());

    enum class Box { ExitQuestion, BrokenLink };
    struct Case {
        const char* login;
        Box box;
        uint32_t table, userId;
    };
    const Case cases[] = {
        {"asks-to-leave", Box::ExitQuestion, 71, 5181},
        {"link-broken", Box::BrokenLink, 72, 5182},
    };
    constexpr uint32_t kLeftDuringHand = 2008, kStays = 2104;
    constexpr uint32_t kDigits = 0xFFD23C, kWarning = 0xFF4030; // the clock's seconds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        if (m_pid > 0)
            ASSERT_TRUE(killGamed());
        // Long turns: the player's clock runs while the question is up. The rivals discard every 600 ms.
        ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "600", "--turn-seconds", "30",
                                           "--next-hand-ms", "100"}));
        const std::string log = m_folder + "/" + c.login + ".log";
        pipeharness::LobbyPipeHarness lobby(*m_key);
        pipeharness::HarnessOptions options = pavilionAt(c.table, 0);
        options.clientPath = wrapper;
        options.loginName = c.login;
        options.userId = c.userId;
        ::unsetenv("ATRIUM_MSGBOX"); // the questions show as windows
        std::string error;
        const bool started = lobby.start(options, error);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        ASSERT_TRUE(started) << error;

        std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> told;
        bool closed = false;
        LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                               const auto now = std::chrono::steady_clock::now();
                               if (entry.is(CmQuitGame::runtimeClass()))
                                   told.emplace_back("quit", now);
                               if (auto* notice = dynamic_cast<CmThrownMsg*>(entry.command.get()))
                                   told.emplace_back(std::to_string(notice->m_msgId), now);
                           }};
        auto readUntil = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
            const bool held = reader.until(done, wait);
            closed = reader.closed;
            return held;
        };
        auto logCount = [&](const char* line) { return e2e::occurrences(e2e::readFile(log), line); };
        auto heardAt = [&](const std::string& what, std::chrono::steady_clock::time_point& at) {
            for (const auto& [name, when] : told)
                if (name == what)
                    return at = when, true;
            return false;
        };

        // The hand runs: the doubling phase's clock is the player's first.
        ASSERT_TRUE(readUntil([&] { return logCount("CmMJDoubleWeightBegin") >= 1; }, kLoadedWait))
            << "no hand began\n" << e2e::readFile(log);
        auto titled = [](const std::string& t) { return t == "澄川麻将"; };
        // The table's frame (its questions carry its title too).
        e2e::XPlayer::Area table;
        auto findTable = [&] { return player.find(titled, table, [](const e2e::XPlayer::Area& a) { return a.width >= 1000; }); };
        ASSERT_TRUE(readUntil(findTable, std::chrono::seconds(60))) << player.titles();
        auto exitQuestion = [](const e2e::XPlayer::Area& a) { return a.width == 326 && a.height == 123; };
        auto linkQuestion = [&](const e2e::XPlayer::Area& a) {
            return a.width < 500 && a.height < 200 && !exitQuestion(a);
        };
        const std::function<bool(const e2e::XPlayer::Area&)> isQuestion =
            c.box == Box::ExitQuestion ? std::function<bool(const e2e::XPlayer::Area&)>(exitQuestion) : linkQuestion;
        e2e::XPlayer::Area question;
        auto questionUp = [&] { return player.find(titled, question, isQuestion); };
        if (c.box == Box::ExitQuestion) {
            // Again while it does not show: a close may come before the table takes it.
            for (int tries = 0; tries < 10 && !questionUp(); ++tries) {
                findTable();
                player.close(table);
                readUntil(questionUp, std::chrono::seconds(6));
            }
        } else {
            ASSERT_TRUE(killGamed());
        }
        ASSERT_TRUE(readUntil(questionUp, std::chrono::seconds(60))) << player.titles() << "\n" << e2e::readFile(log);
        // Off the table, to the screen's bottom right corner.
        XMoveWindow(player.display(), question.window, 1280 - question.width - 4, 1024 - question.height - 4);
        XSync(player.display(), False);
        ASSERT_TRUE(readUntil([&] { return questionUp() && question.y > 744 + 40; }, std::chrono::seconds(30)))
            << "the question did not move";

        // The question holds its table. The table given the keyboard, closed
        // from the window manager (and, under one, as a taskbar closes it),
        // then pressed: nothing more is asked, and the press, which comes
        // after the closes, brings the question back in front of the table.
        {
            auto count = [&](const std::function<bool(const e2e::XPlayer::Area&)>& kind) {
                int n = 0;
                e2e::XPlayer::Area any;
                player.find(titled, any, [&](const e2e::XPlayer::Area& a) { return n += kind(a), false; });
                return n;
            };
            ASSERT_TRUE(findTable());
            player.focus(table);
            player.close(table);
            if (xstacking::underWindowManager())
                player.closeFromTaskbar(table);
            player.click(table.x + 200, table.y + 200);
            EXPECT_TRUE(readUntil([&] { return xstacking::inFront(player.display(), question.window, {table.window}); },
                                  std::chrono::seconds(30)))
                << "active " << xstacking::active(player.display()) << ", question " << question.window << ", table "
                << table.window;
            EXPECT_EQ(count(exitQuestion), c.box == Box::ExitQuestion ? 1 : 0) << "exit questions";
            EXPECT_EQ(count(linkQuestion), c.box == Box::BrokenLink ? 1 : 0) << "broken link questions";
            ASSERT_FALSE(closed) << e2e::readFile(log);
        }

        // Under the question, the table plays on: the clock's seconds change,
        // and (server up) the table's picture and the handled discards.
        const int discardsBefore = logCount("CmPlayOneCardOp ->");
        const int viewWidth = table.width - 51;
        std::vector<std::string> clocks, pictures;
        auto seenClocks = [&] { return clocks.size(); };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        bool enough = false;
        while (!enough && std::chrono::steady_clock::now() < until && !closed) {
            ASSERT_TRUE(findTable());
            const atriume2e::Picture p = player.picture(table);
            // The clock's digits where the clock stands: a mask of its yellow and red.
            std::string mask;
            const int cx = viewWidth / 2 - 60, cy = table.height * 44 / 100 - 20;
            for (int y = cy; y < cy + 130 && y < int(p.height); ++y)
                for (int x = cx; x < cx + 130 && x < int(p.width); ++x) {
                    const uint32_t px = p.at(uint32_t(x), uint32_t(y));
                    auto near = [px](uint32_t want) {
                        auto d = [](uint32_t a, uint32_t b) { return a > b ? a - b : b - a; };
                        return d(px >> 16, want >> 16) < 40 && d((px >> 8) & 0xFF, (want >> 8) & 0xFF) < 40
                               && d(px & 0xFF, want & 0xFF) < 40;
                    };
                    mask += near(kDigits) || near(kWarning) ? '1' : '0';
                }
            if (mask.find('1') != std::string::npos && std::find(clocks.begin(), clocks.end(), mask) == clocks.end())
                clocks.push_back(mask);
            if (std::find(pictures.begin(), pictures.end(), p.rgb) == pictures.end())
                pictures.push_back(p.rgb);
            ASSERT_TRUE(questionUp()) << "the question went by itself";
            const bool played = c.box == Box::BrokenLink
                                || (logCount("CmPlayOneCardOp ->") >= discardsBefore + 3 && pictures.size() >= 4);
            enough = seenClocks() >= 3 && played;
            readUntil([] { return false; }, std::chrono::seconds(1));
        }
        EXPECT_GE(seenClocks(), 3u) << "the clock stood still under the question";
        if (c.box == Box::ExitQuestion) {
            EXPECT_GE(logCount("CmPlayOneCardOp ->"), discardsBefore + 3) << "no discard was handled";
            EXPECT_GE(pictures.size(), 4u) << "the table's picture stood still";
        }
        ASSERT_FALSE(closed) << e2e::readFile(log);

        // The room's 离开: answered within a second, the question gone with it.
        told.clear();
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(lobby.sendQuit());
        std::chrono::steady_clock::time_point leftAt{}, quitAt{};
        ASSERT_TRUE(readUntil([&] { return heardAt("quit", quitAt); }, std::chrono::seconds(30)))
            << "the lobby heard no quit\n" << e2e::readFile(log);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(quitAt - sent).count(), 1000)
            << "the leave waited for the question";
        EXPECT_TRUE(heardAt(std::to_string(kLeftDuringHand), leftAt)) << "he left during a hand";
        EXPECT_LE(leftAt, quitAt);
        // Gone, and not asked again while the program ends.
        bool askedAgain = false;
        readUntil([&] {
            askedAgain = askedAgain || player.find(titled, question, exitQuestion) || player.find(titled, question, linkQuestion);
            return false;
        }, std::chrono::seconds(5));
        EXPECT_FALSE(askedAgain) << "a question stayed or opened again";
        readUntil([] { return false; }, std::chrono::seconds(30));
        EXPECT_TRUE(closed) << "the program did not end\n" << e2e::readFile(log);
        EXPECT_GE(lobby.wait(60000), 0);
        std::chrono::steady_clock::time_point stayedAt{};
        EXPECT_FALSE(heardAt(std::to_string(kStays), stayedAt)) << "the lobby heard that he stayed";
    }
}

namespace {

// How a table with a popup open is left.
enum class PopupLeave {
    QuitButton,  // 退出, with no hand running
    RoomLeave,   // the room's 离开: the lobby's quit, which the game server answers
    LeaveNotice, // the lobby's quit, then its notice that the player left the table
    ClockEnd,    // nobody presses start: the game server unseats him at the start clock's end
};

const char* popupLeaveName(PopupLeave way)
{
    switch (way) {
    case PopupLeave::QuitButton: return "退出";
    case PopupLeave::RoomLeave: return "the room's 离开";
    case PopupLeave::LeaveNotice: return "the leave notice";
    case PopupLeave::ClockEnd: return "the start clock's end";
    }
    return "?";
}

class PavilionPopups : public PavilionWholeSystem {
protected:
    // One program seated again and again. At each seat the popup shows
    // (战绩 from the control bar before the hand; 金榜 at the end of a hand
    // the server plays for the player), then the table is left as the round
    // says: afterwards X shows no window of the program, the popup neither.
    void popupRounds(const char* popup, const std::vector<PopupLeave>& rounds, uint32_t firstTable, uint32_t user)
    {
        const bool result = std::string(popup) == "金榜";
        ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "100", "--next-hand-ms", "100",
                                           "--verify-seconds", "40"}));
        // For the result the server plays the seat's first hand, and the next
        // start waits with the result on the table; for the history nobody presses start.
        if (result)
            ::setenv("PAVILION_AUTOPLAY", "one-hand-a-seat", 1);
        else
            ::unsetenv("PAVILION_AUTOPLAY");
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        const std::string wrapper = loggingStart();
        ASSERT_FALSE(wrapper.empty());
        const std::string login = result ? "result-popup" : "history-popup";
        const std::string log = m_folder + "/" + login + ".log";
        e2e::XPlayer player;
        ASSERT_TRUE(player.ok());

        uint32_t table = firstTable;
        pipeharness::LobbyPipeHarness lobby(*m_key);
        pipeharness::HarnessOptions options = pavilionAt(table, 0);
        options.clientPath = wrapper;
        options.loginName = login;
        options.userId = user;
        std::string error;
        ASSERT_TRUE(lobby.start(options, error)) << error;
        const int pid = lobby.processId();

        int quits = 0;
        bool closed = false;
        LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                               quits += entry.is(CmQuitGame::runtimeClass());
                           }};
        auto readUntil = [&](const std::function<bool()>& done, std::chrono::seconds wait) {
            const bool held = reader.until(done, wait);
            closed = reader.closed;
            return held;
        };
        auto ours = [&](const e2e::XPlayer::Area& a) { return windowPid(player.display(), a.window) == pid; };
        // Any window of the program X shows, and its title.
        std::string shownTitle;
        auto anythingShown = [&] {
            e2e::XPlayer::Area any;
            shownTitle.clear();
            return player.find([&](const std::string& t) { return shownTitle = t, true; }, any, ours);
        };
        e2e::XPlayer::Area frame, popupArea;
        auto findFrame = [&] {
            return player.find([](const std::string& t) { return t == "澄川麻将"; }, frame,
                               [&](const e2e::XPlayer::Area& a) { return a.width >= 1000 && ours(a); });
        };
        auto popupShown = [&] { return player.find(popup, popupArea); };
        auto logCount = [&](const char* line) { return e2e::occurrences(e2e::readFile(log), line); };

        for (size_t round = 0; round < rounds.size(); ++round) {
            const PopupLeave way = rounds[round];
            SCOPED_TRACE(std::string(popup) + " then " + popupLeaveName(way));
            const int waits = logCount("[CmWaitVerifyRequest]");
            // Seated: the table with its panes (without a window manager the
            // frame shows from the start, before any seat).
            e2e::XPlayer::Area chat;
            ASSERT_TRUE(readUntil([&] { return findFrame() && player.find("澄川麻将聊天", chat); }, kLoadedWait))
                << player.titles() << "\n" << e2e::readFile(log);
            if (result) {
                // This seat's hand played to its end, and the next start waits: the result shows.
                ASSERT_TRUE(readUntil([&] {
                    return logCount("CmBeginGameProcess::run") > int(round) && logCount("[CmWaitVerifyRequest]") >= waits + 2
                           && popupShown();
                }, kLoadedWait)) << "no result: " << player.titles() << "\n" << e2e::readFile(log);
                EXPECT_EQ(logCount("CmBeginGameProcess::run"), int(round) + 1) << "a second hand began";
            } else {
                // 战绩, left of 退出 on the control bar's plate; again while it does not show.
                for (int tries = 0; tries < 10 && !popupShown(); ++tries) {
                    findFrame();
                    player.click(frame.x + frame.width - 51 - 41 - 49, frame.y + frame.height - 32);
                    readUntil(popupShown, std::chrono::seconds(6));
                }
                ASSERT_TRUE(popupShown()) << "the history did not show: " << player.titles();
            }
            EXPECT_TRUE(ours(popupArea));
            const int quitsBefore = quits;
            std::chrono::seconds leaveWait{60};
            switch (way) {
            case PopupLeave::QuitButton:
                for (int tries = 0; tries < 10 && quits == quitsBefore && findFrame(); ++tries) {
                    player.click(frame.x + frame.width - 51 - 41, frame.y + frame.height - 32);
                    readUntil([&] { return quits > quitsBefore; }, std::chrono::seconds(6));
                }
                break;
            case PopupLeave::RoomLeave: ASSERT_TRUE(lobby.sendQuit()); break;
            case PopupLeave::LeaveNotice: {
                ASSERT_TRUE(lobby.sendQuit());
                CmUserLeaveThisTable left;
                left.m_userId = user;
                left.m_chairId = table * 10000;
                left.m_leaveReason = 4;
                ASSERT_TRUE(lobby.send(left));
                break;
            }
            case PopupLeave::ClockEnd: leaveWait = std::chrono::seconds(40 + 60); break;
            }
            // Nothing of the table stays: the popup goes with the frame and the panes.
            EXPECT_TRUE(readUntil([&] { return quits > quitsBefore && !anythingShown(); }, leaveWait))
                << "still shown: " << shownTitle << "; " << player.titles() << "\n" << e2e::readFile(log);
            EXPECT_FALSE(popupShown()) << "the popup stayed";
            ASSERT_FALSE(closed) << "the program ended\n" << e2e::readFile(log);
            // A while later too (a popup shown again by what was still on its way).
            readUntil([] { return false; }, std::chrono::seconds(3));
            EXPECT_FALSE(anythingShown()) << "shown again: " << shownTitle;
            ASSERT_TRUE(lobby.sendJoin(++table, 0));
        }
        lobby.terminate();
        EXPECT_GE(lobby.wait(60000), 0);
    }
};

}

// 战绩 open before a hand, then each way off the table; the table comes back
// at the next seat each time.
TEST_F(PavilionPopups, TheHistoryGoesWheneverTheTableLeaves)
{
    popupRounds("战绩", {PopupLeave::QuitButton, PopupLeave::RoomLeave, PopupLeave::LeaveNotice, PopupLeave::ClockEnd},
                81, 5191);
}

// 金榜 at the end of a hand, then each way off the table while the next
// hand's start waits.
TEST_F(PavilionPopups, TheResultGoesWheneverTheTableLeaves)
{
    popupRounds("金榜", {PopupLeave::QuitButton, PopupLeave::RoomLeave, PopupLeave::LeaveNotice, PopupLeave::ClockEnd},
                91, 5192);
}

namespace {

// Asks a window, from a thread and an X connection of its own, whether its
// program is there (_NET_WM_PING, as a window manager asks) every 50 ms, and
// keeps how long the answers took; a question not yet answered counts for
// the time it has waited.
class Pinger {
public:
    explicit Pinger(::Window target) : m_target(target) { m_thread = std::thread([this] { run(); }); }
    ~Pinger() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool ok() const { return m_ok; }
    size_t answered()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_answers;
    }
    // The longest wait for an answer so far.
    std::chrono::milliseconds longestWait()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto longest = m_longest;
        const auto now = std::chrono::steady_clock::now();
        for (const auto& [serial, at] : m_waiting)
            longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - at));
        return longest;
    }

private:
    void run()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const ::Window root = DefaultRootWindow(display);
        const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
        // The answer goes to the root window, for whoever watches its children.
        XSelectInput(display, root, SubstructureNotifyMask);
        m_ok = true;
        long serial = 1;
        auto nextPing = std::chrono::steady_clock::now();
        while (!m_stop) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextPing) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = m_target;
                e.xclient.message_type = protocols;
                e.xclient.format = 32;
                e.xclient.data.l[0] = static_cast<long>(ping);
                e.xclient.data.l[1] = serial;
                e.xclient.data.l[2] = static_cast<long>(m_target);
                XSendEvent(display, m_target, False, NoEventMask, &e);
                XFlush(display);
                std::lock_guard<std::mutex> guard(m_lock);
                m_waiting[serial++] = now;
                nextPing = now + std::chrono::milliseconds(50);
            }
            while (XPending(display) > 0) {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type != ClientMessage || e.xclient.message_type != protocols
                    || static_cast<Atom>(e.xclient.data.l[0]) != ping
                    || static_cast<::Window>(e.xclient.data.l[2]) != m_target)
                    continue;
                std::lock_guard<std::mutex> guard(m_lock);
                auto it = m_waiting.find(e.xclient.data.l[1]);
                if (it == m_waiting.end())
                    continue;
                m_longest = std::max(m_longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - it->second));
                m_waiting.erase(it);
                ++m_answers;
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
        XCloseDisplay(display);
    }

    ::Window m_target;
    std::atomic<bool> m_stop{false}, m_ok{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::map<long, std::chrono::steady_clock::time_point> m_waiting;
    std::chrono::milliseconds m_longest{0};
    size_t m_answers = 0;
};

}

// The table is seated with a ticket that then runs out; its game server
// goes and comes back with a lobby server that does not answer yet, so
// every join is answered "join again" (3016), and the table joins again
// after each, a moment later. All the while the table answers the window
// manager at once: the wait holds no window.
TEST_F(PavilionWholeSystem, TheTableAnswersWhileItsJoinsAreAnsweredJoinAgain)
{
    const std::vector<std::string> args = {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--verify-seconds", "600"};
    ASSERT_TRUE(startGamed("mahjong", args));
    ::unsetenv("PAVILION_AUTOPLAY"); // nobody presses start: the table waits, shown
    ::setenv("ATRIUM_MSGBOX", "auto", 1); // the broken link's question answers 重新链接
    // A lobby server that takes the game server's connection and says nothing.
    const int silentLobby = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
    ASSERT_GE(silentLobby, 0);
    const uint16_t lobbyPort = platform::net::localPort(silentLobby);

    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    pipeharness::LobbyPipeHarness lobby(*m_key);
    pipeharness::HarnessOptions options = pavilionAt(63, 0);
    // Long enough for a slow start to be seated with it.
    constexpr uint64_t kTicketSeconds = 30;
    options.ticketSeconds = kTicketSeconds;
    const auto signedAt = std::chrono::system_clock::now();
    std::string error;
    ASSERT_TRUE(lobby.start(options, error)) << error;
    int seated = 0;
    LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                           seated += entry.is(CmJoinGameCmdOp::runtimeClass());
                       }};
    e2e::XPlayer::Area table;
    ASSERT_TRUE(reader.until([&] { return seated >= 1 && player.find("澄川麻将", table); }, kLoadedWait))
        << "never seated";
    // The ticket has run out.
    ASSERT_TRUE(reader.until([&] {
        return std::chrono::system_clock::now() > signedAt + std::chrono::seconds(kTicketSeconds + 2);
    }, std::chrono::seconds(kTicketSeconds + 30)));

    Pinger pinger(table.window);
    ASSERT_TRUE(reader.until([&] { return pinger.answered() >= 3; }, std::chrono::seconds(60))) << "no answer at all";
    const uint16_t port = m_port;
    ASSERT_TRUE(killGamed());
    std::vector<std::string> withLobby = args;
    withLobby.insert(withLobby.end(), {"--lobby", "127.0.0.1:" + std::to_string(lobbyPort)});
    ASSERT_TRUE(startGamed("mahjong", withLobby, port));
    const std::string joinAgain = "join with an expired ticket before the lobby server's link is made";
    // Three answers "join again": the table has waited between them twice.
    EXPECT_TRUE(reader.until([&] { return e2e::occurrences(e2e::readFile(m_logPath), joinAgain) >= 3; },
                             std::chrono::seconds(60)))
        << e2e::readFile(m_logPath);
    const size_t answers = pinger.answered();
    const std::chrono::milliseconds longest = pinger.longestWait();
    pinger.stop();
    EXPECT_GT(answers, 10u);
    // Well below the wait between two joins (2 s), well above a frame on a loaded machine.
    EXPECT_LT(longest.count(), 1500) << "the table did not answer for " << longest.count() << " ms";
    platform::net::closeSocket(silentLobby);
    lobby.terminate();
    lobby.wait(30000);
}

// One question at most, and none from a table the player has left:
// - during a hand the player closes the table and its exit question opens;
//   the game server goes, and he answers the broken link's question with
//   退出: the exit question already open stays the only one;
// - nobody presses start, so the game server unseats the player at the start
//   clock's end and the table hides; the game server then goes and comes
//   back: the hidden table shows no broken link's question and asks the
//   server for no seat with its old ticket.
// Checked by the windows X shows and by what the servers and the lobby hear.
TEST_F(PavilionWholeSystem, OneQuestionAtMostAndNoneFromATableThePlayerHasLeft)
{
    enum class Case { QuitUnderTheExitQuestion, UnseatedAndHidden };
    struct Row {
        const char* name;
        Case kind;
    } rows[] = {{"the broken link's 退出 under the exit question", Case::QuitUnderTheExitQuestion},
                {"unseated by the start clock and hidden", Case::UnseatedAndHidden}};
    uint32_t tableId = 64;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool underExit = row.kind == Case::QuitUnderTheExitQuestion;
        if (m_pid > 0)
            ASSERT_TRUE(killGamed());
        // Server players think for three seconds: the hand runs when the server goes.
        ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--next-hand-ms", "100",
                                           "--verify-seconds", underExit ? "600" : "4"}));
        if (underExit)
            ::setenv("PAVILION_AUTOPLAY", "start", 1);
        else
            ::unsetenv("PAVILION_AUTOPLAY");
        e2e::XPlayer player;
        ASSERT_TRUE(player.ok());
        pipeharness::LobbyPipeHarness lobby(*m_key);
        // Every question shows as a window.
        ::unsetenv("ATRIUM_MSGBOX");
        std::string error;
        const bool started = lobby.start(pavilionAt(tableId++, 0), error);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        ASSERT_TRUE(started) << error;
        const int pid = lobby.processId();

        std::vector<std::string> told; // what the lobby heard
        LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                               if (entry.is(CmQuitGame::runtimeClass()))
                                   told.push_back("quit");
                               if (entry.is(CmJoinGameCmdOp::runtimeClass()))
                                   told.push_back("seated");
                               if (auto* notice = dynamic_cast<CmThrownMsg*>(entry.command.get()))
                                   told.push_back(std::to_string(notice->m_msgId));
                           }};
        auto heard = [&](const std::string& what) { return std::count(told.begin(), told.end(), what); };
        auto titled = [](const std::string& t) { return t == "澄川麻将"; };
        auto exitQuestion = [](const e2e::XPlayer::Area& a) { return a.width == 326 && a.height == 123; };
        auto linkQuestion = [&](const e2e::XPlayer::Area& a) {
            return a.width < 500 && a.height < 200 && !exitQuestion(a);
        };
        // The program's windows X shows that pass a test.
        auto shown = [&](const std::function<bool(const e2e::XPlayer::Area&)>& test) {
            int n = 0;
            e2e::XPlayer::Area ignored;
            player.find(titled, ignored, [&](const e2e::XPlayer::Area& a) {
                n += windowPid(player.display(), a.window) == pid && test(a);
                return false;
            });
            return n;
        };
        const std::string badTicket = "join with an invalid seat ticket";
        const std::string accepted = "accepted (";

        if (underExit) {
            ASSERT_TRUE(reader.until([&] { return heard("3028") > 0; }, kLoadedWait)) << "no hand began";
            e2e::XPlayer::Area frame;
            ASSERT_TRUE(player.find("澄川麻将", frame));
            player.close(frame);
            ASSERT_TRUE(reader.until([&] { return shown(exitQuestion) == 1; }, std::chrono::seconds(60)))
                << player.titles();
            ASSERT_TRUE(killGamed());
            e2e::XPlayer::Area box;
            ASSERT_TRUE(reader.until([&] { return player.find(titled, box, linkQuestion); }, std::chrono::seconds(60)))
                << player.titles();
            // 退出, at the bottom right; again while it stands (a first click may only focus it).
            for (int tries = 0; tries < 10 && player.find(titled, box, linkQuestion); ++tries) {
                player.click(box.x + box.width - 16 - 37, box.y + box.height - 16 - 12);
                reader.until([&] { return !player.find(titled, box, linkQuestion); }, std::chrono::seconds(3));
            }
            ASSERT_FALSE(player.find(titled, box, linkQuestion)) << "退出 did not answer the question";
            ASSERT_TRUE(reader.until([&] { return heard("quit") > 0; }, std::chrono::seconds(30)));
            // The close that follows the quit (a moment later) opens no second question.
            int most = 0;
            reader.until([&] {
                most = std::max(most, shown(exitQuestion));
                return false;
            }, std::chrono::seconds(5));
            EXPECT_EQ(most, 1) << "exit questions at once";
            EXPECT_EQ(shown(exitQuestion), 1) << "the open question went";
        } else {
            // Seated, then the start clock's end: the table hides and the lobby hears he left.
            ASSERT_TRUE(reader.until([&] { return heard("seated") > 0; }, kLoadedWait)) << "never seated";
            ASSERT_TRUE(reader.until([&] { return heard("quit") > 0; }, kLoadedWait)) << "never unseated";
            ASSERT_TRUE(reader.until([&] { return shown([](const e2e::XPlayer::Area&) { return true; }) == 0; },
                                     std::chrono::seconds(60)))
                << "the table stayed: " << player.titles();
            told.clear();
            const int acceptedBefore = e2e::occurrences(e2e::readFile(m_logPath), accepted);
            ASSERT_TRUE(crashAndRestartGamed());
            // The table connects to the server again (a question would stop
            // it first); then a while for what it would do.
            int questions = 0;
            ASSERT_TRUE(reader.until([&] {
                questions = std::max(questions, shown(linkQuestion));
                return questions > 0 || e2e::occurrences(e2e::readFile(m_logPath), accepted) > acceptedBefore;
            }, std::chrono::seconds(60)));
            reader.until([&] {
                questions = std::max(questions, shown(linkQuestion));
                return false;
            }, std::chrono::seconds(5));
            EXPECT_EQ(questions, 0) << "a hidden table without a seat asked the player";
            EXPECT_EQ(e2e::occurrences(e2e::readFile(m_logPath), badTicket), 0) << "joined with its old ticket";
            EXPECT_TRUE(told.empty()) << "the lobby heard " << told.size() << " notices, the first " << told.front();
        }
        EXPECT_TRUE(lobby.isAlive());
        lobby.terminate();
        lobby.wait(60000);
    }
}

// The side bar's settings button opens the settings dialog, a window of its
// own over the middle of the table; each of its boxes, clicked and confirmed
// with 确定, changes only its own stored setting (all three are stored:
// music and tile speech on, the last view off, unless changed), and the
// dialog goes. Checked by the windows X shows, the screen and the settings
// the program stores.
TEST_F(PavilionWholeSystem, TheSideBarsSettingsButtonOpensTheSettingsDialog)
{
    ASSERT_TRUE(startGamed("mahjong", {"--bot-wait-ms", "100", "--bot-act-ms", "3000", "--verify-seconds", "600"}));
    ::unsetenv("PAVILION_AUTOPLAY"); // nobody presses start: the table waits, shown
    const std::string config = m_folder + "/config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    e2e::XPlayer player;
    ASSERT_TRUE(player.ok());
    pipeharness::LobbyPipeHarness lobby(*m_key);
    std::string error;
    const bool started = lobby.start(pavilionAt(65, 0), error);
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(started) << error;
    const int pid = lobby.processId();
    int seated = 0;
    LobbyReader reader{lobby, [&](const pipeharness::ClientCommand& entry) {
                           seated += entry.is(CmJoinGameCmdOp::runtimeClass());
                       }};
    e2e::XPlayer::Area frame;
    ASSERT_TRUE(reader.until([&] { return seated >= 1 && player.find("澄川麻将", frame); }, kLoadedWait))
        << "never seated";

    // The dialog: 260 x 150, its boxes 20 pixels in from its left, 确定 left
    // of the middle of its foot; its face light grey.
    constexpr int kDialogW = 260, kDialogH = 150;
    auto dialogShown = [&](e2e::XPlayer::Area& out) {
        return player.find([](const std::string&) { return true; }, out, [&](const e2e::XPlayer::Area& a) {
            return a.width == kDialogW && a.height == kDialogH && windowPid(player.display(), a.window) == pid;
        });
    };
    auto faceShare = [&](const e2e::XPlayer::Area& a) {
        const atriume2e::Picture p = player.picture(a);
        return double(p.count(0, 0, p.width, p.height, [](uint32_t c) { return c == 0xF0F0F0; }))
               / double(kDialogW * kDialogH);
    };
    // The bar's second button: 8 from the top, 64 high with 8 between.
    const int settingsX = frame.x + frame.width - kPanelWidth / 2, settingsY = frame.y + 8 + 72 + 32;
    const char* kKey = "Software\\Orvane\\Setting\\MJ";
    auto stored = [&](const char* name) {
        platform::settings::SettingsStore store(config + "/atrium");
        std::u16string text;
        return store.load() && store.getText(kKey, name, text) ? NzFoundation::utf16ToUtf8(text) : std::string("none");
    };

    struct Row {
        const char* name;
        int boxY; // the box's middle, from the dialog's top
        const char* music;
        const char* lastView;
        const char* speech;
    } rows[] = {
        {"背景音乐", 38, "0", "0", "1"},
        {"下次进入时使用当前视角", 64, "0", "1", "1"},
        {"报牌语音", 90, "0", "1", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::XPlayer::Area dialog;
        // The first click may only give the table the keyboard: again while nothing opened.
        for (int tries = 0; tries < 10 && !dialogShown(dialog); ++tries) {
            player.click(settingsX, settingsY);
            reader.until([&] { return dialogShown(dialog); }, std::chrono::seconds(5));
        }
        ASSERT_TRUE(dialogShown(dialog)) << player.titles();
        // Over the middle of the table, and drawn with its face.
        EXPECT_NEAR(dialog.x + kDialogW / 2, frame.x + frame.width / 2, 40);
        EXPECT_NEAR(dialog.y + kDialogH / 2, frame.y + frame.height / 2, 40);
        EXPECT_TRUE(reader.until([&] { return faceShare(dialog) > 0.5; }, std::chrono::seconds(30)))
            << "its face covers " << faceShare(dialog);
        player.click(dialog.x + 30, dialog.y + row.boxY);
        // 确定 stores the three and closes the dialog (pressed again while
        // the dialog stays: a loaded machine may take the press late).
        reader.until([&] {
            if (!dialogShown(dialog))
                return true;
            player.click(dialog.x + 80, dialog.y + 126);
            return reader.until([&] { return !dialogShown(dialog); }, std::chrono::seconds(5));
        }, std::chrono::seconds(60));
        EXPECT_TRUE(reader.until([&] {
            return stored("EnableBgMusic") == row.music && stored("EnableLastCameraPos") == row.lastView
                   && stored("EnableSpeakCard") == row.speech;
        }, std::chrono::seconds(60)))
            << "music " << stored("EnableBgMusic") << ", last view " << stored("EnableLastCameraPos") << ", speech "
            << stored("EnableSpeakCard");
        EXPECT_TRUE(reader.until([&] { return !dialogShown(dialog); }, std::chrono::seconds(30))) << "the dialog stayed";
    }
    lobby.terminate();
    lobby.wait(30000);
}
