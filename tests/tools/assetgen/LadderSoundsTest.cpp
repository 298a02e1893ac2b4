// The sevens table's sounds in the generated package, at the paths the table
// loads: short wave files, the deal and end tunes among them.
#include "GeneratedPackage.h"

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
        ASSERT_GT(waveDataBytes(wav), 0u);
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
