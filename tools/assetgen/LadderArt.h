#pragma once
// The sevens table's art: the table, seat panel backgrounds, turn markers,
// buttons, bars and the face-down card. Its 71 x 94 cards and small icons are
// the pig table's (PigArt), written under the same paths.

#include "platform/storage/CompoundFile.h"

namespace assetgen {

void addLadderArt(platform::storage::CompoundWriter& package);

}
