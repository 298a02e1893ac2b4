// The real pavilion program against the real gamed: started by the lobby's
// side of the pipe pair, it joins with its seat ticket, presses start when
// asked and lets the server play (take-over), and reports to the lobby: the
// four-seat join forward and a notice at each hand's start. Two hands begun
// means the first was played to its end. Then the lobby asks it to quit.
#include "GamedRun.h"
#include "LobbyPipeHarness.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzThread.h"
#include "pavilion/commands/MahjongCommands.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"
#include "servers/common/SeatTicket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

class PavilionWholeSystem : public e2e::GamedRun {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        registerCommonCommands();
        registerMahjongCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        ::setenv("PAVILION_AUTOPLAY", "takeover", 1);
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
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
    for (uint32_t code : codes)
        EXPECT_TRUE(code == 3028 || code == 2008) << code;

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
