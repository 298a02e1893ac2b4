// Whole system: a card client plays with the real gamed's players until its
// hand is dealing or its turn clock runs, when gamed dies (SIGKILL). The
// server comes back with nobody to seat beside the player, who answers 是:
// no card of the lost deal lies on the table, and what the screen shows of
// it stands still from then on (no card dealt on, no clock counting), as a
// table with no hand does. The server then seats its players again, and the
// next hand plays to its end.
#include "CardTableRun.h"
#include "XPlayer.h"

#include <fstream>
#include <sys/stat.h>

namespace {

// What alice's table waits in when the server dies.
enum class Phase { Dealing, OwnTurnClock };

struct LostHandCase {
    const char* name;
    const char* game;
    const char* program;
    uint32_t seatForm;
    std::vector<std::string> names; // alice, then the seats the server fills
    uint32_t firstUser;
    const char* launchParameter;
    Phase phase;
    // How the client shows the deal has begun: a line of its log, or (none) a notice to the lobby.
    const char* dealLine;
    uint32_t dealNotice;
    const char* handOverLine;
    uint32_t handOverNotice;
    std::vector<std::string> gamedArgs;
    const char* title; // the table window's
};

std::string caseName(const ::testing::TestParamInfo<LostHandCase>& info) { return info.param.name; }
void PrintTo(const LostHandCase& c, std::ostream* os) { *os << c.name; }

const LostHandCase kCases[] = {
    {"lord_dealing", "lord", LORD_PATH, 4, {"alice"}, 101, "", Phase::Dealing, "the cards are being dealt", 0, "hand over", 0,
     {"--bot-act-ms", "300", "--turn-seconds", "30", "--next-hand-ms", "1000", "--seed", "11"}, "斗地主"},
    {"crest_dealing", "crest", CREST_PATH, 4, {"alice"}, 101, "", Phase::Dealing, "the cards are being dealt", 0, "deal over", 0,
     {"--bot-act-ms", "300", "--turn-seconds", "30", "--next-hand-ms", "1000", "--seed", "7"}, "冠徽"},
    {"ladder_dealing", "ladder", LADDER_PATH, 10, {"alice"}, 201, "3", Phase::Dealing, nullptr, 3030, nullptr, 3031,
     {"--bot-act-ms", "100", "--turn-seconds", "20", "--next-hand-ms", "1000", "--seed", "21"}, "攀梯"},
    {"dice_turn_clock", "dice", DICE_PATH, 4, {"alice"}, 301, "", Phase::OwnTurnClock, nullptr, 0, "hand over", 0,
     {"--turn-seconds", "30", "--next-hand-ms", "1000", "--seed", "5"}, "酒吧骰子"},
};

class CardLostHandE2e : public e2e::CardTableRun, public ::testing::WithParamInterface<LostHandCase> {
protected:
    void SetUp() override
    {
        GamedRun::SetUp();
        m_gate = m_folder + "/server-back";
        setenv("ATRIUM_MSGBOX_GATE", m_gate.c_str(), 1);
        setUpClients(GetParam().program, GetParam().seatForm, GetParam().names);
        // The tables' own pauses as shipped: the deal lasts long enough to be caught.
        setenv("ATRIUM_PAUSE_PERCENT", "100", 1);
    }
    void TearDown() override
    {
        unsetenv("ATRIUM_MSGBOX_GATE");
        CardTableRun::TearDown();
    }
    int handsOver()
    {
        const LostHandCase& c = GetParam();
        return c.handOverLine ? e2e::occurrences(clientLog(0), c.handOverLine) : m_seats[0].noticed(c.handOverNotice);
    }
    // gamed dies and comes back with the arguments given (the reconnect
    // question, asked meanwhile, waits for the gate: the table's timers stand
    // while it is open); then alice answers 是 and sits at it anew.
    void restartGamedAndAnswerYes(const std::vector<std::string>& args)
    {
        std::remove(m_gate.c_str());
        m_seats[0].pump();
        const int joins = m_seats[0].joinsForwarded;
        ASSERT_TRUE(killGamed());
        m_extra = args;
        ASSERT_TRUE(launchGamed(std::to_string(m_port)));
        std::ofstream(m_gate).put('\n');
        ASSERT_TRUE(pumpUntil([&] { return m_seats[0].joinsForwarded > joins; }, 120000)) << clientLog(0);
    }

