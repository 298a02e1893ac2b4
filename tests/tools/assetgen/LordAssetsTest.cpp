// The landlord table's art and sounds as the client finds them in the
// generated package: every path it loads is there with the size its layout
// expects, the cards show their rank and suit where a fanned hand leaves them
// visible, and the sounds are distinct, playable waves.
#include "GeneratedPackage.h"
#include "GlyphShape.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

using platform::gfx::DecodedImage;

class LordAssets : public testsupport::GeneratedPackage {};

// Close to a colour in each channel.
bool near(uint32_t argb, uint32_t rgb, int tolerance = 60)
{
    if ((argb >> 24) < 200)
        return false;
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Pixels of rect that are ink of the given colour.
int inkIn(const DecodedImage& img, int left, int top, int right, int bottom, uint32_t rgb)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += near(img.argb[size_t(y) * img.width + size_t(x)], rgb);
    return n;
}

const uint32_t kRedInk = 0xD0202A, kBlackInk = 0x1A1A1A;
const char* kSuitFiles[] = {"heart", "black", "flower", "square"};

}

TEST_F(LordAssets, EveryImageTheTableLoadsIsThereInItsSize)
{
    // Paths exactly as the table dialog, its panels, the take-over overlay and
    // the card rows name them; buttons hold two frames side by side.
    struct Row {
        const char* path;
        uint32_t width, height;
    } rows[] = {
        {"lordres/tableBackGround.dds", 0, 0},
        {"lordres/CardDivider.dds", 895, 145},
        {"lordres/Chip.dds", 211, 148},
        {"commonres/btn/GameStart.dds", 152, 38},
        {"lordres/Call_MU_BACK.dds", 242, 62},
        {"lordres/Call_MU_1.dds", 112, 56},
        {"lordres/Call_MU_2.dds", 112, 56},
        {"lordres/Call_MU_3.dds", 112, 56},
        {"lordres/Call_MU_PASS.dds", 112, 56},
        {"commonres/bg/BG_CtrlBar.dds", 2048, 35},
        {"lordres/ButtonBG.dds", 242, 56},
        {"lordres/PlayCard.dds", 152, 50},
        {"lordres/Prompt.dds", 152, 50},
        {"lordres/Pass.dds", 152, 50},
        {"btn/BG_ctzt.dds", 213, 64},
        {"commonres/btn/TakeOver.dds", 90, 58},
        {"commonres/btn/History.dds", 90, 58},
        {"commonres/btn/Quit.dds", 90, 58},
        {"commonres/btn/Recharge.dds", 120, 58},
        {"commonres/btn/Btn_ChatShow.dds", 150, 29},
        {"commonres/btn/Btn_ChatHide.dds", 150, 29},
        {"/lordres/GiveUpDiscard.dds", 99, 53},
        {"/lordres/lord.dds", 32, 32},
        {"/lordres/peasant.dds", 32, 32},
        {"lordres/Static_Call_MU_1.dds", 82, 53},
        {"lordres/Static_Call_MU_2.dds", 82, 53},
        {"lordres/Static_Call_MU_3.dds", 82, 53},
        {"lordres/Image_Pass.dds", 99, 53},
        {"commonres/btn/Image_OK.dds", 77, 42},
        {"btn/money.dds", 13, 11},
        {"/btn/BG_takeover.dds", 331, 128},
        {"btn/Btn_ReleaseTakeOver.dds", 146, 23},
        {"lordres/cardBack.dds", 87, 114},
        {"/lordres/joker16.dds", 87, 114},
        {"/lordres/joker17.dds", 87, 114},
        {"commonres/icon/player_0_s.dds", 87, 91},
        {"commonres/icon/player_1_s.dds", 87, 91},
        {"commonres/icon/player_15_s.dds", 87, 91},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        DecodedImage img = image(r.path);
        if (r.width) {
            EXPECT_EQ(img.width, r.width);
            EXPECT_EQ(img.height, r.height);
        } else {
            EXPECT_GE(img.width, 1000u) << "stretched over the whole table";
        }
    }
    for (int suit = 0; suit < 4; ++suit)
        for (int value = 3; value <= 15; ++value) {
            DecodedImage img = image("/lordres/" + std::string(kSuitFiles[suit]) + std::to_string(value) + ".dds");
            EXPECT_EQ(img.width, 87u);
            EXPECT_EQ(img.height, 114u);
        }
}

