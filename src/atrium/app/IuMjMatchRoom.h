#pragma once
// The match room as a stacked view of the main frame, with the room's own
// operations. UI thread only.

#include "atrium/app/CuViewStackMgr.h"

#include <cstdint>

class IuMjMatchRoom : public IuStackView {
public:
    // The room shown (the player's own location: a room or a place in it).
    virtual void setLocationObj(int64_t roomId) = 0;
    // Asks for the chair of a match room; false for a location that is not a chair.
    virtual bool sitAtChair(uint32_t locationId) = 0;
    // The game client is told the player leaves.
    virtual bool quitGame() = 0;
    virtual bool noGameClientAlive() const = 0;
};
