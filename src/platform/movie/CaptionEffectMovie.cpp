/*
 * Lays a filled disc and a caption over the inherited rings, all timed by the base class's
 * elapsed() and duration().
 */
#include "platform/movie/CaptionEffectMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform::movie {

void CaptionEffectMovie::configure(const std::map<std::string, std::string>& settings)
{
    EffectMovie::configure(settings);
    auto it = settings.find("caption");
    // A caption is a few characters; a longer one is cut.
    if (it != settings.end())
        m_caption = it->second.substr(0, 32);
}

void CaptionEffectMovie::draw(MovieCanvas& canvas)
{
    // The base draw returns only from itself, so its guard is repeated here.
    if (finished() || width() <= 0 || height() <= 0)
        return;
    EffectMovie::draw(canvas);
    const float t = static_cast<float>(elapsed()) / static_cast<float>(duration());
    // Opaque for two thirds of the duration, then a linear fade: t = 0.9 gives 0.3 and an alpha of
    // 76.
    const auto alpha = static_cast<uint32_t>(255.0f * std::clamp((1.0f - t) * 3.0f, 0.0f, 1.0f));
    const int32_t w = width(), h = height(), cx = w / 2, cy = h / 2;
    // The disc pops up in the first tenth and stays.
    const auto r = static_cast<int32_t>(static_cast<float>(std::min(w, h)) * 0.32f * std::min(1.0f, t * 10.0f));
    // Fills the disc row by row, half coming from Pythagoras: r = 5 and dy = 3 give 4, a row 9
    // pixels wide.
    for (int32_t dy = -r; dy <= r; ++dy) {
        const auto half = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r - dy * dy)));
        canvas.fill({cx - half, cy + dy, cx + half + 1, cy + dy + 1}, (alpha << 24) | (kDisc & 0xFFFFFF));
    }
    if (!m_caption.empty())
        canvas.text({0, cy - r, w, cy + r}, m_caption, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine,
                    (alpha << 24) | (kText & 0xFFFFFF), std::max(12, std::min(48, r)));
}

}
