#pragma once
// Shaped top-level windows: a window keeps only the pixels its shape
// rectangles cover; dialogs move themselves from their own mouse messages.
// Native top-level windows only; headless windows and systems without the
// shape extension report false and stay rectangular.

#include "platform/window/Window.h"

#include <vector>

namespace platform::window {

// rects in the window's client coordinates; an empty list hides every pixel.
bool setWindowShape(Window& topLevel, const std::vector<WindowRect>& rects);
// Removes the shape again.
bool clearWindowShape(Window& topLevel);
// No frame or caption drawn by the system.
bool setWindowBorderless(Window& topLevel, bool borderless);

}
