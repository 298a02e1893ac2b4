#pragma once
// The server-side player's decisions on a hand in play: win when the win test
// allows it, make every kong there is a replacement for, give up the hand when
// the wall is empty, else discard by the hand-value heuristic; claim a kong
// when offered and a peng when it is worth it. Pure: it only reads the state.

#include "pavilion/rules/CgMjGameState.h"

#include <cstdint>

namespace pavilion {

struct CgMjTurnChoice {
    enum class Kind : uint8_t { Win, ConcealedKong, AddedKong, Drawn, Discard };
    Kind kind = Kind::Discard;
    uint8_t tile = CgMjTile::kNone;
};

class CgMjAutoPlayer {
public:
    static CgMjTurnChoice chooseTurn(const CgMjGameState& state, uint8_t seat);
    // The answer to the claim offered to seat: 0 pass, 1 peng, 2 exposed kong.
    static uint8_t chooseClaim(const CgMjGameState& state, uint8_t seat);
};

}
