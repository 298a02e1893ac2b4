#pragma once
// The dice table's art: the table, the dice faces (two frames each, for the
// face buttons and the dice shown), the count and action buttons, the bid
// panel, the cups and the pointing hand.

#include "platform/storage/CompoundFile.h"

namespace assetgen {

void addDiceArt(platform::storage::CompoundWriter& package);

}
