// The sound layer on the dummy driver: what a caller can observe of plays
// (channels, looping, volume, pause, stop) without hearing anything.
#include "platform/audio/AudioSystem.h"

#include "ToneSynth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using platform::audio::AudioSystem;
using platform::audio::Sound;

namespace {

// Builds the sound in memory, so the tests need no audio files.
std::vector<uint8_t> beep(uint32_t ms, float hz = 440)
{
    return assetgen::synthesizeWave({{hz, hz, ms, assetgen::Waveform::Sine, 0.2f}});
}

// Polls until the condition holds or the time is up. The condition is tried before the clock is
// read, so it is tested at least once even with a limit of 0. The steady clock keeps a change of
// the system time from shortening or stretching the wait.
template <class Pred>
bool within(int ms, Pred pred)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test gets a fresh fixture and so its own AudioSystem, opened in SetUp. Driver name, device
// state and idle time are reached through the class itself and are not tied to one instance.
class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A driver that does not exist: the system must fall back to the dummy one.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        // This has to follow setenv, because SDL looks at the variable when audio is opened. A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(audio.init());
        // The short sound is for plays that must end during a test, the long one for plays that
        // must still be running when they are checked.
        short_ = beep(60);
        long_ = beep(400, 660);
    }

    AudioSystem audio;
    std::vector<uint8_t> short_, long_;
};

}

TEST_F(AudioSystemTest, OpensTheDummyDriverWhereNoDeviceExists)
{
    EXPECT_EQ(AudioSystem::driverName(), "dummy");
}

TEST_F(AudioSystemTest, APlayEndsWithItsSoundUnlessItLoops)
{
    Sound* once = audio.createSound(short_.data(), short_.size());
    Sound* looped = audio.createSound(short_.data(), short_.size());
    ASSERT_NE(once, nullptr);
    ASSERT_NE(looped, nullptr);
    EXPECT_NEAR(static_cast<double>(audio.lengthMs(once)), 60.0, 2.0);
    // Looping is set on the sound, not on a play, and before the play starts. That is why two
    // sounds are made from the same bytes.
    audio.setLooping(looped, true);
    AudioSystem::Channel a = audio.play(once);
    AudioSystem::Channel b = audio.play(looped);
    ASSERT_TRUE(a.valid());
    ASSERT_TRUE(b.valid());
    EXPECT_TRUE(audio.isPlaying(a));
    // The sound lasts 60 ms; the generous limit only matters on a slow machine, since the wait
    // returns as soon as the play ends.
    EXPECT_TRUE(within(5000, [&] { return !audio.isPlaying(a); }));
    // The looped play has outlasted its sound's length and still runs.
    EXPECT_TRUE(audio.isPlaying(b));
    audio.stop(b);
    EXPECT_FALSE(audio.isPlaying(b));
}

TEST_F(AudioSystemTest, QuickPlaysOverlapOnSeparateChannels)
{
    Sound* s = audio.createSound(long_.data(), long_.size());
    AudioSystem::Channel first = audio.play(s);
    AudioSystem::Channel second = audio.play(s);
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(second.valid());
    // Playing the same sound again neither restarts nor cuts off the first play, as 400 ms leave
    // ample time for both to overlap.
    EXPECT_NE(first.index, second.index);
    EXPECT_TRUE(audio.isPlaying(first));
    EXPECT_TRUE(audio.isPlaying(second));
}

TEST_F(AudioSystemTest, VolumePauseAndStopActOnTheirOwnPlayOnly)
{
    Sound* s = audio.createSound(long_.data(), long_.size());
    audio.setLooping(s, true);
    AudioSystem::Channel c = audio.play(s);
    ASSERT_TRUE(c.valid());
    EXPECT_FLOAT_EQ(audio.volume(c), 1.0f);
    // Volumes are clamped to 0 through 1 and kept in steps of 1/128. Asking for 0.2 gives 0.2 *
    // 128 = 25.6, rounded to 26, so 26/128 = 0.203125 is read back; 0.25 is exactly 32 steps and
    // returns unchanged.
    struct Case {
        float asked, heard;
    } volumes[] = {{0.25f, 0.25f}, {0.0f, 0.0f}, {1.7f, 1.0f}, {-3.0f, 0.0f}, {0.2f, 26.0f / 128}};
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.asked);
        audio.setVolume(c, v.asked);
        EXPECT_FLOAT_EQ(audio.volume(c), v.heard);
    }
    audio.setPaused(c, true);
    EXPECT_TRUE(audio.isPaused(c));
    EXPECT_TRUE(audio.isPlaying(c)) << "a paused play keeps its channel";
    audio.setPaused(c, false);
    EXPECT_FALSE(audio.isPaused(c));
    audio.stop(c);
    EXPECT_FALSE(audio.isPlaying(c));

    // The channel goes to the next play; the old handle no longer reaches it.
    AudioSystem::Channel next = audio.play(s);
    ASSERT_TRUE(next.valid());
    // The checks below mean something only if the new play reuses the same channel index. A handle
    // must therefore carry more than the index to tell the two plays apart.
    ASSERT_EQ(next.index, c.index);
    audio.setVolume(c, 0.1f);
    audio.setPaused(c, true);
    audio.stop(c);
    EXPECT_TRUE(audio.isPlaying(next));
    EXPECT_FALSE(audio.isPaused(next));
    // The stopped play left this channel at 26/128, so a full volume shows that a new play does
    // not inherit the old setting, and that the stale handle did not change it either.
    EXPECT_FLOAT_EQ(audio.volume(next), 1.0f);
}

