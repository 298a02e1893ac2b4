#pragma once
// What the window manager offers the player on a top-level window besides
// what its type and size hints already say: the buttons of its caption and
// the entries of its window menu (on X11 the _MOTIF_WM_HINTS property).
// Elsewhere, and on headless windows, this does nothing. UI thread.
//
// Managers differ in how much of it they follow. Some draw a close box on
// every caption they draw, whatever the window offers; so a window offered
// no close is asked for no caption either, only its border. Some offer
// maximise wherever the window may be sized: a window that must never be
// maximised undoes a maximise it is told of (MsgSize with SizeMaximized,
// Window::restoreNative).

#include <cstdint>

namespace platform::window {

class Window;

enum WmFunction : uint32_t {
    WmResize = 1u << 1,
    WmMove = 1u << 2,
    WmMinimise = 1u << 3,
    WmMaximise = 1u << 4,
    WmClose = 1u << 5,
};

// Offers only functions (WmFunction bits) on window's top-level window.
void offerWmFunctions(Window& window, uint32_t functions);

// Whether a window manager runs on the display of window's top-level window
// (one that names itself as the standards ask, on the root window). Without
// one no window has a caption but what it draws itself. True where this
// cannot be known (headless windows, other platforms).
bool windowManagerRuns(Window& window);

}
