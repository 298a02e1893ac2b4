#pragma once
// A move for the player to act, from its own five dice only: bid what they
// make likely, open a bid they make unlikely. The server's player uses it, and
// so does a client that plays by itself.

#include "dice/rules/CDiceAL.h"

namespace dice {

struct DiceMove {
    bool open = false;
    uint32_t count = 0, face = 0;
};

DiceMove suggestMove(const CDiceAL& state, uint32_t userId);

}
