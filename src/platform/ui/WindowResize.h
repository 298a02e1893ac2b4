#pragma once
// Whether the player may resize (and maximise) a top-level window, and the
// smallest client size the window system lets him drag it to. Native
// top-level windows only; headless windows report false.

#include "platform/window/Window.h"

namespace platform::window {

// minWidth x minHeight: the smallest client size (0 x 0: no minimum).
bool setWindowResizable(Window& topLevel, bool resizable, int32_t minWidth, int32_t minHeight);

}
