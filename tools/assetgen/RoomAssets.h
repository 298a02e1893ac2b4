#pragma once
// The lobby's 3D room: tables, chairs, floor and wall pieces, seated figures
// for every model and clothes number the lobby server hands out, their
// textures, and the mini map's background picture.

#include "platform/storage/CompoundFile.h"

#include <cstdint>

namespace assetgen {

// Figures exist for models 1..kFigureModels and clothes 1..kFigureClothes.
inline constexpr uint32_t kFigureModels = 2;
inline constexpr uint32_t kFigureClothes = 4;
// The floor's carpet: two reds in squares; the room view's pixels are checked against them.
inline constexpr uint32_t kCarpetLight = 0xFF8C2A2A;
inline constexpr uint32_t kCarpetDark = 0xFF6E1E1E;
// Room tables: the top spans x and z within kRoomTableHalf, kRoomTableTop high.
inline constexpr float kRoomTableHalf = 0.5f;
inline constexpr float kRoomTableTop = 0.75f;

void addRoomAssets(platform::storage::CompoundWriter& package);

}
