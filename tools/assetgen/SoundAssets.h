#pragma once
// The landlord table's sound effects, "lordsound/*.wav": short synthesised
// tones, each recognisably its own (the deal's flick, a play's slap, the
// rocket's rising whistle, the clock's ticks rising in pitch as time runs out,
// the time-out buzzer and the low "no" of a mistake).

#include "platform/storage/CompoundFile.h"

namespace assetgen {

void addLordSounds(platform::storage::CompoundWriter& package);

}
