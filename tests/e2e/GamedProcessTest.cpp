// The real gamed program: started as a player's machine would start it, one
// hand played against it with server-side players, then stopped with SIGTERM.
#include "LordTestClient.h"

#include "servers/common/SeatTicket.h"
#include "servers/gamed/TableGame.h"

#include "foundation/core/CzThread.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GamedProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/gamed-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_keyPath = m_folder + "/ticket.key";
        m_logPath = m_folder + "/gamed.log";
        auto key = servers::TicketKey::loadOrCreate(m_keyPath, true);
        ASSERT_TRUE(key);
        m_key = std::make_unique<servers::TicketKey>(*key);
        gamed::registerServerCommands("lord");
    }

    void TearDown() override
    {
        if (m_pid > 0) {
            platform::os::terminate(m_pid);
            platform::os::waitExit(m_pid, 10000);
        }
        std::system(("rm -rf " + m_folder).c_str());
    }

    // Starts gamed on a port of its choosing, with its output in the log
    // file; true once it has written the port it listens on.
    bool startGamed(std::vector<std::string> extra)
    {
        std::string portFile = m_folder + "/port";
        std::vector<std::string> args = {"/bin/sh", "-c",
                                         std::string("exec \"$0\" \"$@\" >") + m_logPath + " 2>&1", GAMED_PATH,
                                         "--game", "lord", "--port", "0", "--port-file", portFile,
                                         "--ticket-key", m_keyPath};
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = platform::os::spawn("/bin/sh", args, {});
        if (m_pid <= 0)
            return false;
        for (int i = 0; i < 400; ++i) {
            std::string text = readFile(portFile);
            if (!text.empty()) {
                m_port = static_cast<uint16_t>(std::stoul(text));
                return m_port != 0;
            }
            if (!platform::os::isAlive(m_pid))
                return false;
            NzFoundation::CzThread::sleep(25);
        }
        return false;
    }

    std::string m_folder, m_keyPath, m_logPath;
    std::unique_ptr<servers::TicketKey> m_key;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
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

    std::string log = readFile(m_logPath);
    EXPECT_NE(log.find("gamed: lord tables on 127.0.0.1:" + std::to_string(m_port)), std::string::npos);
    EXPECT_NE(log.find("join with an invalid seat ticket"), std::string::npos);
    EXPECT_NE(log.find("gamed: stopped"), std::string::npos);
    // The ticket itself never reaches the log.
    EXPECT_EQ(log.find("99999999999"), std::string::npos);
}

}