// The band over the table is shared with crest's table: no game's caption in it,
// only its frame.
TEST_F(LordAssets, TheSharedDividerCarriesNoCaption)
{
    DecodedImage band = image("/lordres/CardDivider.dds");
    ASSERT_EQ(band.width, 895u);
    const uint32_t kGoldInk = 0xE8B830;
    EXPECT_GT(band.argb[size_t(70) * band.width + 447] >> 24, 0u) << "the band itself";
    EXPECT_EQ(inkIn(band, 20, 4, 875, 130, kGoldInk), 0);
}

TEST_F(LordAssets, CardsShowRankAndSuitInTheStripAFannedHandLeavesVisible)
{
    for (int suit = 1; suit <= 4; ++suit) {
        const uint32_t ink = suit == 1 || suit == 4 ? kRedInk : kBlackInk;
        const uint32_t other = ink == kRedInk ? kBlackInk : kRedInk;
        std::set<std::vector<bool>> ranks;
        for (int value = 3; value <= 15; ++value) {
            SCOPED_TRACE(std::string(kSuitFiles[suit - 1]) + std::to_string(value));
            DecodedImage card = image("/lordres/" + std::string(kSuitFiles[suit - 1]) + std::to_string(value) + ".dds");
            ASSERT_EQ(card.argb.size(), 87u * 114u);
            // The rank in the top 28 pixels and the suit mark below it, both in
            // the left 20 pixels that the next card of a fan does not cover.
            EXPECT_GT(inkIn(card, 0, 0, 20, 29, ink), 25);
            EXPECT_GT(inkIn(card, 0, 29, 20, 48, ink), 40);
            EXPECT_EQ(inkIn(card, 0, 0, 87, 114, other), 0) << "one colour per suit";
            // A large mark (or a court card's letter) in the middle.
            EXPECT_GT(inkIn(card, 26, 40, 70, 84, ink), 150);
            // The card is white where nothing is drawn and clear outside its rounded corners.
            EXPECT_TRUE(near(card.argb[size_t(107) * 87 + 30], 0xFCFCF8, 4));
            EXPECT_EQ(card.argb[0] >> 24, 0u);
            std::vector<bool> mask;
            for (int y = 0; y < 29; ++y)
                for (int x = 0; x < 20; ++x)
                    mask.push_back(near(card.argb[size_t(y) * 87 + size_t(x)], ink));
            ranks.insert(mask);
        }
        EXPECT_EQ(ranks.size(), 13u) << "every rank looks different";
    }
}

TEST_F(LordAssets, TheCornerRankIsTheRanksOwnCharacter)
{
    // Each rank's characters, rendered here from the font file, are found in
    // the corner box: the face draws the rank itself, not just some ink.
    testsupport::GlyphRenderer glyphs;
    const char* ranks[] = {"3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A", "2"};
    for (int suit : {1, 2}) {
        const uint32_t ink = suit == 1 ? kRedInk : kBlackInk;
        for (int value = 3; value <= 15; ++value) {
            const std::string rank = ranks[value - 3];
            SCOPED_TRACE(rank);
            DecodedImage img = image("/lordres/" + std::string(kSuitFiles[suit - 1]) + std::to_string(value) + ".dds");
            testsupport::Screenshot card{img.argb, img.width, img.height};
            const uint32_t em = glyphs.emOfCellHeight("Arial", rank.size() > 1 ? 15 : 24, 700);
            for (char c : rank) {
                testsupport::GlyphMask mask;
                ASSERT_TRUE(glyphs.render("Arial", em, static_cast<char32_t>(c), mask, 700));
                const double match = testsupport::bestGlyphMatch(card, 0, 0, 20 - mask.width + 1, 28 - mask.height + 1, mask,
                                                                 [&](uint32_t p) { return near(p, ink, 90); });
                EXPECT_GT(match, 0.8) << c;
            }
        }
    }
}

