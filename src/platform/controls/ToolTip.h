#pragma once
// A tool tip: a small box of text that shows below the cursor while the
// cursor moves over the control it serves, and hides by itself after the
// automatic hiding delay. A control asks for one with Control::setToolTip;
// the control's mouse messages are then relayed to the tip before the
// control handles them. The owner sets the text (it may change it per row
// or part under the cursor) and activates or deactivates the tip:
//
//   state      event                      -> state, effect
//   inactive   relayed mouse move         -> inactive (nothing shows)
//   inactive   activate(true)             -> active, hidden until the next move
//   active     relayed mouse move, text   -> active, shown below the cursor; hiding timer restarts
//   active     relayed button press       -> active, hidden
//   active     hiding delay passes        -> active, hidden
//   any        activate(false)            -> inactive, hidden
//
// The box is a child of the served control's top-level window, on top of
// everything else there, and at most the maximum width wide (longer texts
// are cut). UI thread only.

#include "platform/controls/Control.h"

#include <cstdint>
#include <string>

namespace platform::controls {

class ToolTip : public Control {
public:
    static constexpr uint32_t kHideTimer = 1;
    static constexpr uint32_t kDefaultAutoPopMs = 5000;
    static constexpr int32_t kCursorGap = 20; // below the cursor's hot spot
    static constexpr int32_t kPadding = 4;
    static constexpr uint32_t kFace = 0xFFFFFFE1, kEdge = 0xFF767676, kTextColor = 0xFF000000;

    ~ToolTip() override;

    // Makes the tip (hidden, inactive) for the control and attaches it there.
    bool create(Control& served);
    void activate(bool on);
    bool isActive() const { return m_active; }
    void setTipText(const std::u16string& text);
    void setMaxWidth(int32_t width) { m_maxWidth = width; }
    int32_t maxWidth() const { return m_maxWidth; }
    void setAutoPop(uint32_t ms) { m_autoPopMs = ms; }
    uint32_t autoPop() const { return m_autoPopMs; }

    // A mouse message of the served control (its client coordinates in lParam).
    void relayEvent(Control& from, uint32_t msg, intptr_t lParam);

    void paint(ControlCanvas& canvas) override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    // Width and height of the box for the text (measured as the layer's font lays it out).
    static int32_t textWidthOf(const std::u16string& text);

    Control* m_served = nullptr;
    bool m_active = false;
    int32_t m_maxWidth = 300;
    uint32_t m_autoPopMs = kDefaultAutoPopMs;
};

}
