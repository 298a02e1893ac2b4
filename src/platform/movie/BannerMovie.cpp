/*
 * Paints one configurable line of text on a filled strip with an accent bar at its left.
 */
#include "platform/movie/BannerMovie.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"

namespace platform::movie {

void BannerMovie::configure(const std::map<std::string, std::string>& settings)
{
    auto it = settings.find("text");
    // The limit counts bytes and can split a character: 256 holds 85 three-byte ones and a stray
    // byte, so the UTF-8 pass follows the cut.
    if (it != settings.end() && !it->second.empty())
        m_text = NzFoundation::wellFormedUtf8(it->second.substr(0, kMaxTextBytes));
}

void BannerMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    canvas.fill({0, 0, w, h}, kStrip);
    canvas.fill({0, 0, 6, h}, kAccent);
    canvas.text({12, 0, w - 4, h}, m_text, gfx::kDtLeft | gfx::kDtVCenter | gfx::kDtSingleLine, kAccent, 16);
}

}
