/*
 * Passes the base class its sound files in play-index order, so moving an entry changes what
 * PigSoundIndex plays; the null entry keeps index 2 without a sound.
 */
#include "pig/client/CGameSound.h"

namespace pig {

CGameSound::CGameSound()
    : GameSound(std::vector<const char*>{"lordsound/drawCard.wav", "lordsound/discard.wav", nullptr,
                                         "Pigsound/getcards.mp3", "Pigsound/gameend.mp3", "lordsound/rocket.wav",
                                         "lordsound/timeout.wav", "lordsound/tl1.wav", "lordsound/tl2.wav",
                                         "lordsound/tl3.wav", "lordsound/tl4.wav", "lordsound/tl5.wav",
                                         "lordsound/mistake.wav"})
{
}

}
