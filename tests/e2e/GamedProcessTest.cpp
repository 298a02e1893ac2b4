// The real gamed program: started as a player's machine would start it, one
// hand played against it with server-side players, then stopped with SIGTERM.
#include "GamedRun.h"
#include "FrameTestClient.h"
#include "LordTestClient.h"

#include "servers/common/SeatTicket.h"
#include "servers/gamed/TableGame.h"

#include "foundation/core/CzThread.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

class GamedProcess : public e2e::GamedRun {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        gamed::registerServerCommands("lord");
    }
    bool startGamed(const std::vector<std::string>& extra) { return GamedRun::startGamed("lord", extra); }
};

TEST_F(GamedProcess, PlaysAHandWithServerPlayersAndStopsCleanly)
{
    ASSERT_TRUE(startGamed({"--bot-wait-ms", "100", "--bot-act-ms", "10", "--next-hand-ms", "100"}));
    LordTestClient player(m_port, 4242, *m_key);
    ASSERT_TRUE(player.connect());
    player.join(12, 2);
    player.ready();
    ASSERT_TRUE(player.pollUntil([&] { return player.scoresSeen >= 1; }, 60000));
    // The landlord wins or loses twice what each peasant loses or wins, and
    // the unit is at least the base score of 10.
    std::array<int64_t, 3> scores = player.lastScores;
    std::sort(scores.begin(), scores.end(), [](int64_t x, int64_t y) { return std::llabs(x) < std::llabs(y); });
    EXPECT_GE(std::llabs(scores[0]), 10);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(scores[2], -2 * scores[0]);

    // A forged ticket is refused, and says so in one log line.
    LordTestClient forger(m_port, 4243, *m_key);
    ASSERT_TRUE(forger.connect());
    forger.joinWithTicket(12, 1, "4243.120001.99999999999.00");
    ASSERT_TRUE(forger.pollUntil([&] { return !forger.notices.empty(); }, 10000));
    EXPECT_EQ(forger.notices.front(), 3011u);

    player.disconnect();
    forger.disconnect();
    platform::os::terminate(m_pid);
    EXPECT_EQ(platform::os::waitExit(m_pid, 10000), 0);
    m_pid = -1;

    std::string log = e2e::readFile(m_logPath);
    EXPECT_NE(log.find("gamed: lord tables on 127.0.0.1:" + std::to_string(m_port)), std::string::npos);
    EXPECT_NE(log.find("join with an invalid seat ticket"), std::string::npos);
    EXPECT_NE(log.find("gamed: stopped"), std::string::npos);
    // The ticket itself never reaches the log.
    EXPECT_EQ(log.find("99999999999"), std::string::npos);
}

// Started with a soft open-files limit far below its hard one, gamed takes
// what the hard one allows; silent connections from many addresses that
// would fill it make room, oldest first, for a seated player's join.
TEST_F(GamedProcess, ASeatedPlayerJoinsWhileSilentConnectionsFillTheServer)
{
    m_openFilesSoft = 40;
    m_openFilesHard = 160;
    ASSERT_TRUE(startGamed({"--bot-wait-ms", "100", "--bot-act-ms", "10", "--settle-deadline-ms", "600000"}));
    std::vector<std::unique_ptr<FrameTestClient>> silent;
    // Eight addresses, each just under its cap of connections without a
    // join: more than the descriptors of the server hold.
    for (uint32_t address = 0; address < 8; ++address)
        for (int i = 0; i < 30; ++i) {
            auto c = std::make_unique<FrameTestClient>(m_port);
            if (c->connectFrom(0x7F000A01 + address))
                silent.push_back(std::move(c));
        }
    ASSERT_GT(silent.size(), 160u);
    LordTestClient player(m_port, 4242, *m_key);
    ASSERT_TRUE(player.connect());
    const auto asked = std::chrono::steady_clock::now();
    player.join(12, 2);
    player.ready();
    EXPECT_TRUE(player.pollUntil([&] { return player.handsStartedCount() >= 1; }, 60000));
    std::printf("%zu silent connections; the seated player's hand began %.0f ms after the join\n", silent.size(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
    // The oldest silent connection was closed for the newer ones.
    EXPECT_TRUE(silent.front()->waitClosed(30000));
}

}
