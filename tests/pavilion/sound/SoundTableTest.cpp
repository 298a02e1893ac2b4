// Which sound the mahjong table plays for which tile, claim and win, in whose
// voice, and when it stays silent; on the dummy audio driver, with sound
// files from an in-memory package.
#include "pavilion/sound/CuMJSoundMgr.h"
#include "pavilion/sound/CuMJSpeakers.h"
#include "pavilion/sound/CuMJWinVoices.h"

#include "pavilion/game/CuMJCardsInRival.h"
#include "pavilion/game/CuMJGameContext.h"
#include "toolkit/IuPackageMgr.h"

#include "MahjongSounds.h"
#include "SceneAssets.h"
#include "TempFolder.h"
#include "ToneSynth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace {

constexpr uint32_t kEast = 11, kSouth = 12, kWest = 13, kNorth = 14;

std::vector<uint8_t> beep() { return assetgen::synthesizeWave({{440, 440, 30, assetgen::Waveform::Sine, 0.2f}}); }

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sound.init();
    }
    void add(const std::string& path) { files[path] = beep(); }

    std::map<std::string, std::vector<uint8_t>> files;
    CuMJSoundMgr sound{[this](const std::string& path, std::vector<uint8_t>& out) {
        auto it = files.find(path);
        if (it == files.end())
            return false;
        out = it->second;
        return true;
    }};
};

TEST_F(SoundTest, FileNamesFollowSexVoiceCodeAndRecording)
{
    EXPECT_EQ(CuMJSoundMgr::speechPath(5, true, 0, 1), "mjsound/male/male1_card5_1.mp3");
    EXPECT_EQ(CuMJSoundMgr::speechPath(60, false, 3, 0), "mjsound/female/female4_card60_0.mp3");
    EXPECT_EQ(CuMJSoundMgr::speechPath(152, false, 4, 2), "mjsound/female/female5_card152_2.mp3");
    EXPECT_EQ(CuMJSoundMgr::slangPath(true, 2, 7), "mjsound/mjSlangSound/male/male3_slang7.mp3");
}

