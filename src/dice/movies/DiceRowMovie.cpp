/*
 * Draws a row of five dice and makes them hop after a roll. call() stores the faces and restarts
 * the tumble clock, advance() runs that clock up to kTumbleMs, and draw() derives each die's
 * height from it. Until the first roll nothing is painted.
 */
#include "dice/movies/DiceRowMovie.h"

#include "platform/movie/MovieCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::gfx::Color;
using platform::movie::MovieArgs;
using platform::movie::MovieCanvas;
using platform::movie::MovieValue;

namespace dice {

namespace {
Color withAlpha(Color c, uint32_t alpha) { return (alpha << 24) | (c & 0xFFFFFF); }

uint32_t faceOf(const MovieValue& v)
{
    double n = v.kind == MovieValue::Kind::Int      ? v.integer
               : v.kind == MovieValue::Kind::Double ? v.number
               : v.kind == MovieValue::Kind::String ? std::strtod(v.text.c_str(), nullptr)
                                                    : 0.0;
    return n >= 1 && n <= 6 ? static_cast<uint32_t>(n) : 0;
}

void disc(MovieCanvas& canvas, int32_t cx, int32_t cy, int32_t r, Color color)
{
    for (int32_t dy = -r; dy <= r; ++dy) {
        // Half the row's width by Pythagoras: r = 5 and dy = 3 give sqrt(25 - 9) = 4, a row of 9
        // pixels.
        auto half = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r - dy * dy)));
        canvas.fill({cx - half, cy + dy, cx + half + 1, cy + dy + 1}, color);
    }
}
}

MovieValue DiceRowMovie::call(const std::string& name, const MovieArgs& args)
{
    if (name != "rollDices")
        return {};
    // Missing arguments leave their dice blank, and surplus ones are ignored.
    for (size_t i = 0; i < m_faces.size(); ++i)
        m_faces[i] = i < args.size() ? faceOf(args[i]) : 0;
    m_rolled = true;
    m_tumbleMs = 0;
    changed();
    return {};
}

void DiceRowMovie::advance(uint32_t elapsedMs)
{
    if (!animating())
        return;
    // The clamp ends the tumble exactly at kTumbleMs, where animating() turns false; later calls
    // return early.
    m_tumbleMs = std::min(kTumbleMs, m_tumbleMs + elapsedMs);
    if (!animating())
        changed(); // the resting faces, drawn once
}

void DiceRowMovie::drawDie(MovieCanvas& canvas, int32_t x, int32_t y, int32_t size, uint32_t face, uint32_t alpha)
{
    static const float kPips[7][6][2] = {
        {},
        {{0.5f, 0.5f}},
        {{0.26f, 0.26f}, {0.74f, 0.74f}},
        {{0.26f, 0.26f}, {0.5f, 0.5f}, {0.74f, 0.74f}},
        {{0.26f, 0.26f}, {0.74f, 0.26f}, {0.26f, 0.74f}, {0.74f, 0.74f}},
        {{0.26f, 0.26f}, {0.74f, 0.26f}, {0.5f, 0.5f}, {0.26f, 0.74f}, {0.74f, 0.74f}},
        {{0.26f, 0.24f}, {0.74f, 0.24f}, {0.26f, 0.5f}, {0.74f, 0.5f}, {0.26f, 0.76f}, {0.74f, 0.76f}},
    };
    canvas.fill({x, y, x + size, y + size}, withAlpha(kEdge, alpha));
    canvas.fill({x + 1, y + 1, x + size - 1, y + size - 1}, withAlpha(kFace, alpha));
    if (face < 1 || face > 6)
        return;
    // A 34 pixel die gets pips of radius 34 * 9 / 100 = 3, its single pip 5.
    const int32_t r = std::max(2, size * (face == 1 ? 15 : 9) / 100);
    for (uint32_t i = 0; i < face; ++i)
        disc(canvas, x + static_cast<int32_t>(kPips[face][i][0] * static_cast<float>(size)),
             y + static_cast<int32_t>(kPips[face][i][1] * static_cast<float>(size)), r,
             withAlpha(face == 1 ? kOnePip : kPip, alpha));
}

void DiceRowMovie::draw(MovieCanvas& canvas)
{
    if (!m_rolled)
        return;
    canvas.fill(kTrayRect, kTray);
    for (uint32_t i = 0; i < 5; ++i) {
        const int32_t x = kFirstX + kStep * static_cast<int32_t>(i);
        // The dice hop on the tray while they settle, showing their faces throughout.
        int32_t lift = 0;
        // Adding i keeps neighbours out of step: at 120 ms die 0 is lifted by 6 pixels, die 1 by 0
        // and die 2 by 3.
        if (animating() && m_tumbleMs > 0)
            lift = static_cast<int32_t>(((m_tumbleMs / 60 + i) % 3) * 3);
        drawDie(canvas, x, kDieY - lift, kDieSize, m_faces[i]);
    }
}

}
