// The table movies' stand-ins: the turn clock's countdown and its one
// "timerEnd", the side bar's calls both ways, the bulletin line, the effects
// of the landlord table, and that an idle movie asks for no drawing.

#include "MovieCallRecorder.h"
#include "TempFolder.h"

#include "platform/gfx/NullDevice.h"
#include "platform/movie/BulletinBarMovie.h"
#include "platform/movie/ClockMovie.h"
#include "platform/movie/MovieHost.h"
#include "platform/movie/MovieXml.h"
#include "platform/movie/SegmentDigits.h"
#include "platform/movie/SideBarMovie.h"
#include "platform/movie/TableEffectMovie.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>


using namespace platform::movie;

namespace {

using Recorder = MovieCallRecorder;

// Drives the table movies through one MovieHost with no window and no real time: time passes only
// when a test calls advance, and drawing goes to a null device that records text lines. The usual
// order is setSize, load, then advance(0), which makes the movie ready, and after that calls,
// mouse messages or further advances. What a movie calls out lands in the events recorder, and
// what it paints is counted by draw. Drawing also settles a pending redraw, so tests draw before
// checking that a later step asks for one.
class StandInTest : public testing::Test {
protected:
    void SetUp() override { host.setEvents(&events); }

    std::string descriptor(const std::string& text) { return m_folder.write("movie.swf", text); }
    std::string call(const std::string& name, MovieArgs args = {})
    {
        return host.callFunction(invokeXml(name, args));
    }
    // Draws on the null device as a view would; the number of draw calls.
    size_t draw()
    {
        // Dropping the old record first keeps the count to this one draw.
        device.clearRecord();
        device.beginScene();
        host.draw(device);
        device.endScene();
        // rfind with position 0 can match only at the start of the line, so it works as a prefix
        // test, and the bool adds 0 or 1.
        size_t n = 0;
        for (const std::string& line : device.record())
            n += line.rfind("drawPrimitiveUP", 0) == 0;
        return n;
    }
    // Counts since the recorder was created or its names were last cleared, so within one test the
    // numbers add up across loads.
    size_t count(const std::string& name) const
    {
        return static_cast<size_t>(std::count(events.names.begin(), events.names.end(), name));
    }

    testsupport::TempFolder m_folder{"standin"};
    // Declared before the host, hence destroyed after it: the pointer handed over in SetUp stays
    // valid for the host's whole life.
    Recorder events;
    MovieHost host;
    // The lambda is called on the spot, which lets the back buffer size be set inside a member
    // initializer.
    platform::gfx::NullDevice device{[] {
        platform::gfx::PresentParameters p;
        p.backBufferWidth = 800;
        p.backBufferHeight = 600;
        return p;
    }()};
};

}

