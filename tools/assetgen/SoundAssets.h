#pragma once
// The landlord table's sound effects, "lordsound/*.wav": short synthesised
// tones, each recognisably its own (the deal's flick, a play's slap, the
// rocket's rising whistle, the clock's ticks rising in pitch as time runs out,
// the time-out buzzer and the low "no" of a mistake). The sevens table plays
// the same effects from "Sound/*", with the pig table's deal and end tunes.

#include "platform/storage/CompoundFile.h"

#include <string>

namespace assetgen {

void addLordSounds(platform::storage::CompoundWriter& package);
void addLadderSounds(platform::storage::CompoundWriter& package);
// The deal's "getcards.mp3" and the hand end's "gameend.mp3" in the folder (ending in "/").
void addDealAndEndSounds(platform::storage::CompoundWriter& package, const std::string& folder);

}
