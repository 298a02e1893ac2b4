/*
 * Finds a level by trying rising upper bounds: 3999 gives 1, 4000 gives 2.
 */
#include "foundation/users/UserLevel.h"

uint32_t calcUserLevel(uint32_t experience)
{
    for (uint32_t n = 0; n < 20; ++n)
        if (experience <= (n + 1) * (n + 1) * 1000 - 1)
            return n;
    return 20;
}
