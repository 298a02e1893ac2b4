// The real pavilion program against the real gamed: started by the lobby's
// side of the pipe pair, it joins with its seat ticket, presses start when
// asked and lets the server play (take-over), and reports to the lobby: the
// four-seat join forward and a notice at each hand's start. Two hands begun
// means the first was played to its end. Then the lobby asks it to quit.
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
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PavilionWholeSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/pavilion-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_keyPath = m_folder + "/ticket.key";
        auto key = servers::TicketKey::loadOrCreate(m_keyPath, true);
        ASSERT_TRUE(key);
        m_key = std::make_unique<servers::TicketKey>(*key);
        registerCommonCommands();
        registerMahjongCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        ::setenv("PAVILION_AUTOPLAY", "takeover", 1);
    }

    void TearDown() override
    {
        if (m_gamed > 0) {
            platform::os::terminate(m_gamed);
            platform::os::waitExit(m_gamed, 10000);
        }
        std::system(("rm -rf " + m_folder).c_str());
    }

    // The real gamed hosting mahjong tables, on a port it chooses and writes.
    bool startGamed()
    {
        std::string portFile = m_folder + "/port";
        std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + m_folder + "/gamed.log 2>&1",
                                         GAMED_PATH, "--game", "mahjong", "--port", "0", "--port-file", portFile,
                                         "--ticket-key", m_keyPath, "--bot-wait-ms", "100", "--bot-act-ms", "5",
                                         "--next-hand-ms", "100"};
        m_gamed = platform::os::spawn("/bin/sh", args, {});
        for (int i = 0; m_gamed > 0 && i < 400; ++i) {
            std::string text = readFile(portFile);
            if (!text.empty()) {
                m_port = static_cast<uint16_t>(std::stoul(text));
                return m_port != 0;
            }
            NzFoundation::CzThread::sleep(25);
        }
        return false;
    }

    std::string m_folder, m_keyPath;
    std::unique_ptr<servers::TicketKey> m_key;
    pid_t m_gamed = -1;
    uint16_t m_port = 0;
};

}

TEST_F(PavilionWholeSystem, PlaysHandsUnderTakeOverAndQuitsWhenTheLobbyAsks)
{
    ASSERT_TRUE(startGamed());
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
    // (the test policy answers yes), tells the lobby and ends.
    ASSERT_TRUE(lobby.sendQuit());
    bool quitSent = false;
    auto quitDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < quitDeadline) {
        pipeharness::ClientCommand entry;
        auto r = lobby.next(entry, 500);
        if (r == pipeharness::NextResult::Closed)
            break;
        if (r == pipeharness::NextResult::Command && entry.is(CmQuitGame::runtimeClass()))
            quitSent = true;
    }
    EXPECT_TRUE(quitSent);
    EXPECT_EQ(lobby.wait(10000), 0);
}
