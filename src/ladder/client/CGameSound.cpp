/*
 * Gives the base class the table's sound files; the place in the list is the play index, so the
 * null must stay to keep later entries in step.
 */
#include "ladder/client/CGameSound.h"

namespace ladder {

CGameSound::CGameSound()
    : GameSound(std::vector<const char*>{"Sound/drawCard.wav", "Sound/discard.wav", nullptr, "Sound/getcards.mp3",
                                         "Sound/gameend.mp3", "Sound/rocket.wav", "Sound/timeout.wav",
                                         "Sound/tl1.wav", "Sound/tl2.wav", "Sound/tl3.wav", "Sound/tl4.wav",
                                         "Sound/tl5.wav", "Sound/mistake.wav"})
{
}

}
