/*
 * Paints a single frame of a table effect from the elapsed time alone. The entry point turns that
 * time into a progress t, which runs from 0 to 1, and an opacity, then passes both to one of three
 * painters chosen by kind; the two wins share the banner painter. The painters store nothing
 * between frames, so a frame depends only on kind, size and time. Later fills cover earlier ones,
 * so the order of the canvas calls decides what lies in front.
 */
#include "platform/movie/TableEffectMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/movie/MovieShapes.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform::movie {

namespace {
// Small squares scattered by a fixed pattern, twinkling with time.
void sparkles(MovieCanvas& canvas, int32_t w, int32_t h, uint32_t elapsedMs, gfx::Color color)
{
    // The index shifts the phase, so about a third of the squares go dark in each 120 ms step: in
    // the first step these are 0, 3, 6, 9 and 12.
    for (uint32_t i = 0; i < 14; ++i) {
        if (((elapsedMs / 120) + i) % 3 == 0)
            continue;
        // The multipliers scatter the squares without a random source, so each keeps its place
        // from frame to frame. With w = 200, square 2 lands at (2 * 97 + 31) % 192 = 33. The lower
        // bound of 1 keeps the modulus from being zero or negative on a tiny canvas.
        auto x = static_cast<int32_t>((i * 97 + 31) % static_cast<uint32_t>(std::max(1, w - 8)));
        auto y = static_cast<int32_t>((i * 61 + 17) % static_cast<uint32_t>(std::max(1, h - 8)));
        canvas.fill({x, y, x + 5, y + 5}, color);
    }
}

}

// The default branch serves PeasantsWin. The result is a string literal, so it stays valid and
// must not be freed.
const char* TableEffectMovie::caption() const
{
    switch (m_kind) {
    case Kind::Bomb:
        return "炸弹";
    case Kind::Rocket:
        return "火箭";
    case Kind::LandlordWins:
        return "地主胜利";
    default:
        return "农民胜利";
    }
}

void TableEffectMovie::draw(MovieCanvas& canvas)
{
    if (finished() || width() <= 0 || height() <= 0)
        return;
    // Up to t = 2/3 the opacity factor clamps to 1, giving alpha 255; at t = 0.75 it is 0.25 * 3 =
    // 0.75, giving 191.
    const float t = static_cast<float>(elapsed()) / static_cast<float>(duration());
    // Full strength, fading out over the last third.
    const auto alpha = static_cast<uint32_t>(255.0f * std::clamp((1.0f - t) * 3.0f, 0.0f, 1.0f));
    switch (m_kind) {
    case Kind::Bomb:
        drawBomb(canvas, t, alpha);
        break;
    case Kind::Rocket:
        drawRocket(canvas, t, alpha);
        break;
    default:
        drawBanner(canvas, t, alpha);
    }
}

void TableEffectMovie::drawBomb(MovieCanvas& canvas, float t, uint32_t alpha)
{
    // The centre sits a little below the middle to leave room for the fuse. On 210 x 210 the
    // centre is (105, 115) and r is 30, so the full fuse starts at y = 55.
    const int32_t w = width(), h = height(), cx = w / 2, cy = h * 55 / 100;
    const int32_t r = std::min(w, h) / 7;
    if (t < 0.3f) {
        // The bomb, its fuse burning down to it.
        fillDisc(canvas, cx, cy, r, withAlpha(kDark, alpha));
        // The fuse is one radius long at t = 0 and reaches zero just as the burst phase takes over
        // at t = 0.3.
        const auto fuse = static_cast<int32_t>(static_cast<float>(r) * (1.0f - t / 0.3f));
        canvas.fill({cx - 2, cy - r - fuse, cx + 2, cy - r}, withAlpha(0xFF8B6B3D, alpha));
        const int32_t sy = cy - r - fuse;
        // The spark sits on the fuse's upper end and swaps colour every 80 ms.
        canvas.fill({cx - 5, sy - 5, cx + 5, sy + 5}, withAlpha((elapsed() / 80) % 2 ? kGold : kFlame, alpha));
        return;
    }
    // The burst: a flash that grows and cools from white to red, with the rings of the plain effect.
    const float u = (t - 0.3f) / 0.7f;
    // The radius stops growing at u = 0.5, which is t = 0.65, at 42 % of the shorter side: 84
    // pixels on 200 x 200.
    const auto burst = static_cast<int32_t>(static_cast<float>(std::min(w, h)) * 0.42f * std::min(1.0f, u * 2));
    // The outer disc has half the opacity, so the table shows through its rim. Both discs change
    // colour at u = 0.2, which is t = 0.44.
    fillDisc(canvas, cx, cy, burst, withAlpha(u < 0.2f ? kWhite : kFlame, alpha / 2));
    fillDisc(canvas, cx, cy, burst * 2 / 3, withAlpha(u < 0.2f ? kGold : kRed, alpha));
    // The base class paints over the discs but under the caption, so this call has to stay between
    // them.
    EffectMovie::draw(canvas);
    canvas.text({0, cy - 30, w, cy + 30}, caption(), gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine,
                withAlpha(kWhite, alpha), 44);
}

