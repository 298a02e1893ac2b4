#pragma once
// Numbers drawn as seven bars per digit, so a count reads at a glance at any
// size without a font.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace platform::movie {

// The bars of one digit (0..9) inside box, each thickness pixels wide.
std::vector<gfx::Rect> digitBars(uint32_t digit, const gfx::Rect& box, int32_t thickness);
// The bars of a whole number, its digits side by side and centred in box,
// each digit digitWidth wide with gap pixels between them.
std::vector<gfx::Rect> numberBars(uint32_t value, const gfx::Rect& box, int32_t digitWidth, int32_t gap,
                                  int32_t thickness);

}