    std::string m_gate;
};

TEST_P(CardLostHandE2e, AfterTheServerDiesWhileTheHandRunsTheTableStandsStillThenPlaysTheNextHand)
{
    const LostHandCase& c = GetParam();
    std::vector<std::string> seatAtOnce = c.gamedArgs, seatNever = c.gamedArgs;
    seatAtOnce.insert(seatAtOnce.end(), {"--bot-wait-ms", "200"});
    seatNever.insert(seatNever.end(), {"--bot-wait-ms", "600000"});
    ASSERT_TRUE(startGamed(c.game, seatAtOnce));
    startSeat(0, c.firstUser, c.launchParameter);
    e2e::XPlayer x;
    ASSERT_TRUE(x.ok());

    // The phase: the server dies as soon as the deal begins; or once the
    // turn clock runs, from alice's first decision, which she pictures.
    if (c.phase == Phase::Dealing) {
        ASSERT_TRUE(pumpUntil([&] {
            return c.dealLine ? e2e::occurrences(clientLog(0), c.dealLine) >= 1 : m_seats[0].noticed(c.dealNotice) >= 1;
        }, 150000)) << clientLog(0);
    } else {
        const std::string turn = m_shots + "/alice-turn.ppm";
        struct stat st;
        ASSERT_TRUE(pumpUntil([&] { return ::stat(turn.c_str(), &st) == 0; }, 150000)) << clientLog(0);
    }
    ASSERT_NO_FATAL_FAILURE(restartGamedAndAnswerYes(seatNever));

    // From now on the table's middle (between its bars) stands still: once
    // what 是 cleared is drawn, nothing of the lost hand comes back.
    e2e::XPlayer::Area table;
    ASSERT_TRUE(x.waitWindow(c.title, table, 30000));
    auto middle = [&] {
        e2e::XPlayer::Area a = table;
        a.y += 45;
        a.height -= 45 + 75;
        return x.picture(a);
    };
    NzFoundation::CzThread::sleep(1500);
    const atriume2e::Picture cleared = middle();
    ASSERT_GT(cleared.width, 0u);
    // No card of the lost deal lies there: a card's face alone is some 6000
    // white pixels; the names, figures and buttons of a table with no hand
    // under 1000.
    auto white = [](uint32_t p) { return (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) >= 200 && (p & 0xFF) >= 200; };
    if (c.phase == Phase::Dealing)
        EXPECT_LT(cleared.count(0, 0, cleared.width, cleared.height, white), 3000u) << "cards of the lost deal";
    for (int i = 0; i < 8; ++i) {
        NzFoundation::CzThread::sleep(500);
        const atriume2e::Picture now = middle();
        ASSERT_EQ(now.width, cleared.width);
        size_t changed = 0;
        for (uint32_t y = 0; y < now.height; ++y)
            for (uint32_t px = 0; px < now.width; ++px)
                changed += now.at(px, y) != cleared.at(px, y);
        ASSERT_EQ(changed, 0u) << (i + 1) * 500 << " ms on, pixels of the table changed\n" << clientLog(0);
    }

    // The server's players sit again: the next hand plays to its end.
    const int before = handsOver();
    ASSERT_NO_FATAL_FAILURE(restartGamedAndAnswerYes(seatAtOnce));
    ASSERT_TRUE(pumpUntil([&] { return handsOver() > before; }, 240000)) << clientLog(0);
    EXPECT_FALSE(m_seats[0].closed);
    EXPECT_EQ(e2e::readFile(m_logPath).find("command before a verified join"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CardClients, CardLostHandE2e, ::testing::ValuesIn(kCases), caseName);

}
