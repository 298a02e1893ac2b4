#pragma once
// The turn clock placed for the four seats of the pig table.

#include "cardgame/client/CElCockSurface.h"

namespace pig {

class PigClock : public cardgame::CElCockSurface {
public:
    using CElCockSurface::CElCockSurface;
    // 0 own, 1 previous, 2 next, 3 opposite; another number keeps the place.
    void setSeat(int32_t seat, int32_t width, int32_t height) override;
};

}
