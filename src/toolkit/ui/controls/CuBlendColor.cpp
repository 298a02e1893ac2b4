/*
 * Fades a colour toward the one stored for a control's state. Blend moves Current, held as float
 * channels so that small steps are not rounded away, and ToArgb and FromArgb convert to and from
 * packed 8-bit ARGB.
 */
#include "ui/controls/CuBlendColor.h"

#include <cmath>

void CuBlendColor::Init(uint32_t color)
{
    for (uint32_t& s : States)
        s = color;
    States[CU_STATE_DISABLED] = 0xC8808080;
    States[CU_STATE_HIDDEN] = 0x00000000;
    Current = {};
}

void CuBlendColor::Blend(uint32_t state, float elapsedSeconds, float rate)
{
    if (state >= CU_STATE_COUNT)
        return;
    CuColorValue target = FromArgb(States[state]);
    // The step follows time, not the frame count: rate is the share of the distance left after
    // 1/30 s, so 0.8 over 1/30 s gives k = 0.2, and a rate of 0 reaches the target once any time
    // has passed.
    float k = static_cast<float>(1.0 - std::pow(static_cast<double>(rate), 30.0 * static_cast<double>(elapsedSeconds)));
    Current.r += (target.r - Current.r) * k;
    Current.g += (target.g - Current.g) * k;
    Current.b += (target.b - Current.b) * k;
    Current.a += (target.a - Current.a) * k;
}

uint32_t CuBlendColor::ToArgb(const CuColorValue& c)
{
    auto channel = [](float v) -> uint32_t {
        if (v >= 1.0f)
            return 255;
        if (v <= 0.0f)
            return 0;
        return static_cast<uint32_t>(v * 255.0f + 0.5f);
    };
    return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

CuColorValue CuBlendColor::FromArgb(uint32_t argb)
{
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            ((argb >> 24) & 0xFF) / 255.0f};
}
