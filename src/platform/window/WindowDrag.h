#pragma once
// Moving a top-level window by dragging one of its windows with the left
// button, for windows without a system frame (bitmap-shaped dialogs, the
// login window's title band). The window grabbed keeps the capture while the
// button is down, and the point grabbed keeps its place under the mouse.
//   state     message                  next      action
//   idle      left down (begin)        dragging  capture, remember the point
//   dragging  mouse move               dragging  move the window by the offset
//                                                (on a screen: by the pointer's way since the press)
//   dragging  left up                  idle      release the capture
//   dragging  capture lost             idle      -
// UI thread.

#include "platform/window/Window.h"

namespace platform::window {

class WindowDrag {
public:
    // Starts a drag at the point of a left-button-down message of grabbed.
    void begin(Window& grabbed, intptr_t lParam);
    // Moves moved (the grabbed window's top-level window, or the grabbed
    // window itself when it is one) for a mouse move, ends the drag for a
    // left up or a lost capture. True when the message belonged to the drag.
    bool handle(Window& grabbed, Window& moved, uint32_t msg, intptr_t lParam);
    bool dragging() const { return m_dragging; }

private:
    bool m_dragging = false;
    int32_t m_fromX = 0, m_fromY = 0;
    // On a screen the window follows the pointer's own way there from where
    // both were at the press: a point relative to the window is taken where X
    // had the window then, which lags behind the moves asked of a window
    // manager.
    bool m_onScreen = false;
    int32_t m_pointerX = 0, m_pointerY = 0, m_left = 0, m_top = 0;
};

}
