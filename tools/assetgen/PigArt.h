#pragma once
// The pig table's art and sounds: the 71 x 94 cards ("/SmallCards/"), the
// small suit marks of the piles ("/LittleCards/"), the table, the seat
// backgrounds and buttons ("Pigres/"), the avatars ("SmallImage/"), the
// start button, two sounds ("Pigsound/") and the effect movies.

#include "ImageCanvas.h"
#include "platform/storage/CompoundFile.h"

namespace assetgen {

inline constexpr int32_t kPigCardWidth = 71;
inline constexpr int32_t kPigCardHeight = 94;
// Where the rank and the small suit mark are: inside the 16 pixels a fanned
// hand leaves visible.
inline constexpr Rect kPigRankBox{1, 3, 16, 23};
inline constexpr Rect kPigSuitBox{2, 25, 15, 38};

// A pig card face in the card art's coding (values 3..15, 15 the two; suits
// 1 hearts, 2 spades, 3 clubs, 4 diamonds).
ImageCanvas pigCardFace(uint32_t value, uint32_t suit);

void addPigArt(platform::storage::CompoundWriter& package);

}
