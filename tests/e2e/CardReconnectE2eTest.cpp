// Whole system: every card client at a table of the real gamed, which dies
// mid-hand (SIGKILL) and is started again on its port. Each client asks
// whether to reconnect; the players answer yes once the server is back; the
// new server knows no table, so each client sits at it anew with its seat
// ticket, and the table plays its next hand to the end.
#include "CardTableRun.h"
#include "BoxCaption.h" // after gtest: Xlib's macros
#include "XStacking.h"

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
    const char* title; // the table window's
};

std::string caseName(const ::testing::TestParamInfo<ReconnectCase>& info) { return info.param.game; }

const ReconnectCase kCases[] = {
    {"lord", LORD_PATH, 4, {"alice", "bob", "carol"}, 101, "", "midhand", "hand over", 0,
     {"--bot-wait-ms", "600000", "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "2000", "--seed", "11"}, "斗地主"},
    {"pig", PIG_PATH, 4, {"alice", "bob", "carol", "dave"}, 101, "", "trick", "hand over", 0,
     {"--rule-mode", "0", "--bot-wait-ms", "600000", "--bot-act-ms", "150", "--turn-seconds", "30", "--trick-pause-ms",
      "300", "--next-hand-ms", "2000", "--seed", "7"}, "拱猪"},
    {"crest", CREST_PATH, 4, {"alice", "bob", "carol"}, 101, "", "midhand", "deal over", 0,
     {"--bot-wait-ms", "600000", "--bot-act-ms", "500", "--turn-seconds", "30", "--next-hand-ms", "2000", "--seed", "7"}, "冠徽"},
    {"ladder", LADDER_PATH, 10, {"alice", "bob", "carol", "dave"}, 201, "3", "midhand", nullptr, 3031,
     {"--bot-wait-ms", "600000", "--bot-act-ms", "100", "--turn-seconds", "20", "--next-hand-ms", "1000", "--seed", "21"}, "攀梯"},
    {"dice", DICE_PATH, 4, {"alice", "bob"}, 301, "", "turn", "hand over", 0,
     {"--bot-wait-ms", "600000", "--turn-seconds", "20", "--next-hand-ms", "1000", "--seed", "5"}, "酒吧骰子"},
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

// The player leaves while a question of the table is open on the screen: the
// reconnect question after the server died mid-hand, when the session ends
// (SIGTERM), also after he tried to close the table window under it (the
// question holds its table: nothing closes, nothing more is asked, and a
// press on the table brings the question back in front); the reconnect
// question after the server died while he sat with no hand running, and the
// landlord table's refusal of an invalid seat, when the session ends. The
// question answers as closed and the program ends by itself, having told the
// lobby once that the player left. Alice plays alone with server players,
// or sits alone where no hand runs.
TEST_P(CardReconnectE2e, LeavingWhileATableQuestionIsOpenEndsTheProgramAndTellsTheLobbyOnce)
{
    const ReconnectCase& c = GetParam();
    enum class Leave { SigtermAtReconnect, CloseAtReconnect, SigtermAtReconnectWithNoHand, SigtermAtBadSeat };
    struct Row {
        const char* name;
        Leave how;
        bool lordOnly;
    };
    const Row rows[] = {
        {"SIGTERM with the reconnect question open", Leave::SigtermAtReconnect, false},
        {"window closed with the reconnect question open, then SIGTERM", Leave::CloseAtReconnect, false},
        {"SIGTERM with the reconnect question open and no hand running", Leave::SigtermAtReconnectWithNoHand, false},
        {"SIGTERM with the invalid-seat box open", Leave::SigtermAtBadSeat, true},
    };
    e2e::XPlayer x;
    ASSERT_TRUE(x.ok());
    // The server's players sit at once; or never, where alice is to sit alone.
    std::vector<std::string> args = c.gamedArgs;
    args.insert(args.end(), {"--bot-wait-ms", "200"});
    // Titles of the table window, and of the questions that carry no caption of their own.
    const std::string frameTitle = c.title;
    auto windowsTitled = [&](const std::string& title) {
        int n = 0;
        e2e::XPlayer::Area a;
        x.find([&](const std::string& t) { return t == title; }, a, [&](const e2e::XPlayer::Area&) { ++n; return false; });
        return n;
    };
    for (const Row& row : rows) {
        if (row.lordOnly && std::string(c.game) != "lord")
            continue;
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(startGamed(c.game, row.how == Leave::SigtermAtReconnectWithNoHand ? c.gamedArgs : args));
        const std::string midHand = m_shots + "/alice-" + c.midHandShot + ".ppm";
        std::remove(midHand.c_str());
        std::remove((m_folder + "/alice.log").c_str());
        // Its questions show as windows, and nobody answers them.
        unsetenv("ATRIUM_MSGBOX");
        unsetenv("ATRIUM_MSGBOX_GATE");
        std::unique_ptr<servers::TicketKey> foreign;
        if (row.how == Leave::SigtermAtBadSeat)
            foreign = std::make_unique<servers::TicketKey>(*servers::TicketKey::loadOrCreate(m_folder + "/foreign.key", true));
        startSeat(0, c.firstUser, c.launchParameter, foreign.get());
        setenv("ATRIUM_MSGBOX", "auto", 1);
        setenv("ATRIUM_MSGBOX_GATE", m_gate.c_str(), 1);
        e2e::ClientSeat& alice = m_seats[0];
        e2e::XPlayer::Area box;
        if (row.how == Leave::SigtermAtBadSeat) {
            // The refusal's box takes the table's title beside the table itself.
            ASSERT_TRUE(e2e::XPlayer::waitFor([&] { return windowsTitled(frameTitle) >= 2; }, 120000)) << clientLog(0);
        } else if (row.how == Leave::SigtermAtReconnectWithNoHand) {
            // Seated (the join reply passed on to the lobby), and nobody to play with.
            ASSERT_TRUE(pumpUntil([&] { return alice.joinsForwarded >= 1; }, 120000)) << clientLog(0);
            ASSERT_TRUE(killGamed());
            ASSERT_TRUE(x.waitWindow("提示", box, 60000)) << clientLog(0);
        } else {
            struct stat st;
            ASSERT_TRUE(pumpUntil([&] { return ::stat(midHand.c_str(), &st) == 0; }, 150000)) << clientLog(0);
            ASSERT_TRUE(killGamed());
            ASSERT_TRUE(x.waitWindow("提示", box, 60000)) << clientLog(0);
        }
        alice.pump();
        ASSERT_EQ(alice.quitsSent, 0);
        if (row.how != Leave::SigtermAtBadSeat) {
            // The question offers no close, so no window manager draws its
            // caption: the box shows 提示 itself.
            e2e::CaptionBandSeen seen;
            EXPECT_TRUE(e2e::captionBandShows(x, box, U'提', seen))
                << "the caption's 提 matches " << seen.glyph << ", another character " << seen.other;
        }
        if (row.how == Leave::CloseAtReconnect) {
            // The table given the keyboard, closed from the window manager, then
            // pressed (off the question): the press comes after the close, so
            // whatever the close did shows by the time the question is in front.
            e2e::XPlayer::Area table;
            ASSERT_TRUE(x.find(frameTitle, table));
            x.focus(table);
            x.close(table);
            const int pressX = box.x > table.x + 40 ? table.x + 20 : table.x + table.width - 20;
            x.click(pressX, table.y + table.height / 2);
            EXPECT_TRUE(pumpUntil([&] { return xstacking::inFront(x.display(), box.window, {table.window}); }, 30000))
                << "active " << xstacking::active(x.display()) << "\n" << clientLog(0);
            EXPECT_TRUE(alice.harness->isAlive()) << "the close ended the program\n" << clientLog(0);
            EXPECT_EQ(e2e::occurrences(clientLog(0), "the quit question is open"), 0) << clientLog(0);
            int boxes = 0;
            e2e::XPlayer::Area any;
            // The reconnect question, and any quit question (it bears its table's title).
            x.find([&](const std::string& t) { return t == "提示" || t == frameTitle; }, any, [&](const e2e::XPlayer::Area& a) {
                boxes += a.window != table.window && a.width < 500 && a.height < 200;
                return false;
            });
            EXPECT_EQ(boxes, 1) << "the boxes shown\n" << clientLog(0);
        }
        alice.harness->terminate();
        const int code = alice.harness->wait(60000);
        alice.pump();
        EXPECT_EQ(code, 0) << "ends by itself, cleanly\n" << clientLog(0);
        EXPECT_EQ(alice.quitsSent, 1) << clientLog(0);
        alice.harness.reset();
        if (m_pid > 0)
            ASSERT_TRUE(killGamed());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCardClient, CardReconnectE2e, ::testing::ValuesIn(kCases), caseName);

}