void TableEffectMovie::drawRocket(MovieCanvas& canvas, float t, uint32_t alpha)
{
    const int32_t w = width(), h = height(), cx = w / 2;
    // The minimum sizes keep the rocket recognisable on a very small canvas.
    const int32_t bodyW = std::max(8, w / 12), bodyH = std::max(24, h / 6);
    // The rocket climbs from below the bottom edge to above the top.
    const auto top = static_cast<int32_t>(static_cast<float>(h) - t * static_cast<float>(h + bodyH * 2));
    // The path is two body heights longer than the canvas so that the flame leaves too. With h =
    // 240 the body is 40 high and top runs from 240 to -80; the longest flame, 36, then ends at y
    // = -4.
    canvas.fill({cx - bodyW / 2, top, cx + bodyW / 2, top + bodyH}, withAlpha(0xFFDADADA, alpha));
    for (int32_t i = 0; i < bodyW / 2; ++i) // the nose, narrowing to a point
        canvas.fill({cx - bodyW / 2 + i, top - bodyW / 2 + i, cx + bodyW / 2 - i, top - bodyW / 2 + i + 1},
                    withAlpha(kRed, alpha));
    canvas.fill({cx - bodyW, top + bodyH - bodyW, cx - bodyW / 2, top + bodyH}, withAlpha(kRed, alpha));
    canvas.fill({cx + bodyW / 2, top + bodyH - bodyW, cx + bodyW, top + bodyH}, withAlpha(kRed, alpha));
    // The flame flickers between two lengths.
    const int32_t flame = bodyH * ((elapsed() / 60) % 2 ? 9 : 6) / 10;
    canvas.fill({cx - bodyW / 2 + 1, top + bodyH, cx + bodyW / 2 - 1, top + bodyH + flame}, withAlpha(kFlame, alpha));
    canvas.fill({cx - bodyW / 4, top + bodyH, cx + bodyW / 4, top + bodyH + flame / 2}, withAlpha(kGold, alpha));
    sparkles(canvas, w, h, elapsed(), withAlpha(kGold, alpha / 2));
    canvas.text({0, h / 2 - 30, w, h / 2 + 30}, caption(), gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine,
                withAlpha(kWhite, alpha), 44);
}

void TableEffectMovie::drawBanner(MovieCanvas& canvas, float t, uint32_t alpha)
{
    const int32_t w = width(), h = height();
    const bool landlord = m_kind == Kind::LandlordWins;
    const gfx::Color tone = landlord ? kGold : kGreen;
    const int32_t bannerTop = h * 55 / 100, bannerH = std::max(30, h / 6);
    // The sparkles come first so that the banner and emblem cover them.
    sparkles(canvas, w, h, elapsed(), withAlpha(tone, alpha));
    canvas.fill({8, bannerTop, w - 8, bannerTop + bannerH}, withAlpha(tone, alpha));
    canvas.frame({8, bannerTop, w - 8, bannerTop + bannerH}, withAlpha(kWhite, alpha));
    // The banner is at least 30 high, so the font size stays between 24 and 40.
    canvas.text({8, bannerTop, w - 8, bannerTop + bannerH}, caption(),
                gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, withAlpha(landlord ? kRed : kWhite, alpha),
                std::min(40, bannerH - 6));
    // The emblem drops onto the banner in the first quarter and rests there.
    const float drop = std::min(1.0f, t * 4.0f);
    const int32_t emblemH = h / 4, emblemW = w / 3, cx = w / 2;
    // At t = 0 the bottom is 0, which puts the whole emblem above the canvas. With h = 240 the
    // banner starts at 132, so the emblem is at 63 halfway through the drop and rests at 126, 6
    // pixels clear of the banner.
    const auto bottom = static_cast<int32_t>(static_cast<float>(bannerTop - 6) * drop);
    const int32_t top = bottom - emblemH;
    if (landlord) {
        // A crown: a band with three points.
        canvas.fill({cx - emblemW / 2, bottom - emblemH / 3, cx + emblemW / 2, bottom}, withAlpha(tone, alpha));
        for (int k = -1; k <= 1; ++k) {
            const int32_t px = cx + k * emblemW / 3;
            for (int32_t i = 0; i < emblemH * 2 / 3; ++i) {
                // Each row widens from the tip towards the band, which fills the lowest third. The
                // outer minimum keeps the tip 2 pixels wide.
                const int32_t half = std::max(1, (emblemW / 8) * i / std::max(1, emblemH * 2 / 3));
                canvas.fill({px - half, top + i, px + half, top + i + 1}, withAlpha(tone, alpha));
            }
            canvas.fill({px - 3, top - 3, px + 3, top + 3}, withAlpha(kRed, alpha));
        }
    } else {
        // A sheaf: three stalks with their ears, bound in the middle.
        for (int k = -1; k <= 1; ++k) {
            const int32_t px = cx + k * emblemW / 4;
            canvas.fill({px - 2, top + emblemH / 3, px + 2, bottom}, withAlpha(0xFFC8A24A, alpha));
            // The ears are a tenth of the emblem's height apart but only a fourteenth high, which
            // leaves gaps: for 140, one every 14 pixels, each 10 high.
            for (int32_t e = 0; e < 4; ++e)
                canvas.fill({px - 6, top + e * emblemH / 10, px + 6, top + e * emblemH / 10 + emblemH / 14},
                            withAlpha(kGold, alpha));
        }
        // Drawn last so that the binding crosses all three stalks; it reaches past the outer ones,
        // which stand at a quarter of the emblem's width.
        canvas.fill({cx - emblemW / 3, bottom - emblemH / 3, cx + emblemW / 3, bottom - emblemH / 3 + 5},
                    withAlpha(kRed, alpha));
    }
}

}
