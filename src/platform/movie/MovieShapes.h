#pragma once
// Small drawing helpers the movie stand-ins share: a colour at another
// opacity and a filled disc built from one-pixel rows.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieCanvas.h"

#include <cmath>

namespace platform::movie {

inline gfx::Color withAlpha(gfx::Color c, uint32_t alpha) { return (alpha << 24) | (c & 0xFFFFFF); }

inline void fillDisc(MovieCanvas& canvas, int32_t cx, int32_t cy, int32_t r, gfx::Color color)
{
    for (int32_t dy = -r; dy <= r; ++dy) {
        auto half = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r - dy * dy)));
        canvas.fill({cx - half, cy + dy, cx + half + 1, cy + dy + 1}, color);
    }
}

}
