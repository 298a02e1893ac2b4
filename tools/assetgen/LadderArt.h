#pragma once
// The sevens table's art: 71 x 94 cards whose rank and suit show both in the
// 18-pixel strip a column leaves visible and in the 16-pixel strip a fanned
// hand leaves, the table, seat panel backgrounds, turn markers, buttons, bars
// and the players' small icons.

#include "platform/storage/CompoundFile.h"

namespace assetgen {

void addLadderArt(platform::storage::CompoundWriter& package);

}
