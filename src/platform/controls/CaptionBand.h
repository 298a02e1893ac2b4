#pragma once
// The caption a box draws itself where the window manager draws none (a box
// that offers no close asks for none; without a window manager no window
// gets one): a band across the box's top with its title, light on the
// caption's colour. A drag on it moves the box's top-level window, which
// is all such a box offers. A press the display reports as a double click
// (a second press soon after another at the same place: a player who
// presses twice, or a box that came up where the last one was pressed)
// starts the drag as a press does. UI thread.

#include "platform/controls/Control.h"
#include "platform/window/WindowDrag.h"

namespace platform::controls {

class CaptionBand : public Control {
public:
    static constexpr int32_t kHeight = 24;
    ~CaptionBand() override;

    void paint(ControlCanvas& canvas) override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    static constexpr int32_t kIndent = 8;
    window::WindowDrag m_drag;
};

}
