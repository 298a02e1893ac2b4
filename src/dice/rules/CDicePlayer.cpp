/*
 * Counts the dice showing exactly one face; wild ones are left to the caller.
 */
#include "dice/rules/CDicePlayer.h"

namespace dice {

uint32_t CDicePlayer::countFace(uint32_t face) const
{
    uint32_t n = 0;
    for (const CDice& d : dice)
        n += d.face == face;
    return n;
}

}
