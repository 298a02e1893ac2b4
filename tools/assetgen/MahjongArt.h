#pragma once
// The mahjong tiles: the four tile meshes (standing in the own hand, smaller
// for the rivals, lying for discards and the wall) and their textures, a face
// for every tile code and the backs, sides and edges in three back styles.

#include "ImageCanvas.h"

#include <cstdint>
#include <string>

namespace platform::storage {
class CompoundWriter;
}

namespace assetgen {

// The face of a tile code (0-8 dots, 10-18 characters, 20-28 bamboo, 30-36
// winds and dragons); an empty canvas for a code that is no tile.
ImageCanvas mahjongFace(uint8_t code);
// A tile mesh as .X text: upright (face towards -z, standing on y = 0) or
// lying centred on the origin with its face up or down.
enum class TileLie : uint8_t { Upright, FaceUp, FaceDown };
std::string mahjongTileMesh(float width, float height, float depth, TileLie lie);

void addMahjongArt(platform::storage::CompoundWriter& package);

}
