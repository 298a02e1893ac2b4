#pragma once
// Where every tile of the table's game picture lies: the own hand leaning
// towards the player with its drawn tile apart, the laid-down sets and the
// discards; the rivals' backs, sets and discards turned to their seats; the
// wall's stacks and the wildcard indicator. Pure placement math: the 3D table
// puts one tile model at each placement.

#include "pavilion/game/CuMJTablePicture.h"

#include <cstdint>
#include <vector>

// The four tile meshes, by size and lie.
enum class MjTileMesh : uint8_t {
    Hand,     // the own hand and own sets, standing
    Rival,    // the rivals' hands and sets, standing, smaller
    FaceDown, // the wall and the rivals' discards, lying face down
    Discard,  // the own discards and the tile being played, lying face up
};

struct MjTilePlacement {
    MjTileMesh mesh = MjTileMesh::Hand;
    uint8_t code = 255;
    float x = 0, y = 0, z = 0;
    // Turned about the tile's X axis, then about the vertical axis.
    float rotationX = 0, rotationY = 0;

    bool operator==(const MjTilePlacement&) const = default;
};

class CuMJTableLayout {
public:
    static constexpr uint8_t kNoSlot = 255;

    // Every tile to draw. hoverSlot lifts that slot of the own hand; blink
    // counts the frames since the last discard (its tile is left out on some).
    static std::vector<MjTilePlacement> layOut(const CuMJTablePicture& picture, uint8_t hoverSlot = kNoSlot,
                                               uint32_t blinkFrame = 0);
    // The same into out (emptied first), whose storage a caller keeps from frame to frame.
    static void layOut(const CuMJTablePicture& picture, uint8_t hoverSlot, uint32_t blinkFrame,
                       std::vector<MjTilePlacement>& out);
    // The own hand's pick boxes: one per slot holding a tile, never lifted;
    // slots[i] is the hand slot of placements[i].
    static std::vector<MjTilePlacement> handPickBoxes(const CuMJCardsInHand& hand, std::vector<uint8_t>& slots);

    static void layOutOwnHand(const CuMJCardsInHand& hand, uint8_t hoverSlot, bool blinkHidden,
                              std::vector<MjTilePlacement>& out);
    static void layOutRival(const CuMJCardsInRival& rival, bool blinkHidden, std::vector<MjTilePlacement>& out);
    static void layOutWall(const CuMJCardsOnTable& wall, std::vector<MjTilePlacement>& out);
};
