// Whole system: every card client at a table of the real gamed, which dies
// mid-hand (SIGKILL) and is started again on its port. Each client asks
// whether to reconnect; the players answer yes once the server is back; the
// new server knows no table, so each client sits at it anew with its seat
// ticket, and the table plays its next hand to the end.
#include "CardTableRun.h"

#include <fstream>
#include <sys/stat.h>

namespace {

struct ReconnectCase {
    const char* game;
    const char* program;
    uint32_t seatForm;
    std::vector<std::string> names;
    uint32_t firstUser;
    const char* launchParameter;
    // A picture alice takes while the hand runs (her first decision, or a trick to follow).
    const char* midHandShot;
    // How a client shows a hand's end: a line of its log, or (none) a notice to the lobby.
    const char* handOverLine;
    uint32_t handOverNotice;
    std::vector<std::string> gamedArgs;
};

std::string caseName(const ::testing::TestParamInfo<ReconnectCase>& info) { return info.param.game; }

const ReconnectCase kCases[] = {
    {"lord", LORD_PATH, 4, {"alice", "bob", "carol"}, 101, "", "midhand", "hand over", 0,
     {"--bot-wait-ms", "600000", "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "2000", "--seed", "11"}},
    {"pig", PIG_PATH, 4, {"alice", "bob", "carol", "dave"}, 101, "", "trick", "hand over", 0,
     {"--rule-mode", "0", "--bot-wait-ms", "600000", "--bot-act-ms", "150", "--turn-seconds", "30", "--trick-pause-ms",
      "300", "--next-hand-ms", "2000", "--seed", "7"}},
    {"crest", CREST_PATH, 4, {"alice", "bob", "carol"}, 101, "", "midhand", "deal over", 0,
     {"--bot-wait-ms", "600000", "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "2000", "--seed", "7"}},
    {"ladder", LADDER_PATH, 10, {"alice", "bob", "carol", "dave"}, 201, "3", "midhand", nullptr, 3031,
     {"--bot-wait-ms", "600000", "--bot-act-ms", "100", "--turn-seconds", "20", "--next-hand-ms", "1000", "--seed", "21"}},
    {"dice", DICE_PATH, 4, {"alice", "bob"}, 301, "", "turn", "hand over", 0,
     {"--bot-wait-ms", "600000", "--turn-seconds", "20", "--next-hand-ms", "1000", "--seed", "5"}},
};

class CardReconnectE2e : public e2e::CardTableRun, public ::testing::WithParamInterface<ReconnectCase> {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        m_gate = m_folder + "/server-back";
        setenv("ATRIUM_MSGBOX_GATE", m_gate.c_str(), 1);
        setUpClients(GetParam().program, GetParam().seatForm, GetParam().names);
    }
    void TearDown() override
    {
        unsetenv("ATRIUM_MSGBOX_GATE");
        CardTableRun::TearDown();
    }
    int handsOver(size_t i)
    {
        const ReconnectCase& c = GetParam();
        return c.handOverLine ? e2e::occurrences(clientLog(i), c.handOverLine) : m_seats[i].noticed(c.handOverNotice);
    }

    std::string m_gate;
};

TEST_P(CardReconnectE2e, AfterTheServerRestartsMidHandEveryClientSitsAgainAndPlaysTheNextHand)
{
    const ReconnectCase& c = GetParam();
    ASSERT_TRUE(startGamed(c.game, c.gamedArgs));
    for (size_t i = 0; i < c.names.size(); ++i)
        startSeat(i, c.firstUser + static_cast<uint32_t>(i), c.launchParameter);
    const std::string midHand = m_shots + "/alice-" + c.midHandShot + ".ppm";
    struct stat st;
    ASSERT_TRUE(pumpUntil([&] { return ::stat(midHand.c_str(), &st) == 0; }, 150000)) << clientLog(0);

    ASSERT_TRUE(crashAndRestartGamed());
    for (e2e::ClientSeat& s : m_seats)
        s.pump();
    std::vector<int> joinsBefore;
    for (const e2e::ClientSeat& s : m_seats)
        joinsBefore.push_back(s.joinsForwarded);
    // Every client has asked by now or will ask; the answers come now that the server is back.
    std::ofstream(m_gate).put('\n');

    // Each sits anew: the new server's seat list, passed on to the lobby. What
    // the old server sent was shown before that.
    ASSERT_TRUE(pumpUntil([&] {
        for (size_t i = 0; i < m_seats.size(); ++i)
            if (m_seats[i].joinsForwarded <= joinsBefore[i])
                return false;
        return true;
    }, 120000)) << clientLog(0) << "\n--- gamed ---\n" << e2e::readFile(m_logPath);
    std::vector<int> before;
    for (size_t i = 0; i < m_seats.size(); ++i)
        before.push_back(handsOver(i));
    // And the table plays a hand to its end.
    ASSERT_TRUE(pumpUntil([&] {
        for (size_t i = 0; i < m_seats.size(); ++i)
            if (handsOver(i) <= before[i])
                return false;
        return true;
    }, 240000)) << clientLog(0);
    for (size_t i = 0; i < m_seats.size(); ++i) {
        SCOPED_TRACE(c.names[i]);
        EXPECT_GE(e2e::occurrences(clientLog(i), "与服务器的连接断开，是否重连？ -> Yes"), 1);
        EXPECT_FALSE(m_seats[i].closed);
    }
    std::string served = e2e::readFile(m_logPath);
    EXPECT_EQ(served.find("command before a verified join"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryCardClient, CardReconnectE2e, ::testing::ValuesIn(kCases), caseName);

}
