// The sevens table's sounds in the generated package, at the paths the table
// loads: short wave files, the deal and end tunes among them.
#include "GeneratedPackage.h"

#include <cstring>
#include <set>

namespace {

class LadderSounds : public testsupport::GeneratedPackage {};

TEST_F(LadderSounds, EverySlotOfTheTableHasAShortWave)
{
    // Slot 2 has no file.
    const char* sounds[] = {"Sound/drawCard.wav", "Sound/discard.wav", "Sound/getcards.mp3", "Sound/gameend.mp3",
                            "Sound/rocket.wav",   "Sound/timeout.wav", "Sound/tl1.wav",      "Sound/tl2.wav",
                            "Sound/tl3.wav",      "Sound/tl4.wav",     "Sound/tl5.wav",      "Sound/mistake.wav"};
    std::set<std::vector<uint8_t>> distinct;
    for (const char* path : sounds) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> wav;
        ASSERT_TRUE(read(path, wav));
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
        const uint32_t dataBytes = wav[40] | (wav[41] << 8) | (wav[42] << 16) | (uint32_t(wav[43]) << 24);
        EXPECT_EQ(dataBytes + 44, wav.size());
        distinct.insert(wav);
    }
    EXPECT_EQ(distinct.size(), std::size(sounds));
    // The landlord table keeps its own copies under its own folder.
    std::vector<uint8_t> lord, ladder;
    ASSERT_TRUE(read("lordsound/discard.wav", lord));
    ASSERT_TRUE(read("Sound/discard.wav", ladder));
    EXPECT_EQ(lord, ladder);
}

}