TEST(SegmentDigits, EachDigitLightsItsBars)
{
    // The usual seven-bar figures: a top, b upper right, c lower right,
    // d bottom, e lower left, f upper left, g middle.
    const char* lit[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    // A 30 x 50 box with bars 4 wide: a probe inside each bar and clear of the others.
    const platform::gfx::Rect box{100, 200, 130, 250};
    // With bars 4 wide the upright ones fill x 100 to 104 and 126 to 130, so x = 115 meets only
    // the level bars a, g and d. The heights 212 and 238 lie in the upper and lower half, away
    // from the middle at 225.
    struct Probe {
        char bar;
        int32_t x, y;
    } probes[] = {{'a', 115, 201}, {'b', 128, 212}, {'c', 128, 238}, {'d', 115, 248},
                  {'e', 101, 238}, {'f', 101, 212}, {'g', 115, 224}};
    for (uint32_t digit = 0; digit < 10; ++digit) {
        SCOPED_TRACE(digit);
        auto bars = digitBars(digit, box, 4);
        for (const Probe& p : probes) {
            bool covered = false;
            for (const auto& r : bars)
                covered |= p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
            // Checked both ways: a bar the figure needs must cover its probe, and a bar it lacks
            // must leave the probe bare.
            EXPECT_EQ(covered, std::string(lit[digit]).find(p.bar) != std::string::npos) << p.bar;
        }
        for (const auto& r : bars) {
            EXPECT_GE(r.left, box.left);
            EXPECT_LE(r.right, box.right);
            EXPECT_GE(r.top, box.top);
            EXPECT_LE(r.bottom, box.bottom);
        }
    }
    EXPECT_TRUE(digitBars(10, box, 4).empty());
    // Two digits side by side, centred: "15" in a 70-wide box with 20-wide digits and a gap of 6.
    auto bars = numberBars(15, {0, 0, 70, 40}, 20, 6, 3);
    // The "1" has two bars (b, c) and the "5" has five (a, c, d, f, g).
    ASSERT_EQ(bars.size(), 2u + 5u);
    // Two digits and the gap take 20 + 6 + 20 = 46 of the 70, leaving 12 on either side. The
    // right-hand bars, 3 thick, therefore start at 29. This and the next check rely on the order
    // of the bars: the "1" comes first, and the last bar of the "5" touches its right edge at 58.
    EXPECT_EQ(bars.front().left, 12 + 20 - 3); // the "1" is its right-hand bars only
    EXPECT_EQ(bars.back().right, 12 + 20 + 6 + 20 - 0);
}

TEST_F(StandInTest, ClockCountsDownAndCallsTimerEndOnce)
{
    host.setSize(87, 54);
    host.load("/flex/common/clock.swf");
    auto* clock = dynamic_cast<ClockMovie*>(host.standIn());
    ASSERT_NE(clock, nullptr);
    call("setTimer", {MovieValue::ofInt(3)}); // before the movie is ready: queued
    EXPECT_FALSE(clock->running());
    // No time passes here, yet the movie becomes ready: it reports its creation and the queued
    // setTimer runs, with the full 3 seconds still ahead.
    host.advance(0);
    EXPECT_EQ(events.names, std::vector<std::string>{"onCreationComplete"});
    EXPECT_TRUE(clock->running());
    EXPECT_EQ(clock->secondsShown(), 3u);
    EXPECT_TRUE(host.needsDraw());
    EXPECT_GT(draw(), 0u);
    EXPECT_FALSE(host.needsDraw());

    // Redrawn when the second shown changes, not in between.
    struct Step {
        // The milliseconds are steps, adding up to 400, 900, 1050, 1100, 2050 and 2999. The clock
        // shows the time left rounded up to whole seconds: at 1050 there are 1950 ms left, shown
        // as 2, and at 2999 the last millisecond still shows 1.
        uint32_t ms;
        uint32_t shown;
        bool redraw;
    } steps[] = {{400, 3, false}, {500, 3, false}, {150, 2, true}, {50, 2, false}, {950, 1, true}, {949, 1, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        host.advance(s.ms);
        EXPECT_EQ(clock->secondsShown(), s.shown);
        EXPECT_EQ(host.needsDraw(), s.redraw);
        // Settles the redraw, so the next row's needsDraw speaks for its own step alone.
        draw();
    }
    EXPECT_EQ(count("timerEnd"), 0u);
    // Reaches exactly 3000 ms, the moment the count ends.
    host.advance(1);
    EXPECT_EQ(clock->secondsShown(), 0u);
    EXPECT_FALSE(clock->running());
    EXPECT_EQ(count("timerEnd"), 1u);
    host.advance(5000);
    EXPECT_EQ(count("timerEnd"), 1u);

    // A new count restarts it; stopTimer ends it without timerEnd.
    call("setTimer", {MovieValue::ofDouble(15)});
    EXPECT_EQ(clock->secondsShown(), 15u);
    call("stopTimer");
    // Longer than the 15 seconds set, so a count still running would have raised timerEnd to 2.
    host.advance(20000);
    EXPECT_EQ(count("timerEnd"), 1u);
}

TEST_F(StandInTest, ClockTakesSecondsAsNumbersOrTextAndIgnoresTheRest)
{
    host.load("/flex/common/clock.swf");
    host.advance(0);
    auto* clock = dynamic_cast<ClockMovie*>(host.standIn());
    struct Case {
        const char* name;
        MovieArgs args;
        uint32_t shown;
    } cases[] = {
        {"integer", {MovieValue::ofInt(20)}, 20},
        {"fraction rounds up", {MovieValue::ofDouble(4.2)}, 5},
        {"text", {MovieValue::ofString("12")}, 12},
        {"negative", {MovieValue::ofInt(-5)}, 0},
        {"junk text", {MovieValue::ofString("soon")}, 0},
        {"no argument", {}, 0},
        {"beyond a day", {MovieValue::ofDouble(1e12)}, ClockMovie::kMaxSeconds},
    };
    // One clock takes the rows in turn, so their order matters: "text" leaves 12 seconds running,
    // and the negative value after it must bring that to 0 instead of being passed over. The 1e12
    // of the last row would not fit a uint32_t and is held at kMaxSeconds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        call("setTimer", c.args);
        EXPECT_EQ(clock->secondsShown(), c.shown);
        EXPECT_EQ(clock->running(), c.shown > 0);
    }
}

TEST_F(StandInTest, SideBarTakesTheLoginAndOpensShortMessagesOnClick)
{
    host.setSize(51, 2000);
    host.load("flex/common/sideBar.swf");
    auto* bar = dynamic_cast<SideBarMovie*>(host.standIn());
    ASSERT_NE(bar, nullptr);
    host.advance(0);
    call("setLoginName", {MovieValue::ofString("player1")});
    call("startCheckShortMsg", {MovieValue::ofInt(10000)});
    EXPECT_EQ(bar->loginName(), "player1");
    EXPECT_EQ(bar->checkPeriodMs(), 10000u);
    call("startCheckShortMsg", {MovieValue::ofInt(5)}); // too often: kept as it was
    EXPECT_EQ(bar->checkPeriodMs(), 10000u);
    EXPECT_GT(draw(), 0u);

    auto b = bar->messageButton();
    const int32_t x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
    using namespace platform::window;
    // Pressed outside, released inside: no click. Pressed and released inside: one.
    host.mouse(MsgLButtonDown, x, b.bottom + 50);
    // The release alone is on the button, so the bar has to remember where the press began.
    host.mouse(MsgLButtonUp, x, y);
    EXPECT_EQ(count("showShortMsgWin"), 0u);
    EXPECT_TRUE(host.mouse(MsgLButtonDown, x, y));
    EXPECT_TRUE(host.needsDraw()) << "the button shows it is pressed";
    draw();
    EXPECT_TRUE(host.mouse(MsgLButtonUp, x, y));
    EXPECT_EQ(count("showShortMsgWin"), 1u);
    // Uses up the redraw the release may have asked for, so the check after the idle second sees
    // only what time itself causes.
    draw();
    host.advance(1000);
    EXPECT_FALSE(host.needsDraw());
}

// Each bar's buttons, top to bottom, and what a click on each calls: the
// card tables' bar only short messages, the mahjong table's also its
// settings, the lobby's (told its login area) personal information and the
// community.
TEST_F(StandInTest, EachSideBarOffersItsOwnButtons)
{
    struct Row {
        const char* name;
        const char* path;
        bool lobby;
        // A click on the button at index i must produce the call at index i, so the order here is
        // the order on screen.
        std::vector<std::string> calls;
    } rows[] = {
        {"card table", "flex/common/sideBar.swf", false, {"showShortMsgWin"}},
        {"mahjong table", "/flex/common/SideBar.swf", false, {"showShortMsgWin", "onSettingClicked"}},
        {"lobby", "Flash/SideBar.swf", true, {"showShortMsgWin", "onClickedPersonal", "onClickWater"}},
    };
    using namespace platform::window;
    constexpr int32_t kPitch = SideBarMovie::kButtonHeight + SideBarMovie::kButtonGap;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.setSize(51, 2000);
        host.load(row.path);
        // Fetched again after each load, since the pointer belongs to the movie loaded before.
        auto* bar = dynamic_cast<SideBarMovie*>(host.standIn());
        ASSERT_NE(bar, nullptr);
        host.advance(0);
        if (row.lobby)
            call("setDomain", {MovieValue::ofInt(1)});
        // One button more than the row names would call something else.
        for (size_t i = 0; i <= row.calls.size(); ++i) {
            SCOPED_TRACE(i);
            // The pitch is a button plus the gap below it, so half of it lies half a gap under the
            // button's middle; taking 4 off moves the click back up. x = 25 is the middle of the
            // 51 wide bar.
            const int32_t x = 25, y = SideBarMovie::kButtonTop + static_cast<int32_t>(i) * kPitch + kPitch / 2 - 4;
            host.mouse(MsgLButtonDown, x, y);
            host.mouse(MsgLButtonUp, x, y);
            // On the extra round i equals the number of calls, so k never matches and each of the
            // row's calls must stay at 0.
            for (size_t k = 0; k < row.calls.size(); ++k)
                EXPECT_EQ(count(row.calls[k]), k == i ? 1u : 0u) << row.calls[k];
            // Makes the counts those of a single click; the creation event goes with them.
            events.names.clear();
        }
        EXPECT_EQ(count("onSettingClicked"), 0u);
        // A width of 0 means the bar has no such button. Two calls stand for the mahjong row here,
        // so another row with two calls would need a different test.
        EXPECT_EQ(bar->settingsButton().width() > 0, row.calls.size() == 2) << "the settings button";
    }
}

