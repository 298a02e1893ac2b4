/*
 * Moves the clock beside a seat and applies its current visibility again; at w = 1024, c is 486
 * and the own clock's x is 188. Without a movie nothing changes, not even seat.
 */
#include "pig/client/PigClock.h"

namespace pig {

void PigClock::setSeat(int32_t s, int32_t w, int32_t h)
{
    if (!hasMovie())
        return;
    int32_t c = static_cast<int32_t>(static_cast<uint32_t>(w - 51) / 2);
    switch (s) {
    case 0: x = c - 298, y = h - 252; break;
    case 1: x = 12, y = 171; break;
    case 2: x = w - 151, y = 178; break;
    case 3: x = c - 205, y = 1; break;
    default: break;
    }
    if (s >= 0 && s <= 3)
        seat = s;
    show(isVisible());
}

}