TEST_F(AudioSystemTest, ThirtyTwoChannelsAndNoMore)
{
    Sound* s = audio.createSound(long_.data(), long_.size());
    // Looping keeps every channel busy, so none frees itself while the loop is still filling the
    // rest.
    audio.setLooping(s, true);
    std::vector<AudioSystem::Channel> plays;
    for (int i = 0; i < AudioSystem::kDefaultChannels; ++i) {
        plays.push_back(audio.play(s));
        ASSERT_TRUE(plays.back().valid()) << i;
    }
    // When all channels are taken, play returns an invalid handle. Stopping one play, whichever it
    // is, makes room for exactly the next.
    EXPECT_FALSE(audio.play(s).valid());
    audio.stop(plays[7]);
    EXPECT_TRUE(audio.play(s).valid());
}

TEST_F(AudioSystemTest, BadBytesAndMissingSoundsAreSilent)
{
    // The RIFF and WAVE marks are in place but the data breaks off right after them, so a check of
    // the marks alone would accept it.
    const uint8_t garbage[] = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 0, 0};
    EXPECT_EQ(audio.createSound(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(audio.createSound(garbage, 0), nullptr);
    EXPECT_EQ(audio.createSound(nullptr, 10), nullptr);
    EXPECT_FALSE(audio.play(nullptr).valid());
    // A default handle belongs to no play. The calls on it must do nothing, which lets callers
    // skip a check after a failed play.
    AudioSystem::Channel none;
    audio.setVolume(none, 1);
    audio.setPaused(none, true);
    audio.stop(none);
    EXPECT_FALSE(audio.isPlaying(none));

    // A released sound stops its plays and cannot be played again.
    Sound* s = audio.createSound(long_.data(), long_.size());
    AudioSystem::Channel c = audio.play(s);
    audio.releaseSound(s);
    EXPECT_FALSE(audio.isPlaying(c));
    // The old pointer is passed on purpose: play has to recognise that the sound is no longer one
    // of its own.
    EXPECT_FALSE(audio.play(s).valid());

    // A closed system makes nothing.
    audio.release();
    EXPECT_FALSE(audio.isOpen());
    EXPECT_EQ(audio.createSound(short_.data(), short_.size()), nullptr);
}

TEST_F(AudioSystemTest, TwoSystemsShareTheMixer)
{
    AudioSystem other;
    ASSERT_TRUE(other.init());
    Sound* mine = audio.createSound(long_.data(), long_.size());
    Sound* theirs = other.createSound(long_.data(), long_.size());
    AudioSystem::Channel a = audio.play(mine);
    AudioSystem::Channel b = other.play(theirs);
    // Both systems draw from one set of channels, so their plays may not land on the same index.
    // Closing one system stops its own plays and leaves the other's alone.
    EXPECT_NE(a.index, b.index);
    other.release();
    EXPECT_FALSE(other.isPlaying(b));
    EXPECT_TRUE(audio.isPlaying(a)) << "the first system still plays after the second closed";
}

TEST_F(AudioSystemTest, TheDeviceClosesWhenNothingPlaysAndOpensForTheNextPlay)
{
    // Shortens the idle time so that the device closes within the test. The value is shared by all
    // systems, so the last line puts the default back for later tests.
    AudioSystem::setIdleCloseMs(150);
    Sound* s = audio.createSound(short_.data(), short_.size());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AudioSystem::deviceOpen());
    AudioSystem::Channel first = audio.play(s);
    ASSERT_TRUE(first.valid());
    // The count covers the 60 ms sound and then 150 ms of silence, well inside the limit.
    EXPECT_TRUE(within(5000, [] { return !AudioSystem::deviceOpen(); })) << "an idle device closes";
    EXPECT_FALSE(audio.isPlaying(first));
    EXPECT_EQ(AudioSystem::driverName(), "dummy") << "the system stays open while its device rests";

    // A sound made before the close plays again; a looping one keeps the device open.
    audio.setLooping(s, true);
    // The sound was made before the device closed, and play must reopen the device without the
    // caller creating it again.
    AudioSystem::Channel again = audio.play(s);
    ASSERT_TRUE(again.valid());
    EXPECT_TRUE(AudioSystem::deviceOpen());
    EXPECT_TRUE(audio.isPlaying(again));
    EXPECT_NEAR(static_cast<double>(audio.lengthMs(s)), 60.0, 2.0);
    // The pause is more than twice the idle time, so a device that ignored the looping play would
    // have closed by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(AudioSystem::deviceOpen()) << "a play that still runs keeps the device";
    EXPECT_TRUE(audio.isPlaying(again));
    audio.stop(again);
    EXPECT_TRUE(within(5000, [] { return !AudioSystem::deviceOpen(); }));
    AudioSystem::setIdleCloseMs(AudioSystem::kDefaultIdleCloseMs);
}