TEST_F(LordAssets, TheFourSuitMarksHaveTheirOwnShapes)
{
    // Probes in the large mark (26..70 x 40..84), as fractions of its 44 pixels.
    auto inked = [](const DecodedImage& card, float u, float v) {
        const int x = 26 + static_cast<int>(u * 44), y = 40 + static_cast<int>(v * 44);
        uint32_t p = card.argb[size_t(y) * 87 + size_t(x)];
        return near(p, kRedInk) || near(p, kBlackInk);
    };
    DecodedImage heart = image("/lordres/heart7.dds"), spade = image("/lordres/black7.dds");
    DecodedImage club = image("/lordres/flower7.dds"), diamond = image("/lordres/square7.dds");
    struct Probe {
        const char* where;
        float u, v;
        bool heart, spade, club, diamond;
    } probes[] = {
        {"the notch between a heart's lobes", 0.5f, 0.06f, false, true, true, true},
        {"the outside of a heart's left lobe", 0.2f, 0.25f, true, false, false, false},
        {"the points at the bottom", 0.5f, 0.9f, true, true, true, true},
        {"the top left corner", 0.06f, 0.06f, false, false, false, false},
        {"the lower left, where only the spade's and club's lobes reach", 0.2f, 0.62f, false, true, true, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(inked(heart, p.u, p.v), p.heart) << "heart";
        EXPECT_EQ(inked(spade, p.u, p.v), p.spade) << "spade";
        EXPECT_EQ(inked(club, p.u, p.v), p.club) << "club";
        EXPECT_EQ(inked(diamond, p.u, p.v), p.diamond) << "diamond";
    }
    // Spades and clubs differ: the spade's body is solid where the club has a gap between leaves.
    int differ = 0;
    for (int y = 40; y < 84; ++y)
        for (int x = 26; x < 70; ++x)
            differ += near(spade.argb[size_t(y) * 87 + x], kBlackInk) != near(club.argb[size_t(y) * 87 + x], kBlackInk);
    EXPECT_GT(differ, 60);
}

TEST_F(LordAssets, JokersAndTheBackAreTellableApart)
{
    DecodedImage small = image("lordres/joker16.dds"), big = image("lordres/joker17.dds"), back = image("lordres/cardBack.dds");
    EXPECT_GT(inkIn(small, 0, 0, 20, 80, kBlackInk), 60);
    EXPECT_EQ(inkIn(small, 0, 0, 87, 114, kRedInk), 0);
    EXPECT_GT(inkIn(big, 0, 0, 20, 80, kRedInk), 60);
    // The back is mostly blue, where a face is mostly white.
    EXPECT_GT(inkIn(back, 0, 0, 87, 114, 0x2C5AA0), 87 * 114 / 3);
    EXPECT_LT(inkIn(back, 0, 0, 87, 114, 0xFCFCF8), 87 * 114 / 3);
}

TEST_F(LordAssets, PlayerIconsDiffer)
{
    std::set<std::vector<uint32_t>> seen;
    for (int i = 0; i < 16; ++i)
        seen.insert(image("commonres/icon/player_" + std::to_string(i) + "_s.dds").argb);
    EXPECT_EQ(seen.size(), 16u);
}

TEST_F(LordAssets, TheTenSoundsAreShortDistinctWaves)
{
    const char* sounds[] = {"lordsound/drawCard.wav", "lordsound/discard.wav", "lordsound/rocket.wav",
                            "lordsound/timeout.wav",  "lordsound/tl1.wav",     "lordsound/tl2.wav",
                            "lordsound/tl3.wav",      "lordsound/tl4.wav",     "lordsound/tl5.wav",
                            "lordsound/mistake.wav"};
    std::set<std::vector<uint8_t>> distinct;
    for (const char* path : sounds) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> wav;
        ASSERT_TRUE(read(path, wav));
        const uint32_t dataBytes = waveDataBytes(wav);
        ASSERT_GT(dataBytes, 0u);
        EXPECT_EQ(wav[20] | (wav[21] << 8), 1) << "PCM";
        const uint32_t rate = le32(wav, 24);
        const double seconds = double(dataBytes) / (rate * 2.0);
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 1.0) << "an effect, not music";
        distinct.insert(wav);
    }
    EXPECT_EQ(distinct.size(), 10u);
}