TEST_F(SoundTest, RecordingsPlayInTurnAndMissingOnesAreSkipped)
{
    struct Case {
        const char* name;
        std::vector<int> present;
        std::vector<int> expected; // -1: nothing plays
    } cases[] = {
        {"all three", {0, 1, 2}, {1, 2, 0, 1}},
        {"only the first", {0}, {0, 0, 0}},
        {"none", {}, {-1, -1}},
        {"only the third", {2}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.clear();
        sound.release();
        sound.init();
        for (int r : c.present)
            add(CuMJSoundMgr::speechPath(23, true, 1, uint8_t(r)));
        for (int want : c.expected) {
            EXPECT_EQ(sound.speakCard(23, true, 1), want >= 0);
            if (want >= 0) {
                EXPECT_EQ(sound.lastSpeech(), CuMJSoundMgr::speechPath(23, true, 1, uint8_t(want)));
            }
        }
    }
}

TEST_F(SoundTest, SpeechAndMusicFollowTheForegroundAndTheSettings)
{
    files[CuMJSoundMgr::kMusicPath] = beep();
    add(CuMJSoundMgr::speechPath(3, false, 0, 0));
    add(CuMJSoundMgr::slangPath(false, 0, 2));
    ASSERT_TRUE(sound.playBgMusic());
    ASSERT_TRUE(sound.hasBgMusic());
    // The frame starts silent until the table sees its first frame.
    sound.setSpeakEnabled(false);
    sound.setBgMusicPlaying(false);
    EXPECT_FALSE(sound.speakCard(3, false, 0));

    struct Case {
        const char* name;
        bool foreground, music, speech;
    } cases[] = {
        {"foreground, both on", true, true, true},   {"another program in front", false, true, true},
        {"foreground, music off", true, false, true}, {"foreground, speech off", true, true, false},
        {"back in front", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound.followFocus(c.foreground, c.music, c.speech);
        EXPECT_EQ(sound.bgMusicPlaying(), c.foreground && c.music);
        EXPECT_EQ(sound.speakCard(3, false, 0), c.foreground && c.speech);
        // Quick phrases ignore the switch.
        EXPECT_TRUE(sound.playSlang(false, 0, 2));
    }
    EXPECT_FALSE(sound.playSlang(false, 0, 3)); // no such phrase file
}

TEST(WinVoiceTest, WinsSpeakTheirVoiceNumber)
{
    struct Case {
        uint16_t key;
        uint8_t flags;
        int code; // -1 silent
    } cases[] = {
        {0, 0, 100},          {0x100, 0, 102},      {0x200, 0, 103},      {1, 0, 101},       {2 | 0x100, 0, 108},
        {3, 0, 107},          {3 | 0x100, 0, 110},  {7 | 0x100, 0, 126},  {9 | 0x200, 0, 135}, {11, 0, 125},
        {14 | 0x200, 0, 146}, {15, 0, 143},         {15 | 0x100, 0, -1},  {16 | 0x200, 0, -1}, {16, 0, 144},
        {17 | 0x100, 0, 149}, {18 | 0x200, 0, 152}, {19, 0, -1},          {3, 2, -1},          {3 | 0x400, 2, 99},
        {0x400, 0, 99},       {3 | 0x300, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " flags " << int(c.flags));
        const std::optional<uint8_t> code = CuMJWinVoices::speechCodeOf(c.key, c.flags);
        EXPECT_EQ(code ? int(*code) : -1, c.code);
    }
}

// The seats speak in their own voices: the East player's files use voice 1,
// the North player's voice 4; sex from the player's record.
TEST_F(SoundTest, EachSeatSpeaksInItsOwnVoice)
{
    CuMJGameContext context;
    context.ownUserId = kSouth;
    const uint32_t seats[4] = {kEast, kSouth, kWest, kNorth};
    context.setSeats(seats);
    for (uint32_t id : seats) {
        context.playerMgr.addUser(id, new CuMJPlayer);
        CgUserData record;
        record.sex = id == kWest ? u'F' : u'M';
        context.playerMgr.setUserInfo(id, record);
    }
    for (int code : {7, 33, 60, 61, 66, 65})
        for (bool male : {true, false})
            for (int voice = 0; voice < 4; ++voice)
                add(CuMJSoundMgr::speechPath(uint8_t(code), male, uint16_t(voice), 0));
    add(CuMJSoundMgr::speechPath(110, false, 2, 0));

    CuMJSpeakers speakers(context, sound);
    // The player sits South: East is on the left, West on the right, North in front.
    CuMJCardsInRival right(1, &speakers.rival(MjRival::Right));
    CuMJCardsInRival front(2, &speakers.rival(MjRival::Front));
    CuMJCardsInRival left(3, &speakers.rival(MjRival::Left));
    for (CuMJCardsInRival* r : {&right, &front, &left})
        r->takeTiles(13);

    struct Case {
        const char* name;
        std::function<void()> act;
        std::string file;
    } cases[] = {
        {"West discards", [&] { right.deliverOne(), right.playOut(7); }, CuMJSoundMgr::speechPath(7, false, 2, 0)},
        {"North pengs", [&] { front.peng(7); }, CuMJSoundMgr::speechPath(60, true, 3, 0)},
        {"East discards", [&] { left.deliverOne(), left.playOut(33); }, CuMJSoundMgr::speechPath(33, true, 0, 0)},
        {"West's concealed kong", [&] { right.anGang(33); }, CuMJSoundMgr::speechPath(66, false, 2, 0)},
        {"the own discard", [&] { speakers.own().speakCard(7); }, CuMJSoundMgr::speechPath(7, true, 1, 0)},
        {"North follows", [&] { speakers.speakAs(kNorth, CuMJSoundMgr::kFollow); },
         CuMJSoundMgr::speechPath(65, true, 3, 0)},
        {"West wins on rule 3 with a kong", [&] { speakers.speakWin(kWest, 3 | 0x100, 0); },
         CuMJSoundMgr::speechPath(110, false, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(sound.lastSpeech(), c.file);
    }
    // A user who is not at the table speaks as a woman without a seat.
    add(CuMJSoundMgr::speechPath(7, false, 4, 0));
    EXPECT_TRUE(speakers.speakAs(99, 7));
    EXPECT_EQ(sound.lastSpeech(), CuMJSoundMgr::speechPath(7, false, 4, 0));
}

// The generated package speaks every tile, claim and win voice, and the 34
// tiles sound different from each other in every voice.
TEST(MahjongSoundAssetsTest, EveryCodeHasItsOwnCall)
{
    std::vector<uint8_t> codes;
    for (uint8_t c = 0; c < 37; ++c)
        if (c % 10 != 9)
            codes.push_back(c);
    for (bool male : {true, false}) {
        for (uint8_t voice = 1; voice <= assetgen::kMahjongVoices; ++voice) {
            std::set<std::vector<uint8_t>> tiles;
            for (uint8_t c : codes)
                tiles.insert(assetgen::mahjongSpeech(c, male, voice));
            EXPECT_EQ(tiles.size(), codes.size());
            for (uint8_t c = 60; c <= 66; ++c)
                EXPECT_FALSE(assetgen::mahjongSpeech(c, male, voice).empty()) << int(c);
            for (uint16_t key = 0; key < 19; ++key)
                for (uint16_t kong : {0, 0x100, 0x200})
                    if (auto code = CuMJWinVoices::speechCodeOf(key | kong, 0)) {
                        EXPECT_FALSE(assetgen::mahjongSpeech(*code, male, voice).empty()) << int(*code);
                    }
            EXPECT_FALSE(assetgen::mahjongSpeech(99, male, voice).empty());
        }
    }
    // Male and female voices differ, and so do the three takes of one call.
    EXPECT_NE(assetgen::mahjongSpeech(5, true, 1), assetgen::mahjongSpeech(5, false, 1));
    for (uint8_t code : {uint8_t(5), uint8_t(60), uint8_t(99), uint8_t(152)}) {
        std::set<std::vector<uint8_t>> takes;
        for (uint8_t take = 0; take < assetgen::kMahjongTakes; ++take)
            takes.insert(assetgen::mahjongSpeech(code, false, 5, take));
        EXPECT_EQ(takes.size(), 3u) << int(code);
    }
    EXPECT_TRUE(assetgen::mahjongSpeech(9, true, 1).empty());
}

// The program finds every voice at the paths it asks for in the package
// assetgen writes, through the resource packages.
TEST(MahjongSoundAssetsTest, ThePackageHoldsEveryVoiceTheTableAsksFor)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::TempFolder dir("mjsound");
    std::string error;
    ASSERT_TRUE(assetgen::writeMahjongSoundPackage(dir.path().string(), &error)) << error;
    IuPackageMgr* packages = getPackageMgr();
    ASSERT_TRUE(packages);
    ASSERT_TRUE(packages->init(NzFoundation::CzString((dir.path() / "datafiles").string().c_str()),
                               NzFoundation::CzString(u"zrr")));
    CuMJSoundMgr sound;
    sound.init();
    EXPECT_TRUE(sound.playBgMusic());
    EXPECT_TRUE(sound.hasBgMusic());
    // Each kind at its ends (a package lookup costs; every code's sound is checked above).
    const uint8_t codes[] = {0, 18, 20, 36, 60, 66, 99, 100, 152};
    // The four seats and a player without a seat (seat index 4, voice 5).
    for (bool male : {true, false})
        for (uint16_t seat = 0; seat <= 4; ++seat) {
            for (uint8_t code : codes)
                EXPECT_TRUE(sound.speakCard(code, male, seat)) << int(code) << " " << male << " " << seat;
            for (uint8_t phrase : {0, assetgen::kMahjongPhrases - 1})
                EXPECT_TRUE(sound.playSlang(male, seat, phrase)) << int(phrase);
        }
    // One call said four times goes through its three takes: 1, 2, 0, 1.
    for (uint8_t want : {1, 2, 0, 1}) {
        EXPECT_TRUE(sound.speakCard(23, false, 4));
        EXPECT_EQ(sound.lastSpeech(), CuMJSoundMgr::speechPath(23, false, 4, want));
    }
    sound.release();
    packages->init(NzFoundation::CzString(u"./datafiles"), NzFoundation::CzString(u"zrr"));
}

}
