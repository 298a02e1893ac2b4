/*
 * Paints one line of text on a filled strip, keeping the built-in greeting unless configure()
 * accepts a replacement.
 */
#include "platform/movie/BulletinBarMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"

namespace platform::movie {

void BulletinBarMovie::configure(const std::map<std::string, std::string>& settings)
{
    // An empty value or one over 512 bytes is refused whole, not cut.
    auto it = settings.find("text");
    if (it != settings.end() && !it->second.empty() && it->second.size() <= kMaxTextBytes)
        m_text = it->second;
}

void BulletinBarMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    canvas.fill({0, 0, w, h}, kStrip);
    canvas.text({8, 0, w - 8, h}, m_text, gfx::kDtLeft | gfx::kDtVCenter | gfx::kDtSingleLine, kText, 16);
}

}
