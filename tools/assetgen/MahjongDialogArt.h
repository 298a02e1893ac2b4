#pragma once
// The mahjong table's dialog art: the claim, kong, doubling, wait and
// wildcard panels and their two-half buttons, the status marks, the seat-wind
// labels with the dealer mark, the phrase bubbles, and the descriptors of the
// dice and announcement movies.

#include "ImageCanvas.h"

#include "platform/storage/CompoundFile.h"

namespace assetgen {

// The wind labels ("东", "南", "西", "北" at 21-pixel steps from x = 0) and
// the dealer mark ("庄" at x 84-107), 107 x 29.
ImageCanvas positionText();

void addMahjongDialogArt(platform::storage::CompoundWriter& package);

}
