#pragma once
// A simple hand-value heuristic for automatic play: how well the concealed
// tiles hang together (pairs, triplets, neighbours in a suit), the discard that
// costs the least of it, and whether a peng is worth breaking the hand for.
// Wildcards are kept: they fit anywhere. Pure.

#include "pavilion/rules/CgMjTile.h"

#include <array>
#include <cstdint>

namespace pavilion {

class CgMjHandValue {
public:
    using Counts = std::array<uint8_t, CgMjTile::kCodeLimit>;

    static int value(const Counts& counts, uint8_t wildcard1, uint8_t wildcard2);
    // The tile to discard; 255 for an empty hand. A wildcard only when nothing else is held.
    static uint8_t chooseDiscard(const Counts& counts, uint8_t wildcard1, uint8_t wildcard2);
    // Worth a peng: the two tiles held serve no run of their suit.
    static bool worthPeng(const Counts& counts, uint8_t tile);
};

}