TEST_F(StandInTest, OnlyACallThatChangesWhatIsShownAsksForADraw)
{
    struct Row {
        const char* movie;
        const char* call;
        MovieArgs args;
        bool redraw;
    } rows[] = {
        {"/flex/common/SideBar.swf", "startCheckShortMsg", {MovieValue::ofInt(30000)}, false},
        {"/flex/common/SideBar.swf", "showShortMsgNum", {MovieValue::ofInt(3)}, true},
        {"/flex/common/SideBar.swf", "showShortMsgNum", {MovieValue::ofInt(-1)}, false}, // the count it shows: none
        {"/flex/common/SideBar.swf", "setLoginName", {MovieValue::ofString("player1")}, true},
        {"/flex/common/Slang.swf", "getSlangType", {MovieValue::ofInt(0)}, false},
        {"/flex/common/clock.swf", "setTimer", {MovieValue::ofInt(9)}, true},
        {"/flex/common/clock.swf", "noSuchCall", {}, false},
        {"unknown.swf", "anything", {MovieValue::ofInt(1)}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.movie) + " " + row.call);
        host.setSize(200, 300);
        host.load(row.movie);
        host.advance(0);
        draw();
        // Loading and becoming ready may ask for a draw of their own. Unless that is settled
        // first, the check after the call would prove nothing about the call.
        ASSERT_FALSE(host.needsDraw());
        call(row.call, row.args);
        EXPECT_EQ(host.needsDraw(), row.redraw);
    }
}

