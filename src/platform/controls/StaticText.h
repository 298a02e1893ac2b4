#pragma once
// A label: text on the dialog face, lines broken at '\n' and, where a line
// is wider than the control, before the first character that does not fit.
// Takes no input.

#include "platform/controls/Control.h"

#include <vector>

namespace platform::controls {

class StaticText : public Control {
public:
    ~StaticText() override;
    void paint(ControlCanvas& canvas) override;
    // The lines as painted into width pixels.
    static std::vector<std::u16string> wrap(const std::u16string& text, int32_t width, ControlCanvas& canvas);
};

}
