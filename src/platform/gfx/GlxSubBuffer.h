#pragma once
// Showing part of a native window's back buffer without a swap, where the
// GLX display offers it (GLX_MESA_copy_sub_buffer, as Mesa does under X and
// Xvfb). The back buffer keeps its contents, so a later frame may redraw and
// show only what changed. Kept apart from the device: the X11 headers it
// needs clash with the window layer's names.

struct SDL_Window;

namespace platform::gfx {

// Whether copySubBuffer works for the window.
bool canCopySubBuffer(SDL_Window* window);
// Copies the rectangle (x, y from the bottom left, in pixels) of the back
// buffer to the window; the window's GL context must be current. False when
// it cannot, or while the window's size on the display is not yet the size
// SDL gives (a resize whose event is unread): nothing was shown.
bool copySubBuffer(SDL_Window* window, int x, int y, int width, int height);

}