TEST_F(StandInTest, BulletinBarShowsItsLineOnceAndTakesNoCalls)
{
    host.setSize(752, 24);
    host.load("/flex/common/BulletinBar.swf", descriptor("atrium-movie\ntext=今晚八点比赛\n"));
    auto* bulletin = dynamic_cast<BulletinBarMovie*>(host.standIn());
    ASSERT_NE(bulletin, nullptr);
    EXPECT_EQ(bulletin->text(), "今晚八点比赛");
    // Made before the first advance, when the clock would queue a call; the bulletin bar gives an
    // empty answer and leaves the queue empty.
    EXPECT_EQ(call("anything"), "");
    EXPECT_EQ(host.queuedCalls(), 0u);
    host.advance(0);
    EXPECT_GT(draw(), 0u);
    for (int i = 0; i < 5; ++i) {
        host.advance(50);
        EXPECT_FALSE(host.needsDraw());
    }
    // Loaded without a descriptor, the bar still has a line of its own to show.
    host.load("/Flash/BulletinBar.swf");
    EXPECT_FALSE(dynamic_cast<BulletinBarMovie*>(host.standIn())->text().empty());
}

TEST_F(StandInTest, TableEffectsPlayTheirKindForTheirDurationThenRest)
{
    using Kind = TableEffectMovie::Kind;
    struct Case {
        const char* path;
        Kind kind;
        uint32_t duration;
        int32_t w, h;
    } cases[] = {
        {"flash/load_bomb.swf", Kind::Bomb, 2000, 300, 250},
        {"flash/lord_rocket.swf", Kind::Rocket, 2500, 300, 375},
        {"flash/diz.swf", Kind::LandlordWins, 3000, 250, 350},
        {"FLASH/NONGMIN.SWF", Kind::PeasantsWin, 3000, 250, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        host.setSize(c.w, c.h);
        // The descriptor names the same "effect" for all four, so the kind comes from the path, in
        // upper or lower case, and only the duration from the descriptor.
        host.load(c.path, descriptor(MovieHost::makeDescriptor("effect", c.duration)));
        auto* effect = dynamic_cast<TableEffectMovie*>(host.standIn());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->kind(), c.kind);
        EXPECT_EQ(effect->duration(), c.duration);
        EXPECT_TRUE(host.isTransparent());
        host.advance(0);
        // Every step of the animation is drawn, at its start, middle and end.
        for (uint32_t at : {100u, c.duration / 2 - 100, c.duration / 2}) {
            // The list holds points in time while advance takes a step, hence the difference. For
            // the bomb's 2000 ms they are 100, 900 and 1000, so the steps are 100, 800 and 100.
            // The points must rise, or the unsigned subtraction wraps; that holds for durations
            // from 400 ms up.
            host.advance(at - effect->elapsed());
            EXPECT_TRUE(host.needsDraw());
            EXPECT_GT(draw(), 0u);
        }
        // Starts from the halfway point and so runs well past the end, which must count as
        // finished too.
        host.advance(c.duration);
        EXPECT_TRUE(effect->finished());
        EXPECT_TRUE(host.needsDraw()) << "one more draw clears the last frame";
        // The pending draw issues no primitives: an empty picture is what removes the effect.
        EXPECT_EQ(draw(), 0u);
        host.advance(100);
        EXPECT_FALSE(host.needsDraw());
    }
}

