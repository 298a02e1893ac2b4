/*
 * Draws a push button from pictures cut out of one strip and tracks whether the pointer is over
 * it. Of the four faces only hover is stored here; pressed and disabled are asked of the base
 * class each time face() picks a picture. Pointer moves change hover and the mouse capture
 * together in controlMessage, and a MsgCaptureChanged or disabling the button clears hover again.
 */
#include "platform/controls/ImageButton.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace platform::controls {

using namespace window;

ImageButton::~ImageButton() { destroy(); }

bool ImageButton::setStrip(const ControlImage& strip, uint32_t width, uint32_t count)
{
    m_pictures.clear();
    // The product is taken in 64 bits so that large values cannot wrap round and pass the test.
    // The old pictures are already gone here, so a refused strip leaves none.
    if (strip.empty() || width == 0 || count == 0 || uint64_t(width) * count > strip.width()) {
        invalidate();
        return false;
    }
    const uint32_t h = strip.height();
    const auto& src = strip.argb();
    for (uint32_t i = 0; i < count; ++i) {
        // With a strip 80 wide and pictures 20 wide, row 1 of picture 2 starts at 1 * 80 + 2 * 20
        // = 120.
        std::vector<uint32_t> pixels(size_t(width) * h);
        for (uint32_t y = 0; y < h; ++y)
            std::copy_n(src.begin() + ptrdiff_t(size_t(y) * strip.width() + size_t(i) * width), width,
                        pixels.begin() + ptrdiff_t(size_t(y) * width));
        m_pictures.emplace_back(width, h, std::move(pixels));
    }
    invalidate();
    return true;
}

void ImageButton::setImageNumbers(uint32_t normal, uint32_t hover, uint32_t pressed, uint32_t disabled)
{
    m_numbers = {normal, hover, pressed, disabled};
    invalidate();
}

ImageButton::Face ImageButton::face() const
{
    if (!isEnabled())
        return Disabled;
    if (isPressed())
        return Pressed;
    return m_hot ? Hover : Normal;
}

const ControlImage& ImageButton::picture(Face f) const
{
    // A number past the last picture gives this empty image, which makes paint() fall back to
    // PushButton. It is static because a reference is returned.
    static const ControlImage none;
    const uint32_t n = m_numbers[f];
    return n < m_pictures.size() ? m_pictures[n] : none;
}

void ImageButton::setHot(bool hot)
{
    if (hot == m_hot)
        return;
    m_hot = hot;
    invalidate();
}

void ImageButton::enabledChanged()
{
    PushButton::enabledChanged();
    if (!isEnabled()) {
        if (WindowSystem::capture() == this)
            releaseCapture();
        setHot(false);
    }
}

intptr_t ImageButton::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    const bool inside = clientRect().contains(pointX(lParam), pointY(lParam));
    if (msg == MsgMouseMove && state() != State::Down && isEnabled()) {
        handled = true;
        // Hover only: the capture tells us when the pointer goes.
        if (inside && !m_hot) {
            setHot(true);
            setCapture();
        } else if (!inside && m_hot) {
            setHot(false);
            if (WindowSystem::capture() == this)
                releaseCapture();
        }
        return 0;
    }
    if (msg == MsgCaptureChanged)
        setHot(false);
    const intptr_t result = PushButton::controlMessage(msg, wParam, lParam, handled);
    // Tested after the base class has handled the release, so that the checks see the state it
    // left behind.
    if (msg == MsgLButtonUp && inside && isAlive() && isEnabled() && WindowSystem::capture() == nullptr) {
        // Released over the button: still hovered, so keep tracking.
        setHot(true);
        setCapture();
    }
    return result;
}

void ImageButton::paint(ControlCanvas& canvas)
{
    const ControlImage& image = picture(face());
    if (image.empty()) {
        PushButton::paint(canvas);
        return;
    }
    const WindowRect r = clientRect();
    canvas.drawImage({0, 0, std::min<int32_t>(r.width(), int32_t(image.width())),
                      std::min<int32_t>(r.height(), int32_t(image.height()))},
                     image);
}

}
