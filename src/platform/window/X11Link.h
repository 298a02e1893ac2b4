#pragma once
// What the window layer does with the X connection beneath SDL: an error
// handler that logs errors about windows already destroyed (a request racing
// a window's end) and about pictures put into a window that changes size,
// instead of ending the program, and the connection's file
// descriptor, on which the UI thread waits for input. Elsewhere than on X11
// these do nothing. UI thread.

namespace platform::window::x11 {

// Installs the handler once; errors of other kinds go to the handler before it.
void installErrorHandler();
// Learns what the handler needs of the display of a native window (an SDL_Window*).
void learnDisplay(void* window);
// The X connection's descriptor for a native window (an SDL_Window*), -1 when it is not on X11.
int connectionOf(void* window);

}
