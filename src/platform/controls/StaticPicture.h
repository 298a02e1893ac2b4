#pragma once
// A picture on the dialog face: the part of an image that starts at a given
// point, drawn unscaled over the control. Takes no input. Where a window's
// background shows around views of its own (the native layer draws over
// views), one picture per uncovered band shows that band's part.

#include "platform/controls/Control.h"

namespace platform::controls {

class StaticPicture : public Control {
public:
    ~StaticPicture() override;
    // Shows image from (sourceX, sourceY) on, as much as the control holds
    // at its present size.
    void setImage(const ControlImage& image, int32_t sourceX = 0, int32_t sourceY = 0);
    const ControlImage& image() const { return m_shown; }
    void paint(ControlCanvas& canvas) override;

private:
    ControlImage m_shown; // the part, cut at the control's size
};

}
