// Whole system: the real gamed on a loopback port and three real lord
// programs, each started by the pipe harness exactly as the lobby starts it,
// with the test policies on (take-over after the first decision, ready by
// itself, message boxes answered, table pictures written). They play whole
// hands; one is ended mid-hand and started again and plays on; one leaves
// between hands and the others see its seat free; the pictures are checked
// by their pixels.
#include "CardTableRun.h"

#include "OwnDisplay.h" // after gtest: Xlib's macros
#include "XTopLevels.h"

#include <algorithm>

namespace {

using e2e::occurrences;
using e2e::Picture;

constexpr uint32_t kHandBegins = 3028;
constexpr uint32_t kLeftDuringHand = 2008;
constexpr uint32_t kStays = 2104;

class LordTableE2e : public e2e::CardTableRun {
protected:
    static constexpr uint32_t kUsers[3] = {101, 102, 103};

    void SetUp() override
    {
        GamedRun::SetUp();
        setUpClients(LORD_PATH, 4, {"alice", "bob", "carol"});
    }

    bool startGamed()
    {
        return CardTableRun::startGamed("lord", {"--bot-wait-ms", "600000", "--bot-act-ms", "500", "--turn-seconds",
                                                 "30", "--next-hand-ms", "6000", "--seed", "11"});
    }
    void startSeat(int i) { CardTableRun::startSeat(static_cast<size_t>(i), kUsers[i]); }
    int handsOver(int i) { return occurrences(clientLog(i), "hand over"); }
};

// A session's end (SIGTERM) in a running hand: the program leaves the table
// as its confirmed quit does, unasked, and ends by itself; the server plays
// its seat on and the others finish the hand.
TEST_F(LordTableE2e, SigtermMidHandLeavesTheTableAsTheQuitDoesAndEnds)
{
    ASSERT_TRUE(startGamed());
    for (int i = 0; i < 3; ++i)
        startSeat(i);
    ASSERT_TRUE(pumpUntil([&] { return everySeatNoticed(kHandBegins, 1); }, 150000));
    m_seats[2].harness->terminate();
    const int code = m_seats[2].harness->wait(120000);
    EXPECT_GE(code, 0) << "still running";
    EXPECT_LT(code, 128) << "ended by the signal itself, not by its own close";
    m_seats[2].pump(); // what it sent before it ended
    EXPECT_EQ(m_seats[2].quitsSent, 1) << clientLog(2);
    EXPECT_TRUE(pumpUntil([&] { return handsOver(0) >= 1 && handsOver(1) >= 1; }, 240000)) << clientLog(0);
}

// The session ends (SIGTERM) while the quit question the lobby's quit raised
// is open: the program leaves the table once, unasked, and does not then
// also tell the lobby that the player stays.
TEST_F(LordTableE2e, SigtermWhileTheQuitQuestionIsOpenLeavesTheTableOnce)
{
    ASSERT_TRUE(startGamed());
    startSeat(0);
    startSeat(1);
    // Carol's program shows its questions as windows; its message boxes the driver answers.
    unsetenv("ATRIUM_MSGBOX");
    setenv("ATRIUM_MSGBOX_GATE", (m_folder + "/never").c_str(), 1);
    startSeat(2);
    setenv("ATRIUM_MSGBOX", "auto", 1);
    unsetenv("ATRIUM_MSGBOX_GATE");
    ASSERT_TRUE(pumpUntil([&] { return everySeatNoticed(kHandBegins, 1); }, 150000));
    ASSERT_TRUE(m_seats[2].harness->sendQuit());
    ASSERT_TRUE(pumpUntil([&] { return occurrences(clientLog(2), "the quit question is open") >= 1; }, 60000))
        << clientLog(2);
    m_seats[2].harness->terminate();
    const int code = m_seats[2].harness->wait(120000);
    EXPECT_GE(code, 0) << "still running";
    m_seats[2].pump();
    EXPECT_EQ(m_seats[2].noticed(kLeftDuringHand), 1);
    EXPECT_EQ(m_seats[2].quitsSent, 1) << clientLog(2);
    EXPECT_EQ(m_seats[2].noticed(kStays), 0);
}

TEST_F(LordTableE2e, ThreeClientsPlayWholeHandsSurviveARestartAndSeeASeatFreed)
{
    ASSERT_TRUE(startGamed());
    for (int i = 0; i < 3; ++i)
        startSeat(i);
    // Everyone joined and forwarded the join reply; the first hand begins.
    ASSERT_TRUE(pumpUntil([&] { return everySeatNoticed(kHandBegins, 1); }, 150000));
    for (e2e::ClientSeat& s : m_seats)
        EXPECT_GE(s.joinsForwarded, 1);

    // Mid-hand, carol's program ends; a new one takes her seat again and plays on.
    platform::os::terminateNow(m_seats[2].harness->processId());
    EXPECT_GE(m_seats[2].harness->wait(120000), 0);
    startSeat(2);
    ASSERT_TRUE(pumpUntil([&] { return m_seats[2].joinsForwarded >= 1; }, 60000));
    // The hand ends for everyone (the restarted client from its snapshot) and the
    // next one is played to its end; right after it, between hands, bob leaves.
    ASSERT_TRUE(pumpUntil([&] { return handsOver(1) >= 2; }, 240000)) << clientLog(2);
    m_seats[1].harness->sendQuit();
    EXPECT_TRUE(pumpUntil([&] { return m_seats[2].noticed(kHandBegins) >= 1; }, 60000));
    // A restarted client that came back after its first hand ended sees the
    // second one end at the same moment bob does, not necessarily before.
    EXPECT_TRUE(pumpUntil([&] { return handsOver(2) >= 1; }, 60000));
    EXPECT_TRUE(pumpUntil([&] { return handsOver(0) >= 2; }, 60000));

    // The others see his seat free.
    ASSERT_TRUE(pumpUntil([&] { return occurrences(clientLog(0), "user 102 left seat 1") >= 1
                                       && occurrences(clientLog(2), "user 102 left seat 1") >= 1; }, 60000));

    // The pictures alice's program wrote.
    Picture mid;
    ASSERT_TRUE(mid.load(m_shots + "/alice-midhand.ppm"));
    ASSERT_EQ(mid.width, 1028u);
    ASSERT_EQ(mid.height, 744u);
    int c = (1028 - 54) / 2;
    // The rivals' piles with their counts in white.
    EXPECT_GT(mid.bright(219, 69, 87, 150), 30) << "left count";
    EXPECT_GT(mid.bright(1028 - 87 - 273, 69, 87, 150), 30) << "right count";
    // The own hand: 17 or 20 faces, light cards across the row.
    EXPECT_GT(mid.bright(c - 172, 744 - 201, 20 * 16 + 87, 114, 180), (20 * 16 + 87) * 114 / 3) << "own hand";
    // Every seat is filled: each name and honour stands whole under its picture
    // (the wealth line below carries a gold coin).
    e2e::expectNamesWhole(mid, {{"carol", 90, 178, 110, 30}, {"bob", 1028 - 231, 178, 110, 30},
                                {"alice", c - 288, 744 - 122, 110, 30}});
    // The clock beside the own seat and the bid buttons.
    EXPECT_GT(mid.marked(((1028 - 54) >> 1) - 43, 744 - 365, 87, 54), 200) << "clock";
    EXPECT_GT(mid.marked(c - 121, 744 - 302, 242, 62), 2000) << "bid buttons";

    Picture end;
    ASSERT_TRUE(end.load(m_shots + "/alice-handend.ppm"));
    // The other hands revealed face up: the left one fanned from (90, 240), the
    // right one ending 144 pixels before the edge at y 285 (the winner's is empty).
    int left = end.bright(90, 240, 87, 114, 180), right = end.bright(1028 - 144 - 87, 285, 87, 114, 180);
    EXPECT_GT(std::max(left, right), 87 * 114 / 3) << "revealed hands " << left << " " << right;
    // The result popup shows its table of figures.
    expectResultPictured();
}

// The table opens centred along the top of the screen, whatever its width:
// its frame's corner (the window manager's frame where one runs) at
// x = (screen width - 1028) / 2, y = 0, a place the window manager keeps.
TEST_F(LordTableE2e, TheTableOpensCentredAlongTheTopOfTheScreen)
{
    struct Screen {
        int width, height;
    };
    const Screen screens[] = {{1600, 1200}, {1280, 1024}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        e2e::OwnDisplay display;
        ASSERT_TRUE(display.start(s.width, s.height)) << "no display of that size";
        // The server's players take the other seats at once: the full table shows.
        ASSERT_TRUE(CardTableRun::startGamed("lord", {"--bot-wait-ms", "100", "--bot-act-ms", "500", "--turn-seconds",
                                                      "30", "--next-hand-ms", "6000", "--seed", "11"}));
        startSeat(0);
        xtest::XTopLevels x;
        ASSERT_TRUE(x.ok());
        ASSERT_EQ(DisplayWidth(x.display(), DefaultScreen(x.display())), s.width);
        ::Window frame = 0;
        EXPECT_TRUE(pumpUntil([&] { return (frame = x.byTitle("斗地主")) && x.viewable(frame); }, 150000))
            << "the table never showed\n" << clientLog(0);
        if (frame) {
            const xtest::XTopLevels::Geometry at = x.geometry(frame);
            EXPECT_EQ(at.x, (s.width - 1028) / 2) << at;
            EXPECT_EQ(at.y, 0) << at;
        }
        m_seats[0].harness->terminate();
        EXPECT_GE(m_seats[0].harness->wait(60000), 0);
        m_seats[0].harness.reset();
        ASSERT_TRUE(killGamed());
    }
}

}
