#include "platform/movie/SegmentDigits.h"

#include <algorithm>
#include <string>

namespace platform::movie {

namespace {
// Bars a (top), b (upper right), c (lower right), d (bottom), e (lower left),
// f (upper left), g (middle) as bits 0..6.
constexpr uint8_t kDigitBars[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
}

std::vector<gfx::Rect> digitBars(uint32_t digit, const gfx::Rect& box, int32_t t)
{
    std::vector<gfx::Rect> out;
    if (digit > 9 || box.width() < 3 * t || box.height() < 5 * t)
        return out;
    const int32_t l = box.left, r = box.right, top = box.top, b = box.bottom;
    const int32_t mid = top + (box.height() - t) / 2;
    const gfx::Rect bars[7] = {
        {l, top, r, top + t},          // a
        {r - t, top, r, mid + t},      // b
        {r - t, mid, r, b},            // c
        {l, b - t, r, b},              // d
        {l, mid, l + t, b},            // e
        {l, top, l + t, mid + t},      // f
        {l, mid, r, mid + t},          // g
    };
    for (int i = 0; i < 7; ++i)
        if (kDigitBars[digit] & (1u << i))
            out.push_back(bars[i]);
    return out;
}

std::vector<gfx::Rect> numberBars(uint32_t value, const gfx::Rect& box, int32_t digitWidth, int32_t gap,
                                  int32_t thickness)
{
    std::string digits = std::to_string(value);
    const auto n = static_cast<int32_t>(digits.size());
    // Long numbers get narrower digits rather than leaving the box.
    if (n * digitWidth + (n - 1) * gap > box.width())
        digitWidth = std::max(3 * thickness, (box.width() - (n - 1) * gap) / n);
    const int32_t total = n * digitWidth + (n - 1) * gap;
    int32_t x = box.left + (box.width() - total) / 2;
    std::vector<gfx::Rect> out;
    for (char c : digits) {
        auto bars = digitBars(static_cast<uint32_t>(c - '0'), {x, box.top, x + digitWidth, box.bottom}, thickness);
        out.insert(out.end(), bars.begin(), bars.end());
        x += digitWidth + gap;
    }
    return out;
}

}
