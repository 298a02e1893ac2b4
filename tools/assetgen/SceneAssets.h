#pragma once
// The 3D table scene: a card table (felt top, wooden rim and legs) and a
// chair, with their textures, under /models/ in the package.

#include "platform/storage/CompoundFile.h"

#include <cstdint>
#include <string>

namespace assetgen {

inline constexpr const char* kTablePath = "/models/table.x";
inline constexpr const char* kChairPath = "/models/chair.x";
inline constexpr const char* kFeltPath = "/models/felt.dds";
inline constexpr const char* kWoodPath = "/models/wood.dds";

// The table top spans x and z from -kTableHalf to kTableHalf at height kTableTop.
inline constexpr float kTableHalf = 60.0f;
inline constexpr float kTableTop = 76.0f;
// The felt is a check of these two greens in squares of kFeltCheck texels.
inline constexpr uint32_t kFeltLight = 0xFF2E8B3A;
inline constexpr uint32_t kFeltDark = 0xFF1B5E26;
inline constexpr uint32_t kFeltSize = 64;
inline constexpr uint32_t kFeltCheck = 16;
// The felt repeats every kFeltTile units of the table top.
inline constexpr float kFeltTile = 60.0f;

void addSceneAssets(platform::storage::CompoundWriter& package);

// Writes <folder>/datafiles/base.zrr with every asset but the mahjong voices;
// false with error on failure.
bool writeBasePackage(const std::string& folder, std::string* error = nullptr);
// The mahjong table's voices and music in a package of their own,
// "<folder>/datafiles/mjsound.zrr": some eight hundred small sounds that only
// the mahjong client reads, kept out of the base package tests write.
bool writeMahjongSoundPackage(const std::string& folder, std::string* error = nullptr);

}
