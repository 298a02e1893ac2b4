#pragma once
// The mahjong table's sounds, synthesised (no recorded voices): every tile
// and claim as a short call of its own in each seat's voice (male voices an
// octave below female ones, each seat a little higher than the one before),
// the win calls, the quick phrases and a looping background tune.
//
//   mjsound/<sex>/<sex><voice>_card<code>_0.mp3   tile codes 0-36, claims 60-66, wins 99 and 100-152
//   mjsound/mjSlangSound/<sex>/<sex><voice>_slang<n>.mp3
//   /mjsound/bg.wav
//
// The ".mp3" entries hold wave data: the sound layer reads a sound by its
// content, not its name.

#include "platform/storage/CompoundFile.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// Voices 1-4 (the four seats); quick phrases 0 to kMahjongPhrases - 1.
inline constexpr uint8_t kMahjongVoices = 4;
inline constexpr uint8_t kMahjongPhrases = 12;

// The call for one speech code in one voice; empty for codes nobody speaks.
std::vector<uint8_t> mahjongSpeech(uint8_t code, bool male, uint8_t voice);
void addMahjongSounds(platform::storage::CompoundWriter& package);

}
