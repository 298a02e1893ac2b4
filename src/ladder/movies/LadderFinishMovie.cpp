/*
 * Draws one frame of a finish movie from the elapsed time alone, keeping no state between frames.
 * Progress runs from 0 to 1 and sets both the fade and the card's fall, while the kind picks the
 * card's face, its spin and the caption. Later shapes cover earlier ones, so the ribbon and its
 * text come last.
 */
#include "ladder/movies/LadderFinishMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/movie/MovieHost.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>

using platform::gfx::Color;
using platform::movie::MovieCanvas;

namespace ladder {

namespace {
constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;

// Replaces the top byte of the colour; alpha must not exceed 255, or it would lose its high bits
// in the shift.
Color withAlpha(Color c, uint32_t alpha) { return (alpha << 24) | (c & 0xFFFFFF); }
}

void LadderFinishMovie::draw(MovieCanvas& canvas)
{
    if (finished() || width() <= 0 || height() <= 0)
        return;
    const int32_t w = width(), h = height(), cx = w / 2;
    const float t = static_cast<float>(elapsed()) / static_cast<float>(duration());
    // Full strength, fading out over the last quarter.
    const auto alpha = static_cast<uint32_t>(255.0f * std::clamp((1.0f - t) * 4.0f, 0.0f, 1.0f));
    // The card comes down in the first third and rests above the ribbon.
    const int32_t ribbonTop = h * 68 / 100, ribbonH = std::max(24, h / 6);
    // A canvas of 200 by 200 gives a card 100 high and 75 wide, resting with its bottom at 130, 6
    // above the ribbon.
    const int32_t cardH = std::min(h / 2, (w - 20) * 4 / 3), cardBottom = ribbonTop - 6;
    // The card's bottom edge: at t = 0 the card is wholly above the canvas, and from a third of
    // the duration it stays put.
    const auto drop = static_cast<int32_t>(static_cast<float>(cardBottom) * std::min(1.0f, t * 3.0f));
    int32_t cardW = cardH * 3 / 4;
    if (m_kind == Kind::OnSeven) // the seven spins: its width swings while it falls
        cardW = std::max(4, cardW * static_cast<int32_t>(1 + (elapsed() / 80) % 4) / 4);
    const platform::gfx::Rect card{cx - cardW / 2, drop - cardH, cx + cardW / 2, drop};
    canvas.fill({card.left - 1, card.top - 1, card.right + 1, card.bottom + 1}, withAlpha(0xFF505050, alpha));
    canvas.fill(card, withAlpha(kCard, alpha));
    if (m_kind == Kind::OnSeven)
        canvas.text(card, "7", kCentred, withAlpha(kRed, alpha), std::max(12, cardH * 2 / 3));
    else
        canvas.fill({card.left + 4, card.top + 4, card.right - 4, card.bottom - 4}, withAlpha(0xFF2C5AA0, alpha));
    // Sparks around the card while it rests.
    if (t > 0.33f)
        for (uint32_t i = 0; i < 10; ++i) {
            // Each spark is dark for one 100 ms step in three, which makes them twinkle.
            if ((elapsed() / 100 + i) % 3 == 0)
                continue;
            // Positions depend only on i, so sparks stay in place between frames; max keeps the
            // modulo from dividing by zero on a tiny canvas.
            const auto x = static_cast<int32_t>((i * 53 + 11) % static_cast<uint32_t>(std::max(1, w - 6)));
            const auto y = static_cast<int32_t>((i * 37 + 7) % static_cast<uint32_t>(std::max(1, ribbonTop - 6)));
            canvas.fill({x, y, x + 5, y + 5}, withAlpha(kGold, alpha));
        }
    const platform::gfx::Rect ribbon{2, ribbonTop, w - 2, ribbonTop + ribbonH};
    canvas.fill(ribbon, withAlpha(kGold, alpha));
    canvas.frame(ribbon, withAlpha(0xFFFFFFFF, alpha));
    canvas.text(ribbon, caption(), kCentred, withAlpha(kRed, alpha), std::min(30, ribbonH - 4));
}

void registerLadderMovies()
{
    using platform::movie::MovieHost;
    MovieHost::registerStandIn("jingshou.swf", [] { return std::make_unique<LadderFinishMovie>(LadderFinishMovie::Kind::CleanHand); });
    MovieHost::registerStandIn("daolaqi.swf", [] { return std::make_unique<LadderFinishMovie>(LadderFinishMovie::Kind::OnSeven); });
}

}
