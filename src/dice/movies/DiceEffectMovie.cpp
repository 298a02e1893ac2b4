/*
 * Draws the short dice effects frame by frame from the elapsed time alone, keeping no animation
 * state of its own here. draw works out the progress from 0 to 1 and a common fade, then hands
 * both to the routine for the movie's kind; the shake takes its motion straight from the
 * milliseconds. Sizes follow the movie's width and height, though some offsets are fixed pixels.
 * Later shapes cover earlier ones, so the order of the drawing calls matters.
 */
#include "dice/movies/DiceEffectMovie.h"

#include "dice/movies/DiceRowMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <cmath>

using platform::gfx::Color;
using platform::movie::MovieCanvas;

namespace dice {

namespace {
constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;

Color withAlpha(Color c, uint32_t alpha) { return (alpha << 24) | (c & 0xFFFFFF); }

void disc(MovieCanvas& canvas, int32_t cx, int32_t cy, int32_t r, Color color)
{
    // One row per line of the circle, its half width from Pythagoras: with r = 3 the middle row is
    // 7 pixels wide, the top and bottom rows 1.
    for (int32_t dy = -r; dy <= r; ++dy) {
        auto half = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r - dy * dy)));
        canvas.fill({cx - half, cy + dy, cx + half + 1, cy + dy + 1}, color);
    }
}
}

const char* DiceEffectMovie::caption() const
{
    switch (m_kind) {
    case Kind::Boast:
        return "吹牛!";
    case Kind::Win:
        return "赢了";
    case Kind::Lose:
        return "输了";
    default:
        return "";
    }
}

void DiceEffectMovie::draw(MovieCanvas& canvas)
{
    if (finished() || width() <= 0 || height() <= 0)
        return;
    const float t = static_cast<float>(elapsed()) / static_cast<float>(duration());
    // Full strength, fading out over the last fifth.
    const auto alpha = static_cast<uint32_t>(255.0f * std::clamp((1.0f - t) * 5.0f, 0.0f, 1.0f));
    switch (m_kind) {
    case Kind::Shake:
        drawShake(canvas, alpha);
        break;
    case Kind::Boast:
        drawBoast(canvas, t, alpha);
        break;
    default:
        drawOutcome(canvas, t, alpha);
    }
}

void DiceEffectMovie::drawShake(MovieCanvas& canvas, uint32_t alpha)
{
    const int32_t w = width(), h = height(), cx = w / 2;
    // The cup rocks left and right every 120 ms; dice rattle under its rim.
    const int32_t swing = (elapsed() / 120) % 2 ? 14 : -14;
    const int32_t cupW = w * 45 / 100, cupH = h * 55 / 100, top = h / 10;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = cx - 50 + i * 36 + ((elapsed() / 90 + static_cast<uint32_t>(i)) % 2 ? 4 : -4);
        // The remainder plus one stays within 1 to 6. At 300 ms the three dice show 3, 5 and 1,
        // and each face changes every 150 ms.
        DiceRowMovie::drawDie(canvas, x, top + cupH + 4, 26, (elapsed() / 150 + static_cast<uint32_t>(i) * 2) % 6 + 1,
                              alpha);
    }
    const int32_t left = cx - cupW / 2 + swing;
    for (int32_t row = 0; row < cupH; ++row) {
        // Narrow at the top, wide at the rim.
        const int32_t inset = (cupH - row) * cupW / (5 * cupH);
        canvas.fill({left + inset, top + row, left + cupW - inset, top + row + 1}, withAlpha(kCup, alpha));
    }
    canvas.fill({left - 6, top + cupH - 8, left + cupW + 6, top + cupH}, withAlpha(0xFF3A2010, alpha));
}

void DiceEffectMovie::drawBoast(MovieCanvas& canvas, float t, uint32_t alpha)
{
    const int32_t w = width(), h = height();
    // The bubble grows to its size in the first tenth, in the upper part of the movie.
    const float grow = std::min(1.0f, t * 10.0f);
    const auto bw = static_cast<int32_t>(static_cast<float>(w * 8 / 10) * grow);
    const auto bh = static_cast<int32_t>(static_cast<float>(h * 45 / 100) * grow);
    // At the very start the bubble has no size yet; frame and text wait until there is room.
    if (bw < 4 || bh < 4)
        return;
    const int32_t cx = w / 2, top = h / 10;
    const platform::gfx::Rect bubble{cx - bw / 2, top, cx + bw / 2, top + bh};
    canvas.fill(bubble, withAlpha(kBubble, alpha));
    canvas.frame(bubble, withAlpha(0xFF303030, alpha));
    // The right edge moves in one pixel a row and the left edge half a pixel, so the tail narrows
    // from 20 pixels and leans left.
    for (int32_t i = 0; i < bh / 4; ++i) // the tail, towards the player
        canvas.fill({cx - 10 + i / 2, top + bh + i, cx + 10 - i, top + bh + i + 1}, withAlpha(kBubble, alpha));
    canvas.text(bubble, caption(), kCentred, withAlpha(kRed, alpha), std::max(12, bh / 2));
}

void DiceEffectMovie::drawOutcome(MovieCanvas& canvas, float t, uint32_t alpha)
{
    const int32_t w = width(), h = height(), cx = w / 2;
    const bool won = m_kind == Kind::Win;
    const Color tone = won ? kGold : kGrey;
    if (won) {
        // A star of rays turning around a gold disc.
        const int32_t r = std::min(w, h) / 4;
        const int32_t cy = h * 2 / 5;
        for (int i = 0; i < 12; ++i) {
            // 0.5236 is a twelfth of a full turn in radians, which spaces the rays evenly; the t
            // term turns them by 3 radians over the movie.
            const float a = static_cast<float>(i) * 0.5236f + t * 3.0f;
            for (int32_t s = r; s < r * 7 / 4; s += 4) {
                auto x = static_cast<int32_t>(static_cast<float>(cx) + static_cast<float>(s) * std::cos(a));
                auto y = static_cast<int32_t>(static_cast<float>(cy) + static_cast<float>(s) * std::sin(a));
                canvas.fill({x - 2, y - 2, x + 2, y + 2}, withAlpha(tone, alpha));
            }
        }
        disc(canvas, cx, cy, r, withAlpha(tone, alpha));
    } else {
        // A cloud sinking a little, with rain.
        const auto sink = static_cast<int32_t>(t * static_cast<float>(h) / 8.0f);
        const int32_t cy = h / 3 + sink, r = std::min(w, h) / 7;
        // Three overlapping discs make the cloud, the middle one raised by a third of the radius.
        for (int k = -1; k <= 1; ++k)
            disc(canvas, cx + k * r * 6 / 5, cy + (k == 0 ? -r / 3 : 0), r, withAlpha(tone, alpha));
        for (int i = 0; i < 7; ++i) {
            const int32_t x = cx - 3 * r + i * r;
            // Drops fall one pixel every 40 ms and start again after 30 pixels; the step of 7 per
            // drop keeps them from falling in a line.
            const auto y = cy + r + static_cast<int32_t>((elapsed() / 40 + static_cast<uint32_t>(i) * 7) % 30);
            canvas.fill({x, y, x + 2, y + 8}, withAlpha(0xFF6A8AB0, alpha));
        }
    }
    const int32_t bannerTop = h * 7 / 10;
    // The text size follows the banner but stops at 40: a height of 100 leaves 30 and gives 26, a
    // height of 200 gives 40.
    canvas.text({0, bannerTop, w, h}, caption(), kCentred, withAlpha(won ? kGold : 0xFFFFFFFF, alpha),
                std::min(40, (h - bannerTop) - 4));
}

}
