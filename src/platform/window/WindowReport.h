#pragma once
// What the X server and the window manager say of a top-level window at this
// moment, read afresh each time (never what the program last asked for), and
// the few requests an owner of the window's state makes when that differs
// from what it wants. X11 only; headless windows and other platforms get an
// empty report, and the requests do nothing there. UI thread.

#include "platform/window/WindowMessages.h"

namespace platform::window {

class Window;

struct WindowReport {
    bool native = false;  // a window on X11: the fields below are meaningful
    bool managed = false; // a window manager runs on the display
    bool mapped = false;  // its map state is not IsUnmapped
    bool iconic = false;  // WM_STATE is IconicState, or _NET_WM_STATE holds _NET_WM_STATE_HIDDEN
};

// The report of window's top-level window.
WindowReport reportOf(Window& window);


// Raises the window and gives it the keyboard as the player's own choice of
// it from a taskbar does: a window manager grants that, where it answers a
// program's own raise with only a mark that the window wants attention while
// the player uses another program. Without a window manager the window is
// raised and focused directly, and the windows it owns are raised over it.
void bringInFrontAsAsked(Window& window);
// Brings the window in front as asked once X reports it up (mapped, not
// iconic) and answers true. False while it is not up yet: asked before the
// window manager has the window up, the request would be lost or answered
// with only a mark that the window wants attention, so the caller asks again
// later. A window not on X is brought to the foreground at once. A window
// the keyboard came to since mark (keyboardMark, taken when the caller
// began to want it in front) is in front already: nothing is asked, and
// the answer is true.
bool bringInFrontOnceUp(Window& window, unsigned long long mark);

// Maps a window the window manager does not hold (hidden) straight to its
// taskbar, minimised, without showing it first; without a window manager
// nothing is done. Every later map would do the same until startShown().
void mapMinimised(Window& window);
// The next map of the window shows it (undoes mapMinimised's start state).
void startShown(Window& window);
// Whether X reports the window maximised in either direction
// (_NET_WM_STATE_MAXIMIZED_VERT or _HORZ): a window manager may maximise in
// one direction only (a middle or right click on its maximise button, a
// pager's request), which SDL reports as no maximise at all.
bool reportsMaximised(Window& window);
// Asks that the window be maximised in neither direction: a window manager
// puts it back where it stood and as large; without one nobody changed its
// place, and its own state is written so.
void askUnmaximised(Window& window);
// A tool window names itself off the taskbar and the pager
// (_NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER) whenever it is shown: before a
// map its state is written (a window manager drops the whole state when the
// window is withdrawn), and a window manager that holds it without them is
// asked for them.
void keepOffTaskbar(Window& window);

// Asks again for a state the window already has in this program but not on
// the screen: Normal maps it (a window manager brings an iconic one back),
// Hidden withdraws it, Minimized asks the window manager to iconify it
// (nobody does without one).
void askNativeAgain(Window& window, ShowState state);

}
