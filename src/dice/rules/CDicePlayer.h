#pragma once
// One player of the dice table: five dice, the player's last bid and where
// the player stands in the turn. Plain values.

#include <array>
#include <cstdint>

namespace dice {

struct CDice {
    uint8_t face = 1; // 1 to 6
    friend bool operator==(const CDice&, const CDice&) = default;
};

enum TurnState : uint32_t {
    kTurnNone = 0,
    kTurnToAct = 1,
    kTurnWaiting = 2, // has bid, the other acts
    kTurnResolved = 3,
};

class CDicePlayer {
public:
    static constexpr int kDice = 5;

    uint32_t userId = 0;
    std::array<CDice, kDice> dice{};
    uint32_t bidCount = 0; // 0: no bid yet
    uint32_t bidFace = 0;
    uint32_t turnState = kTurnNone;
    uint8_t flag = 0; // set by the server, carried only

    // How many of the five dice show the face.
    uint32_t countFace(uint32_t face) const;

    friend bool operator==(const CDicePlayer&, const CDicePlayer&) = default;
};

}
