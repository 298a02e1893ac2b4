#pragma once
// What the window layer does with the X connection beneath SDL: the X
// events it reads itself (what SDL does not tell: a state of a window that
// changed, a window destroyed by another program), an error handler that logs errors about windows already destroyed (a request racing
// a window's end) and about pictures put into a window that changes size,
// instead of ending the program, and the connection's file
// descriptor, on which the UI thread waits for input. Elsewhere than on X11
// these do nothing. UI thread.

namespace platform::window::x11 {

// Installs the handler once; errors of other kinds go to the handler before it.
void installErrorHandler();
// SDL hands over the X events (SDL_SYSWMEVENT) from now on.
void takeNativeEvents();
// What an SDL_SYSWMEVENT's X event (sysWmMessage: its SDL_SysWMmsg) says of
// a window: its _NET_WM_STATE or WM_STATE changed, or it was destroyed; or
// that the keyboard went nowhere (once watchKeyboard asked for it).
struct NativeEvent {
    enum Kind { Other, StateChanged, Destroyed, KeyboardNowhere } kind = Other;
    unsigned long window = 0; // the X window it is about
};
NativeEvent readNativeEvent(const void* sysWmMessage);
// Asks the display of a native window (an SDL_Window*) to tell when the
// keyboard's focus goes to no window or to the root (the window that had it
// went, and nobody gave it on).
void watchKeyboard(void* window);
// After a native window (an SDL_Window*) is made: asks again what
// watchKeyboard asked, if it was.
void keepWatchingKeyboard(void* window);
// Whether the keyboard's focus is on no window or on the root now, asked of
// the display of a native window; false where it is not on X11.
bool keyboardIsNowhere(void* window);
// Whether the X server still knows the native window (an SDL_Window*); true
// where it is not on X11.
bool nativeExists(void* window);
// Before SDL destroys a native window (an SDL_Window*) that the X server no
// longer knows: SDL hides it first when it believes it shown, and waits for
// an unmap that never comes. One is put in the queue for it to find.
void beforeDestroyingGone(void* window);
// Learns what the handler needs of the display of a native window (an SDL_Window*).
void learnDisplay(void* window);
// The X connection's descriptor for a native window (an SDL_Window*), -1 when it is not on X11.
int connectionOf(void* window);
// Whether a window manager runs on the display (a Display*): the root names
// the manager's own window, which names itself again (a name left behind by a
// manager that ended names no such window). False where it is not on X11.
bool windowManagerRunsOn(void* display);

}
