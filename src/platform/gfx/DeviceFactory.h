#pragma once
// Makes the device of a window: the OpenGL device for windows of a native
// top-level window, or the null device when the null backend is selected (for
// tests) or the window has no native window.

#include "platform/gfx/IGfxDevice.h"

namespace platform::window {
class Window;
}

namespace platform::gfx {

enum class Backend { OpenGL, Null };

void setBackend(Backend backend);
Backend backend();

// Back-buffer width or height 0 take the window's size; params receives what was used.
GfxResult createDevice(window::Window& window, PresentParameters& params, DevicePtr& out);

// Test hook: the next createDevice fails with this result (kOk: no failure).
void failNextCreate(GfxResult result);

// The software rasteriser draws on the thread that flushes, without its pool
// of workers (unless the environment sets one): for a program of 2D frames
// redrawn in small areas, where each flush would wake every worker. Call it
// before the program's first window.
void rasteriseOnOneThread();

// Readable name of a result for logs; empty for unknown codes.
const char* resultName(GfxResult result);

}
