#pragma once
// A push button drawn from a strip of four pictures side by side, one per
// state: normal, hover, pressed, disabled (image numbers 0, 1, 2, 3 by
// default; setImageNumbers changes them). Hover follows the pointer: the
// button takes the capture while the pointer is over it, and lets it go when
// the pointer leaves, the way buttons tracked the mouse before leave events.
// Without a strip it is drawn as a push button.

#include "platform/controls/PushButton.h"

#include <array>

namespace platform::controls {

class ImageButton : public PushButton {
public:
    enum Face : size_t { Normal, Hover, Pressed, Disabled };

    ImageButton() = default;
    ~ImageButton() override;

    // strip: count pictures of width pixels each, left to right. False (and
    // no strip) when the strip is narrower than count pictures.
    bool setStrip(const ControlImage& strip, uint32_t width, uint32_t count = 4);
    // Which picture of the strip each face shows.
    void setImageNumbers(uint32_t normal, uint32_t hover, uint32_t pressed, uint32_t disabled);

    bool isHot() const { return m_hot; }
    Face face() const;
    // The picture shown for a face (empty without a strip).
    const ControlImage& picture(Face face) const;

    void paint(ControlCanvas& canvas) override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void enabledChanged() override;

private:
    void setHot(bool hot);

    std::vector<ControlImage> m_pictures;
    std::array<uint32_t, 4> m_numbers{0, 1, 2, 3};
    bool m_hot = false;
};

}
