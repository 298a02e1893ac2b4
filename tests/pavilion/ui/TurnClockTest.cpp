// The turn clock of every type: how long it runs, a start before the movie is
// ready, and what its time-out does.
#include "DialogTableFixture.h"

#include "platform/movie/ClockMovie.h"
#include "platform/movie/DiceMovie.h"

using namespace mjdialogtest;

namespace {

class TurnClockTest : public DialogTableFixture {
public:
    platform::movie::ClockMovie* clockMovie()
    {
        IuFlashView* m = dialogs().clock().movie();
        return m ? dynamic_cast<platform::movie::ClockMovie*>(m->movieHost().standIn()) : nullptr;
    }
    // The movie loads and reports that it is ready.
    void movieReady() { advance(dialogs().clock().movie(), 10); }
};

TEST_F(TurnClockTest, StartsBeforeTheMovieAreKeptAndTheLastOneRuns)
{
    CuStopWatch& clock = dialogs().clock();
    ASSERT_NE(clock.movie(), nullptr);
    // The view already exists while the movie is still loading. The starts below need this state,
    // or they would run at once instead of being held.
    ASSERT_FALSE(clock.isReady());
    EXPECT_FALSE(clock.start(5));
    // False here means not running yet, not refused. The 7 replaces the held 5, which is why the
    // movie shows 7 once it is ready.
    EXPECT_FALSE(clock.start(7));
    EXPECT_FALSE(clock.isShown());
    movieReady();
    ASSERT_TRUE(clock.isReady());
    ASSERT_NE(clockMovie(), nullptr);
    EXPECT_TRUE(clockMovie()->running());
    EXPECT_EQ(clockMovie()->secondsShown(), 7u);
    EXPECT_TRUE(clock.isShown());
    // The clock stands just above the table's centre.
    const platform::window::WindowRect r = clock.movie()->getWindow()->windowRect();
    EXPECT_EQ(r.left, kViewWidth / 2 - 43);
    // Multiplying before dividing matters with whole numbers: 44 / 100 taken first would give 0.
    EXPECT_EQ(r.top, 44 * kViewHeight / 100);
}

TEST_F(TurnClockTest, NoTimeShowsNothing)
{
    movieReady();
    // The movie is ready by now, so false can only mean that the count was refused, not that the
    // start is held for later.
    EXPECT_FALSE(dialogs().clock().start(0));
    EXPECT_FALSE(dialogs().clock().start(-3));
    EXPECT_FALSE(dialogs().clock().isShown());
    EXPECT_FALSE(clockMovie()->running());
}

TEST_F(TurnClockTest, EachTypeRunsItsTimeAndActsAtItsEnd)
{
    struct Row {
        const char* name;
        uint8_t type;
        uint16_t given;
        uint32_t shown; // the server's time less what the clock keeps back
        std::vector<std::string> sentAtEnd;
    };
    // Types 1 and 2 show the given time in full. Type 3 keeps back two seconds (12 becomes 10) and
    // type 4 keeps back one (6 becomes 5).
    const Row rows[] = {
        {"verify", 1, 15, 15, {}},
        {"doubling", 2, 9, 9, {}},
        {"discard", 3, 12, 10, {"CmRequestTakeOver"}},
        {"claim", 4, 6, 5, {}},
    };
    movieReady();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = sent().size();
        // Both dialogs are put up for each row, so the checks at the end show which one the
        // time-out closes and that it leaves the other alone.
        dialogs().claimDialog().offerPeng();
        dialogs().doublingDialog().offerLaZhuang();
        table->startTurnClock(row.given, row.type);
        EXPECT_EQ(dialogs().clockType(), row.type);
        ASSERT_TRUE(clockMovie()->running());
        EXPECT_EQ(clockMovie()->secondsShown(), row.shown);
        // The two steps straddle the end. For the discard row they reach 9500 ms and then 10100 ms
        // of a 10000 ms run.
        advance(dialogs().clock().movie(), row.shown * 1000 - 500);
        EXPECT_TRUE(dialogs().clock().isShown()) << "ran out early";
        advance(dialogs().clock().movie(), 600);
        EXPECT_FALSE(dialogs().clock().isShown());
        // The argument is a running total over the rows, not this row's own count. Comparing
        // everything after the old total also catches a message that the row should not have sent.
        const std::vector<std::string>& all = sent(before + row.sentAtEnd.size());
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), row.sentAtEnd);
        // A claim offer is taken away; the doubling choice is taken away.
        EXPECT_EQ(dialogs().claimDialog().GetVisible(), row.type != 4);
        EXPECT_EQ(dialogs().doublingDialog().GetVisible(), row.type != 2);
        // Dialogs that outlived the time-out are hidden by hand, so the next row sees only what
        // its own offers put up.
        dialogs().claimDialog().SetVisible(false);
        dialogs().doublingDialog().SetVisible(false);
    }
}