// A movie's clock runs only while time changes something in it: an idle
// table's movies then cost no wake-ups.
TEST_F(StandInTest, AMovieAsksForTimeOnlyWhileTimeChangesIt)
{
    // Zero means that no advance is wanted at all, not that one is due at once.
    EXPECT_EQ(host.nextAdvanceMs(), 0u) << "nothing loaded";

    host.load("/flex/common/clock.swf");
    EXPECT_GT(host.nextAdvanceMs(), 0u) << "the advance that reports its creation";
    host.advance(0);
    EXPECT_EQ(host.nextAdvanceMs(), 0u) << "a clock not counting";
    call("setTimer", {MovieValue::ofInt(3)});
    // The steps add up to 0, 300, 999, 1000, 2000 and 2999 ms of a 3000 ms count. At 300 the shown
    // second changes in 700; at exactly 1000 a full second lies ahead again.
    struct Step {
        uint32_t ms;
        uint32_t next; // until the second shown changes
    } steps[] = {{0, 1000}, {300, 700}, {699, 1}, {1, 1000}, {1000, 1000}, {999, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        host.advance(s.ms);
        EXPECT_EQ(host.nextAdvanceMs(), s.next);
    }
    host.advance(1);
    EXPECT_EQ(count("timerEnd"), 1u);
    EXPECT_EQ(host.nextAdvanceMs(), 0u) << "a clock that ran out";
    call("setTimer", {MovieValue::ofInt(9)});
    call("stopTimer");
    EXPECT_EQ(host.nextAdvanceMs(), 0u) << "a stopped clock";

    for (const char* still : {"flex/common/sideBar.swf", "/flex/common/BulletinBar.swf", "unknown.swf"}) {
        SCOPED_TRACE(still);
        host.load(still);
        // Gets the advance that reports creation out of the way, since a movie just loaded asks
        // for that one.
        host.advance(0);
        EXPECT_EQ(host.nextAdvanceMs(), 0u);
    }

    host.load("flash/load_bomb.swf", descriptor(MovieHost::makeDescriptor("effect", 500)));
    host.advance(0);
    EXPECT_EQ(host.nextAdvanceMs(), MovieStandIn::kFrameMs) << "an effect steps while it plays";
    // Exactly the duration is enough to finish; nothing has to go beyond it.
    host.advance(500);
    EXPECT_EQ(host.nextAdvanceMs(), 0u) << "and rests once it has played";
    host.load("flash/lord_rocket.swf", descriptor(MovieHost::makeDescriptor("effect", 500)));
    host.advance(0);
    // Stopped with none of its 500 ms played, so the zero that follows comes from stop and not
    // from the effect having ended.
    host.stop();
    EXPECT_EQ(host.nextAdvanceMs(), 0u) << "a stopped movie";
}
