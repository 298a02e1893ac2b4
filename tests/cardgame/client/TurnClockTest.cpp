// The turn clock: warning sounds in its last seconds, the time-out, and no
// count when start equals end.
#include "cardgame/client/CElCockSurface.h"
#include "cardgame/client/GameSound.h"

#include "ui/controls/CuDialog.h"

#include <gtest/gtest.h>

using namespace cardgame;

namespace {

// Keeps the indexes in the order they were asked for and plays nothing.
struct HeardSounds : GameSound {
    void play(uint32_t index) override { heard.push_back(index); }
    std::vector<uint32_t> heard;
};

class ClockDialog : public CuDialog {
public:
    void OnTimer(uint32_t id) override
    {
        // Timer 4 is the one that drives the clock. The expiry is asked for after the tick, so the
        // count rises on the very tick that runs out, and would rise again on every later tick if
        // the timer went on.
        if (id == 4) {
            clock->tick();
            expired += clock->isExpired();
        }
    }
    CElCockSurface* clock = nullptr;
    int expired = 0;
};

struct ClockFixture : testing::Test {
    void SetUp() override
    {
        dialog.clock = &clock;
        // The dialog reads its time from the fixture, so no test waits for real seconds.
        dialog.SetClock([this] { return now; });
        clock.create(&dialog, &sounds);
    }
    void runFor(uint32_t ms)
    {
        // Time moves in steps of 100 ms with a timer check after each, so that timers fall due one
        // after another as in a running program; 16000 ms makes 160 checks.
        for (uint32_t t = 0; t < ms; t += 100) {
            now += 100;
            dialog.CheckTimers();
        }
    }
    uint32_t now = 5000;
    ClockDialog dialog;
    HeardSounds sounds;
    CElCockSurface clock;
};

TEST_F(ClockFixture, CountsDownWithWarningSoundsAndRunsOutOnce)
{
    clock.setRange(15, 0);
    clock.enableSound(true);
    clock.start();
    EXPECT_EQ(clock.current, 15u);
    runFor(16000);
    EXPECT_TRUE(clock.isExpired());
    EXPECT_EQ(dialog.expired, 1);
    // By the sound table, 9 is tl5.wav and 4 is timeout.wav, so the sixth and last sound is the
    // time-out's.
    EXPECT_EQ(sounds.heard, (std::vector<uint32_t>{9, 8, 7, 6, 5, 4}));
}

TEST_F(ClockFixture, SilentWithSoundOff)
{
    clock.setRange(5, 0);
    clock.enableSound(false);
    clock.start();
    runFor(6000);
    EXPECT_EQ(dialog.expired, 1);
    EXPECT_TRUE(sounds.heard.empty());
}

TEST_F(ClockFixture, EqualStartAndEndDoNotCount)
{
    clock.setRange(0, 0);
    clock.start();
    EXPECT_EQ(clock.current, 0u);
    runFor(3000);
    EXPECT_EQ(dialog.expired, 0);
    // No expiry could also mean a timer that runs without effect, so the slots are searched to
    // show that timer 4 was never armed.
    bool armed = false;
    for (size_t i = 0; i < CuDialog::kTimerCount; ++i)
        armed |= dialog.GetTimerSlot(i).active && dialog.GetTimerSlot(i).id == 4;
    EXPECT_FALSE(armed);
}

TEST_F(ClockFixture, StopEndsTheCount)
{
    clock.setRange(15, 0);
    clock.start();
    runFor(3000);
    clock.stop();
    // Stopping also leaves the count at 0 but is no time-out: the 20 seconds that follow, more
    // than the 12 left, add no expiry.
    EXPECT_EQ(clock.current, 0u);
    runFor(20000);
    EXPECT_EQ(dialog.expired, 0);
}

TEST(GameSoundTable, FilesByIndexAndSilentPlaces)
{
    EXPECT_STREQ(GameSound::fileOf(0), "lordsound/drawCard.wav");
    // A null name marks an index that has no sound file.
    EXPECT_EQ(GameSound::fileOf(2), nullptr);
    EXPECT_STREQ(GameSound::fileOf(4), "lordsound/timeout.wav");
    EXPECT_STREQ(GameSound::fileOf(9), "lordsound/tl5.wav");
    EXPECT_EQ(GameSound::fileOf(11), nullptr);
    GameSound sounds; // nothing loaded: every play is silent and harmless
    sounds.play(2);
    sounds.play(11);
    sounds.play(1);
    EXPECT_FALSE(sounds.isLoaded(1));
}

}
