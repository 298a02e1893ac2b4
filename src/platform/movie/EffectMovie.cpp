/*
 * Plays a short burst of two expanding rings and eight sparks that fade as they spread. advance()
 * moves m_elapsed up to m_duration, and draw() computes the whole picture from their ratio, so no
 * positions are kept between frames.
 */
#include "platform/movie/EffectMovie.h"

#include "platform/movie/MovieCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::movie {

void EffectMovie::configure(const std::map<std::string, std::string>& settings)
{
    auto it = settings.find("duration");
    if (it != settings.end()) {
        // Text that is not a number gives 0, which is refused like any value out of range; draw()
        // divides by the duration, so it must not become 0.
        long ms = std::strtol(it->second.c_str(), nullptr, 10);
        // An effect is short: at most a minute.
        if (ms > 0 && ms <= 60000)
            m_duration = static_cast<uint32_t>(ms);
    }
}

void EffectMovie::advance(uint32_t elapsedMs)
{
    bool wasRunning = !finished();
    // The sum is made in 64 bits so that a huge step cannot wrap before the cap.
    m_elapsed = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_elapsed) + elapsedMs, m_duration));
    if (wasRunning && finished())
        changed(); // one more draw takes the last frame away
}

void EffectMovie::draw(MovieCanvas& canvas)
{
    if (finished() || width() <= 0 || height() <= 0)
        return;
    const float t = static_cast<float>(m_elapsed) / static_cast<float>(m_duration); // 0 .. 1
    const auto alpha = static_cast<uint32_t>(255.0f * (1.0f - t));
    // Replaces the alpha of kRing with the fade: t = 0.25 gives 191.
    const gfx::Color ring = (alpha << 24) | (kRing & 0xFFFFFF);
    const int32_t cx = width() / 2, cy = height() / 2;
    const float maxRadius = 0.45f * static_cast<float>(std::min(width(), height()));
    // Two rings of small squares growing out from the centre, and eight sparks.
    for (int ringIndex = 0; ringIndex < 2; ++ringIndex) {
        // The second ring grows 1.6 times as fast, reaches full size at t = 0.625 and stays there
        // while fading.
        float radius = maxRadius * std::min(1.0f, t * (ringIndex == 0 ? 1.0f : 1.6f));
        for (int i = 0; i < 24; ++i) {
            float a = static_cast<float>(i) * 6.2831853f / 24.0f;
            auto x = static_cast<int32_t>(static_cast<float>(cx) + radius * std::cos(a));
            auto y = static_cast<int32_t>(static_cast<float>(cy) + radius * std::sin(a));
            canvas.fill({x - 3, y - 3, x + 3, y + 3}, ring);
        }
    }
    // Half the side of a spark, shrinking from 10 to no less than 2.
    const int32_t spark = std::max(2, static_cast<int32_t>(10.0f * (1.0f - t)));
    for (int i = 0; i < 8; ++i) {
        // The offset is about half the 45 degree step, which keeps the sparks off the horizontal
        // and vertical axes.
        float a = static_cast<float>(i) * 6.2831853f / 8.0f + 0.39f;
        float r = maxRadius * 0.6f * t;
        auto x = static_cast<int32_t>(static_cast<float>(cx) + r * std::cos(a));
        auto y = static_cast<int32_t>(static_cast<float>(cy) + r * std::sin(a));
        canvas.fill({x - spark, y - spark, x + spark, y + spark}, (alpha << 24) | 0xFFFFFF);
    }
}

}
