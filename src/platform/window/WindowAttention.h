#pragma once
// Getting the player's attention and knowing whether the player is looking:
// flashing a window's taskbar entry, bringing a window to the front, and
// asking whether a window has the desktop's keyboard focus. Each acts on the
// top-level window of the window given.
//
// Headless windows (tests without a display) keep the same rules in this
// process: the one last brought to the front is the foreground window, and
// flash requests are counted.

#include "platform/window/WindowMessages.h"

#include <initializer_list>

namespace platform::window {

class Window;

enum class FlashMode {
    Briefly,      // one short flash
    UntilFocused, // until the player switches to the window
};

// Asks the desktop to draw attention to the window (on X11 the urgency hint).
// Nothing is asked when the window already has the focus. False when the
// window is gone or the desktop refused.
bool flashWindow(Window& window, FlashMode mode = FlashMode::UntilFocused);
// How many flashes were asked for a headless window (0 for native ones).
unsigned headlessFlashCount(Window& window);

// Raises the window and asks for the keyboard focus.
void bringToForeground(Window& window);
// True when the window's top-level window has the keyboard focus.
bool isForegroundWindow(Window& window);
// As a window of ours that had the keyboard goes (a box, a dialog), the
// keyboard goes back where the player came from: to the newest box still
// up, else to the first window of cameFrom still shown and not
// minimised. Without a window manager nobody else gives it back.
void handKeyboardBack(std::initializer_list<WindowId> cameFrom);
// The window the player comes back to (a program's main window): from now
// on, while it is shown and not minimised, it takes the keyboard whenever a
// window that had it goes, another program's included, and nothing else
// takes it (as happens without a window manager).
void takeKeyboardLeftNowhere(Window& window);
// The display told that the keyboard went nowhere (the window layer calls it).
void keyboardLeftNowhere();

// A mark of this moment, for keyboardCameSince.
unsigned long long keyboardMark();
// Whether the keyboard came to the window's top-level window after mark was
// taken (it may have gone on to another window since).
bool keyboardCameSince(Window& window, unsigned long long mark);
// The window system tells that the keyboard came to a top-level window.
void noteKeyboardCame(Window& top);

}
