#pragma once
// Where things stand in the 3D room: six blocks of 4 x 4 tables, the floor
// piece under each block and the nine wall pieces around them.

#include "platform/gfx/GfxTypes.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace roomlayout {

inline constexpr size_t kTables = 96;
inline constexpr size_t kBlocks = 6;
inline constexpr size_t kWalls = 9;

inline constexpr platform::gfx::Vec3 kBlockOffset[kBlocks] = {
    {-14.843f, 0, 7.4215f}, {0, 0, 7.4215f}, {14.843f, 0, 7.4215f},
    {-14.843f, 0, -7.4215f}, {0, 0, -7.4215f}, {14.843f, 0, -7.4215f}};

inline constexpr float kCellX[4] = {-5.1035f, -1.701f, 1.701f, 5.1035f};
inline constexpr float kCellZ[4] = {5.1035f, 1.701f, -1.701f, -5.1035f};

// Table i's place: its block's centre plus its cell in the block (rows of
// four, the first row at the larger z).
inline platform::gfx::Vec3 tablePosition(size_t i)
{
    const platform::gfx::Vec3& block = kBlockOffset[(i / 16) % kBlocks];
    const size_t cell = i % 16;
    return {block.x + kCellX[cell % 4], block.y, block.z + kCellZ[cell / 4]};
}

// Tables in the order to draw them: nearest the eye first, so the depth
// test spares the pixels of those behind.
inline void sortNearestFirst(std::vector<int>& tables, const platform::gfx::Vec3& eye)
{
    auto distance = [&](int k) {
        const platform::gfx::Vec3 p = tablePosition(static_cast<size_t>(k));
        return (p.x - eye.x) * (p.x - eye.x) + (p.z - eye.z) * (p.z - eye.z);
    };
    std::stable_sort(tables.begin(), tables.end(), [&](int a, int b) { return distance(a) < distance(b); });
}

struct WallPiece {
    platform::gfx::Vec3 position;
    float angle;
};

inline constexpr float kHalfPi = 1.5707963f;
inline constexpr WallPiece kWalls9[kWalls] = {
    {{-23.404f, -0.005f, 7.423f}, -kHalfPi}, {{-23.404f, -0.005f, -7.423f}, -kHalfPi},
    {{23.399f, -0.005f, 7.423f}, kHalfPi},   {{23.399f, -0.005f, -7.423f}, kHalfPi},
    {{0, -0.005f, 15.984f}, 0},              {{14.846f, -0.005f, 15.984f}, 0},
    {{-14.846f, -0.005f, 15.984f}, 0},       {{-23.404f, -0.005f, -22.269f}, -kHalfPi},
    {{23.399f, -0.005f, -22.269f}, kHalfPi}};

}
