#pragma once
// The mahjong table's sounds, synthesised (no recorded voices): every tile
// and claim as a short call of its own in each seat's voice (male voices an
// octave below female ones, each seat a little higher than the one before),
// the win calls, the quick phrases and a looping background tune. Every call
// has three takes (recordings 0-2: as written, a little quicker and higher, a
// little slower and lower), which the table plays in turn.
//
//   mjsound/<sex>/<sex><voice>_card<code>_<take>.mp3   tile codes 0-36, claims 60-66, wins 99 and 100-152
//   mjsound/mjSlangSound/<sex>/<sex><voice>_slang<n>.mp3
//   /mjsound/bg.wav
//
// The ".mp3" entries hold wave data: the sound layer reads a sound by its
// content, not its name.

#include "platform/storage/CompoundFile.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// Voices 1-4 (the four seats) and 5 (a player without a seat); quick
// phrases 0 to kMahjongPhrases - 1; takes 0 to kMahjongTakes - 1 of a call.
inline constexpr uint8_t kMahjongVoices = 5;
inline constexpr uint8_t kMahjongPhrases = 12;
inline constexpr uint8_t kMahjongTakes = 3;

// One take of the call for a speech code in one voice; empty for codes nobody speaks.
std::vector<uint8_t> mahjongSpeech(uint8_t code, bool male, uint8_t voice, uint8_t take = 0);
void addMahjongSounds(platform::storage::CompoundWriter& package);

}
