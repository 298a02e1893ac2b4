#pragma once
// One tile as the rules engine sees it: the code it counts as and, for a
// wildcard tile standing for another tile, the wildcard's own code.

#include "pavilion/rules/CgMjTile.h"

#include <cstdint>

namespace pavilion {

struct CgMjCard {
    // The tile this card counts as.
    uint8_t code = CgMjTile::kNone;
    // 255 for a natural tile and for a wildcard taken at its own face; the
    // wildcard's own code when it stands for `code`.
    uint8_t wildCode = CgMjTile::kNone;

    constexpr CgMjCard() = default;
    constexpr explicit CgMjCard(uint8_t c) : code(c) {}
    constexpr CgMjCard(uint8_t c, uint8_t w) : code(c), wildCode(w) {}

    bool standsIn() const { return wildCode != CgMjTile::kNone; }
    friend constexpr bool operator==(const CgMjCard&, const CgMjCard&) = default;
};

}
