// The mahjong client's settings in the user's settings store: defaults, the
// round trip of every value, and the saved camera brought within the table's
// limits.
#include "pavilion/side/CuMJSettings.h"

#include "platform/settings/SettingsStore.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using platform::gfx::Vec3;
using platform::settings::SettingsStore;

namespace {

TEST(MjSettingsTest, DefaultsWithoutAnyFile)
{
    testsupport::TempFolder dir("mjsettings");
    CuMJSettings settings(dir.path().string());
    EXPECT_TRUE(settings.enableSpeakCard());
    EXPECT_TRUE(settings.enableBgMusic());
    // Unlike the speech and music switches, restoring the last camera starts off.
    EXPECT_FALSE(settings.enableLastCameraPos());
    Vec3 eye{1, 2, 3};
    // With no camera saved, the getter reports false and leaves the caller's vector alone, so a
    // default put there beforehand survives.
    EXPECT_FALSE(settings.cameraPos(eye));
    EXPECT_EQ(eye.x, 1); // untouched
}

TEST(MjSettingsTest, EveryValueComesBackAndOtherSettingsStay)
{
    testsupport::TempFolder dir("mjsettings");
    {
        // Another key is saved to the same folder first; it must still be there after the table's
        // settings have been written.
        SettingsStore other(dir.path().string());
        other.setText("Software\\Orvane\\Login", "user0", u"demo");
        ASSERT_TRUE(other.save());
    }
    CuMJSettings settings(dir.path().string());
    settings.setEnableSpeakCard(false);
    settings.setEnableBgMusic(false);
    settings.setEnableLastCameraPos(true);
    // These values need full float precision: -5.3999996f rounded to six digits would come back as
    // -5.4f, a different float.
    const Vec3 eye{0.005f, 59.123456f, -98.45f}, at{-0.001f, 0.0f, -5.3999996f};
    settings.setCamera(eye, at);

    // The first object is still alive here, so its values must be readable without an explicit
    // save or its destructor.
    CuMJSettings again(dir.path().string());
    EXPECT_FALSE(again.enableSpeakCard());
    EXPECT_FALSE(again.enableBgMusic());
    EXPECT_TRUE(again.enableLastCameraPos());
    Vec3 e, a;
    ASSERT_TRUE(again.cameraPos(e));
    ASSERT_TRUE(again.lookAt(a));
    // Bit for bit.
    EXPECT_EQ(std::memcmp(&e, &eye, sizeof e), 0);
    // A byte comparison also tells 0.0f from -0.0f, which == treats as equal.
    EXPECT_EQ(std::memcmp(&a, &at, sizeof a), 0);

    SettingsStore store(dir.path().string());
    ASSERT_TRUE(store.load());
    std::u16string user;
    EXPECT_TRUE(store.getText("Software\\Orvane\\Login", "user0", user));
    EXPECT_EQ(user, u"demo");
    std::u16string music;
    // The path is spelled out instead of using kKey, so a key change that would lose players'
    // stored values fails here. Off is stored as the text "0".
    ASSERT_TRUE(store.getText("software\\orvane\\setting\\mj", "EnableBgMusic", music));
    EXPECT_EQ(music, u"0");
}

TEST(MjSettingsTest, StoredWordsReadAsTheirWholeValue)
{
    // 256 has a zero low byte, so narrowing the number to a byte would wrongly read it as off.
    // Text that is no number gives the default, on.
    struct Case {
        const char* name;
        const char16_t* stored;
        bool on;
    } cases[] = {
        {"256 is on", u"256", true},
        {"0 is off", u"0", false},
        {"not a number falls back to on", u"yes", true},
        {"empty falls back to on", u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir("mjsettings");
        SettingsStore store(dir.path().string());
        // Written through the store because the setter takes a bool and could not produce these
        // texts.
        store.setText(CuMJSettings::kKey, "EnableBgMusic", c.stored);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(CuMJSettings(dir.path().string()).enableBgMusic(), c.on);
    }
}

TEST(MjSettingsTest, TheSavedCameraIsKeptWithinTheTablesLimits)
{
    // Only the eye's height (41 to 85) and the look-at's z (-7.6 to -3.2) come from the saved
    // camera; the other coordinates stay at the defaults. So a saved eye of {3, 50, -90} starts at
    // {0, 50, -98.5}. A NaN gives that coordinate's default.
    const Vec3 defaultEye{0, 73, -98.5f}, defaultAt{0, 0, -4.4000053f};
    struct Case {
        const char* name;
        bool restore;
        Vec3 savedEye, savedAt;
        Vec3 eye, at;
    } cases[] = {
        {"restoring off", false, {0, 60, -98.5f}, {0, 0, -5}, defaultEye, defaultAt},
        {"within the limits", true, {0, 60, -98.5f}, {0, 0, -5}, {0, 60, -98.5f}, {0, 0, -5}},
        {"too high, look-at too near", true, {0, 100, -98.5f}, {0, 0, -2}, {0, 85, -98.5f}, {0, 0, -3.2f}},
        {"too low, look-at too far", true, {0, 12, -98.5f}, {0, 0, -9}, {0, 41, -98.5f}, {0, 0, -7.6f}},
        {"moved sideways and back", true, {3, 50, -90}, {0.5f, -1, -6}, {0, 50, -98.5f}, {0, 0, -6}},
        {"not a number", true, {0, NAN, -98.5f}, {0, 0, NAN}, {0, 73, -98.5f}, {0, 0, -4.4000053f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir("mjsettings");
        CuMJSettings settings(dir.path().string());
        settings.setEnableLastCameraPos(c.restore);
        // Saved even when restoring is off, so that case proves the stored camera is ignored, not
        // absent.
        settings.setCamera(c.savedEye, c.savedAt);
        Vec3 eye, at;
        settings.startCamera(defaultEye, defaultAt, eye, at);
        // NaN equals nothing, so one that slipped through would fail these checks.
        EXPECT_FLOAT_EQ(eye.x, c.eye.x);
        EXPECT_FLOAT_EQ(eye.y, c.eye.y);
        EXPECT_FLOAT_EQ(eye.z, c.eye.z);
        EXPECT_FLOAT_EQ(at.x, c.at.x);
        EXPECT_FLOAT_EQ(at.y, c.at.y);
        EXPECT_FLOAT_EQ(at.z, c.at.z);
    }
}

}
