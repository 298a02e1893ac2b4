#pragma once
// What the window manager reads from a native top-level window besides its
// pixels: whom it belongs to, and its name. X11 only; elsewhere these do
// nothing.

#include <string>

namespace platform::window::native {

// Marks window (an SDL_Window*) as belonging to owner (transient for it, of
// the dialog window type), so a window manager keeps it above the owner and
// gives it no minimise or maximise; a null owner makes it a normal window.
void setOwner(void* window, void* owner);
// The title as _NET_WM_NAME in UTF-8, and as WM_NAME for the managers that
// read only that: compound text where the text converts, else Latin-1 with
// '?' for what Latin-1 cannot hold (never raw UTF-8).
void setTitle(void* window, const std::string& utf8);
// A title WM_NAME can carry as Latin-1 (STRING): each code point above
// U+00FF, and each malformed byte, becomes '?'.
std::string latin1Fallback(const std::string& utf8);
// The X window id of window (an SDL_Window*), 0 where there is none.
unsigned long windowId(void* window);

}