TEST_F(TurnClockTest, DoublingTimeOutThrowsTheThreeDice)
{
    movieReady();
    // The throws are recorded before the clock starts, and the doubling time-out then plays them
    // in the order of their numbers.
    table->diceThrow(1, 7);
    table->diceThrow(2, 4);
    table->diceThrow(3, 11);
    table->startTurnClock(3, 2);
    advance(dialogs().clock().movie(), 3100);
    ASSERT_FALSE(dialogs().clock().isShown());
    std::vector<uint8_t> played;
    for (int step = 0; step < 3; ++step) {
        // The timer message is sent by hand, one for each throw, so lastPlayed has to be read
        // before the next message replaces it.
        ASSERT_TRUE(view->sendMessage(platform::window::MsgTimer, CuMJTableDialogs::kDiceTimer, 0) == 0);
        played.push_back(dialogs().dice().lastPlayed());
        auto* dice = dynamic_cast<platform::movie::DiceMovie*>(dialogs().dice().view()->movieHost().standIn());
        ASSERT_NE(dice, nullptr);
        EXPECT_EQ(dice->sum(), played.back());
    }
    EXPECT_EQ(played, (std::vector<uint8_t>{7, 4, 11}));
    EXPECT_EQ(dialogs().diceStep(), 1u) << "the next hand starts from the first throw";
}

TEST_F(TurnClockTest, StopBeforeTheMovieIsReadyForgetsTheStart)
{
    table->startTurnClock(9, 3);
    // Without the stop, movieReady would set the held start running, as the first test shows.
    table->stopTurnClock();
    movieReady();
    EXPECT_FALSE(dialogs().clock().isShown());
    EXPECT_FALSE(clockMovie()->running());
}

}

namespace {

// The dice movie comes to rest on faces that add up to its sum.
TEST(DiceMovie, RestsOnFacesOfItsSum)
{
    for (int sum = 2; sum <= 12; ++sum) {
        SCOPED_TRACE(sum);
        // A new movie for each sum, since one that has come to rest would fail the check that the
        // roll is still under way.
        platform::movie::DiceMovie dice;
        dice.configure({{"sum", std::to_string(sum)}});
        dice.setSize(350, 200);
        EXPECT_FALSE(dice.resting());
        dice.advance(platform::movie::DiceMovie::kDefaultRollMs);
        ASSERT_TRUE(dice.resting());
        EXPECT_EQ(dice.face(0) + dice.face(1), sum);
        EXPECT_GE(dice.face(1), 1);
        EXPECT_LE(dice.face(0), 6);
    }
    platform::movie::DiceMovie odd;
    odd.configure({{"sum", "13"}});
    EXPECT_EQ(odd.sum(), 7) << "a sum no two dice throw keeps the default";
}

}

namespace {

// The take-over notice lies over the table's middle, where the clock stands;
// the clock is a window of its own over the drawn table, so while the notice
// is up no shown clock may overlap it. Released, the running clock is back.
TEST_F(TurnClockTest, TheTakeOverNoticeIsNeverCoveredByTheClock)
{
    using platform::window::WindowRect;
    CuStopWatch& clock = dialogs().clock();
    movieReady();
    ASSERT_TRUE(clock.start(9));
    platform::window::Window* window = clock.movie()->getWindow();
    // Asks the window itself, because that is what lies over the table; clock.isShown() is the
    // clock's own answer and is checked separately after the release.
    auto shown = [&] { return window->showState() != platform::window::ShowState::Hidden; };
    ASSERT_TRUE(shown());
    auto overlaps = [](const WindowRect& a, const WindowRect& b) {
        // The comparisons are strict, so rectangles that only share an edge do not overlap: a
        // right edge at 100 and a left edge at 100 pass.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // The clock is started only once, so the second pass depends on the first release having
    // brought its window back.
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "asked");
        dialogs().setTakeOver(true, forced);
        CuCtrlTakeOverDlg& notice = dialogs().takeOverDialog();
        ASSERT_TRUE(notice.GetVisible());
        const WindowRect noticeRect{notice.GetX(), notice.GetY(), notice.GetX() + notice.GetWidth(),
                                    notice.GetY() + notice.GetHeight()};
        // Either hiding the clock or moving it clear of the notice satisfies this.
        EXPECT_FALSE(shown() && overlaps(window->windowRect(), noticeRect))
            << "the clock covers the take-over notice";
        dialogs().setTakeOver(false, false);
        EXPECT_TRUE(shown()) << "the running clock stays away";
        EXPECT_TRUE(clock.isShown());
    }
}

}
