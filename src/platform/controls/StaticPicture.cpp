/*
 * Cuts the wanted part out of an image when it is set and later paints that copy unscaled from the
 * top left corner. The cut uses the control's size at that moment, so after a resize setImage has
 * to be called again.
 */
#include "platform/controls/StaticPicture.h"

#include <algorithm>

namespace platform::controls {

StaticPicture::~StaticPicture() { destroy(); }

void StaticPicture::setImage(const ControlImage& image, int32_t sourceX, int32_t sourceY)
{
    const int32_t x0 = std::max(0, sourceX), y0 = std::max(0, sourceY);
    const window::WindowRect r = clientRect();
    // An image 100 wide starting at 80 has only 20 columns left; a start beyond the image gives an
    // empty picture.
    const int32_t w = std::min<int32_t>(r.width(), int32_t(image.width()) - x0);
    const int32_t h = std::min<int32_t>(r.height(), int32_t(image.height()) - y0);
    if (w <= 0 || h <= 0) {
        m_shown = ControlImage();
    } else {
        std::vector<uint32_t> part(size_t(w) * size_t(h));
        const std::vector<uint32_t>& from = image.argb();
        // Copied row by row, as the two images differ in row length.
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(from.begin() + (size_t(y0 + y) * image.width() + size_t(x0)), w, part.begin() + size_t(y) * w);
        m_shown = ControlImage(uint32_t(w), uint32_t(h), std::move(part));
    }
    invalidate();
}

void StaticPicture::paint(ControlCanvas& canvas)
{
    if (!m_shown.empty())
        canvas.drawImage({0, 0, int32_t(m_shown.width()), int32_t(m_shown.height())}, m_shown);
}

}
