#pragma once
// The UI thread's message queue: posted messages, input translated from SDL
// events (routed to the capture window, else the deepest visible child under
// the pointer; keys to the window that has the focus when they are taken, so
// keys typed right after a click or a Tab reach where it moved the focus),
// the quit message, paint messages for invalid windows and due window timers,
// in that order of priority.
//
// Everything here is for the UI thread only, except postMessageTo(), which
// any thread may call.

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <vector>

namespace platform::window {

class Window;

enum class PointerShape { Arrow, Hand, Wait };

class WindowSystem {
public:
    // Takes the next message. With remove false the message stays queued
    // (timers and paints are only looked at). A quit message has id MsgQuit.
    static bool peekMessage(Message& out, bool remove);
    // Calls the target window's handler (and the default processing); returns
    // its result. Messages for destroyed windows, and input for windows that
    // do not receive input (Window::setEnabled), are dropped.
    static intptr_t dispatchMessage(const Message& message);
    // Key messages are already translated into MsgChar by the input layer.
    static void translateMessage(const Message&) {}
    static void postQuitMessage(int exitCode);
    // Blocks until an input event or a post from another thread arrives, the
    // next window timer falls due, or timeoutMs pass. Returns at once when
    // something is queued. Headless (no native window): sleeps at most 1 ms.
    static void waitMessage(uint32_t timeoutMs);
    // Thread-safe; false when the window does not exist.
    static bool postMessageTo(WindowId window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Thread-safe (a signal's thread calls it): queues MsgEndSession for
    // every top-level window without an owner, on the UI thread's next look.
    static void requestEndSession();
    static Window* find(WindowId id);
    // Who keeps things by native window (an SDL_Window*) hears when a new one
    // replaces a window's native window (Window::nativeDestroyed).
    using NativeReplacedHook = void (*)(void* old, void* now);
    static void onNativeReplaced(NativeReplacedHook hook);
    static void nativeReplaced(void* old, void* now);
    // What a modal dialog that lets the program's loop run does to the
    // other windows: every top-level window of the program but keep, with
    // the windows below it, stops taking input (Window::setEnabled). Returns
    // those so disabled (windows disabled before are left out), for
    // enableAgain once the dialog is gone; windows made meanwhile take input.
    static std::vector<WindowId> disableAllBut(Window& keep);
    static void enableAgain(const std::vector<WindowId>& disabled);
    // Queues a pointer message given in top's client coordinates for the
    // capture window, else the topmost visible window under the point, in
    // that window's coordinates. SDL input takes this path; so can tests.
    static void routeMouse(Window& top, uint32_t msg, int32_t x, int32_t y, uintptr_t extraWParam = 0);

    // Counts the times the UI thread took in the display's input (each look
    // for events); polled devices tell one batch of input from the next by it.
    static uint64_t inputBatch();

    // Milliseconds of a monotonic clock (wraps after 49 days) and a plain sleep.
    static uint32_t tickCount();
    static void sleepMs(uint32_t ms);

    // The pointer's shape over every window of the program, from the
    // system's own cursors; without native windows only remembered. A window
    // the pointer comes into shows the arrow until its view sets another.
    static void setCursor(PointerShape shape);
    static PointerShape cursor();

    static Window* focus();
    static Window* capture();
    // Whether SDL video was started (a native window was made, or the
    // display was asked about).
    static bool hasNativeWindows();
    // Whether there is a display a player could see a window on: SDL's
    // stand-in drivers (offscreen, dummy) make windows nobody sees.
    static bool hasDisplay();
    // The primary display's bounds in screen coordinates, opening the
    // display first if no window has yet. Without a display (none to open,
    // or only SDL's stand-ins), a fixed kHeadlessDesktop area at the origin.
    static WindowRect desktopRect();
    static constexpr WindowRect kHeadlessDesktop{0, 0, 1280, 1024};

private:
    friend class Window;
    static void add(Window* window);
    static void remove(Window* window);
    static void setFocus(Window* window);
    static void setCapture(Window* window);
    static bool ensureVideo();
    // The top-level windows whose owner is the window owner.
    static std::vector<Window*> ownedBy(WindowId owner);
    static bool takeTimer(Message& out, bool remove);
};

}
