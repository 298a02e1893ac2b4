#pragma once
// A colour per control state and the colour actually drawn, which fades
// towards the target of the current state a little every frame.

#include "ui/controls/CuTypes.h"

struct CuColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

class CuBlendColor {
public:
    // Normal, focus, mouse-over and pressed take the colour; disabled is
    // 0xC8808080 and hidden 0x00000000; the current colour becomes transparent black.
    void Init(uint32_t color = 0xFFFFFFFF);
    // current += (target - current) * (1 - rate^(30 * elapsed)).
    void Blend(uint32_t state, float elapsedSeconds, float rate = 0.7f);
    // The current colour as 0xAARRGGBB (each channel clamped, rounded to nearest).
    uint32_t CurrentArgb() const { return ToArgb(Current); }
    // The drawn colour has reached the state's colour (a fade has ended).
    bool IsSettled(uint32_t state) const { return state >= CU_STATE_COUNT || CurrentArgb() == States[state]; }

    static uint32_t ToArgb(const CuColorValue& c);
    static CuColorValue FromArgb(uint32_t argb);

    uint32_t States[CU_STATE_COUNT] = {};
    CuColorValue Current;
};
