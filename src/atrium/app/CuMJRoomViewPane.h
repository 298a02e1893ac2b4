#pragma once
// A floating pane of the 3D room: a caption with the pane's title and a
// close box above the pane's own window (the player list, the chat). The
// player moves the pane by dragging its caption, anywhere over the room; the
// close box hides it, as the control bar's hide button does (the room hears
// it through onClose and sets the bar's buttons).
//   state     message                       next      action
//   idle      left down on the close box    idle      onClose
//   idle      left down on the caption      dragging  capture
//   dragging  mouse move                    dragging  the pane follows the cursor
//   dragging  left up, capture lost         idle      -
// UI thread only.

#include "platform/controls/Control.h"
#include "platform/window/WindowDrag.h"

#include <functional>
#include <string>

class CuMJRoomViewPane : public platform::controls::Control {
public:
    static constexpr int32_t kCaptionHeight = 20;
    static constexpr int32_t kCloseSize = 16;
    static constexpr uint32_t kCaptionColor = 0xFF3C5078, kCaptionText = 0xFFFFFFFF, kEdgeColor = 0xFF2B3A55;

    // A hidden pane at rect (in the room) whose caption shows title; the
    // pane's window goes below the caption (contentRect()).
    bool create(platform::window::Window& room, const platform::window::WindowRect& rect, const std::u16string& title);
    // Where the pane's own window lies, in the pane's client coordinates.
    platform::window::WindowRect contentRect() const;
    platform::window::WindowRect closeBox() const;
    // The outer size of a pane whose window is w x h.
    static platform::window::WindowRect outerRect(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        return {x, y, x + w, y + h + kCaptionHeight};
    }

    std::function<void()> onClose;

    void paint(platform::controls::ControlCanvas& canvas) override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    platform::window::WindowDrag m_drag;
};
