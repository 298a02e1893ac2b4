/*
 * Shows two dice that slide in while changing faces and then rest on a pair adding up to the
 * configured sum. advance() moves m_elapsed towards m_roll, and face() and dieBox() derive
 * everything draw() needs from that time, with no randomness, so equal times give equal pictures.
 */
#include "platform/movie/DiceMovie.h"

#include "platform/movie/MovieCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace platform::movie {

void DiceMovie::configure(const std::map<std::string, std::string>& settings)
{
    auto it = settings.find("sum");
    if (it != settings.end()) {
        long sum = std::strtol(it->second.c_str(), nullptr, 10);
        // This range keeps both resting faces within 1 to 6; another value leaves the current sum.
        if (sum >= 2 && sum <= 12)
            m_sum = static_cast<uint8_t>(sum);
    }
    it = settings.find("duration");
    if (it != settings.end()) {
        long ms = std::strtol(it->second.c_str(), nullptr, 10);
        // Zero is allowed and means the dice rest from the start; dieBox() then avoids dividing by
        // it.
        if (ms >= 0 && ms <= 10000)
            m_roll = static_cast<uint32_t>(ms);
    }
}

void DiceMovie::advance(uint32_t elapsedMs)
{
    const bool rolling = animating();
    // Added in 64 bits and capped at m_roll, so a long step can neither wrap nor restart the roll.
    m_elapsed = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_elapsed) + elapsedMs, m_roll));
    if (rolling && !animating())
        changed(); // the resting faces
}

uint8_t DiceMovie::face(int die) const
{
    // At rest the larger half first: 7 shows 4 and 3, 12 shows 6 and 6.
    const uint8_t first = static_cast<uint8_t>(std::min(6, (m_sum + 1) / 2));
    // A sum of 11 gives 6 and 5, and 2 gives 1 and 1.
    const uint8_t rest = static_cast<uint8_t>(m_sum - first);
    if (!animating())
        return die == 0 ? first : rest;
    // The face changes every 80 ms, the second die three ahead: at 400 ms they show 6 and 3.
    const uint32_t step = m_elapsed / 80 + static_cast<uint32_t>(die) * 3;
    return static_cast<uint8_t>(step % 6 + 1);
}

gfx::Rect DiceMovie::dieBox(int die) const
{
    const int32_t side = std::max(8, std::min(width() / 4, height() / 2));
    // Rolling in from the left, each die a little apart.
    const float t = m_roll ? static_cast<float>(m_elapsed) / static_cast<float>(m_roll) : 1.0f;
    const int32_t restX = width() / 2 + (die == 0 ? -side - side / 4 : side / 4);
    // Starts at 40% of the resting x and reaches it when t is 1.
    const int32_t x = static_cast<int32_t>(static_cast<float>(restX) * (0.4f + 0.6f * t));
    const int32_t bounce = animating() ? static_cast<int32_t>((m_elapsed / 60 % 3) * side / 10) : 0;
    const int32_t y = (height() - side) / 2 - bounce + (die == 0 ? 0 : side / 6);
    return {x, y, x + side, y + side};
}

void DiceMovie::draw(MovieCanvas& canvas)
{
    if (width() <= 0 || height() <= 0)
        return;
    // Pip places on a 3 x 3 grid (row by row), by face.
    static const char* const kPips[7] = {"",          "    x    ", "x       x", "x   x   x",
                                         "x x   x x", "x x x x x", "x xx xx x"};
    for (int die = 0; die < 2; ++die) {
        const gfx::Rect box = dieBox(die);
        const int32_t side = box.right - box.left;
        canvas.fill(box, kFace);
        canvas.frame(box, kPip);
        const uint8_t f = face(die);
        const int32_t pip = std::max(2, side / 8);
        for (int i = 0; i < 9; ++i) {
            if (kPips[f][i] != 'x')
                continue;
            // Pip centres lie at one, three and five sixths of the side: 10, 30 and 50 for a side
            // of 60.
            const int32_t cx = box.left + side * (1 + 2 * (i % 3)) / 6;
            const int32_t cy = box.top + side * (1 + 2 * (i / 3)) / 6;
            canvas.fill({cx - pip, cy - pip, cx + pip, cy + pip}, f == 1 ? kOnePip : kPip);
        }
    }
}

}
