#pragma once
// A window of the window tree. A top-level window is an SDL window with one
// OpenGL 3.3 core context (or, with StyleHeadless, a plain rectangle for tests);
// a child window is a rectangle of its parent, composed into its top-level
// window in z-order (the last child is on top).
//
// Subclasses handle messages in handleMessage(); messages they leave unhandled
// get the default processing (MsgWindowPosChanged sends MsgMove and MsgSize,
// MsgClose destroys the window). All windows live on the UI thread.
//
// The queue, timers, paint and input routing are in WindowSystem.h.

#include "platform/window/WindowMessages.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::window {

enum WindowStyle : uint32_t {
    StyleChild = 0x40000000,
    StyleVisible = 0x10000000,
    StyleHeadless = 0x00000001, // top-level window without a native window
    StyleHidden = 0x00000002,   // top-level window created hidden
    StyleTool = 0x00000080,     // top-level tool window: a utility window, off the taskbar
    StyleUntitled = 0x00000100, // top-level window whose name stays empty, not its owner's
};

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A top-level window at rect (screen coordinates), owned by owner's
    // top-level window when one is given (see setOwner). False when the
    // native window or its GL context could not be made.
    bool createTopLevel(const std::string& title, const WindowRect& rect, uint32_t style = 0,
                        Window* owner = nullptr);
    // A child rectangle of parent (rect in the parent's client coordinates).
    bool createChild(Window& parent, const WindowRect& rect, uint32_t style = StyleChild | StyleVisible);
    // Sends MsgDestroy to this window and its children (children first), takes
    // them out of the tree, drops their timers and queued messages.
    void destroy();

    WindowId id() const { return m_id; }
    bool isAlive() const { return m_id != 0; }
    Window* parent() const { return m_parent; }
    Window* topLevel();
    bool isTopLevel() const { return m_id != 0 && m_parent == nullptr; }
    // A top-level window made with StyleTool.
    bool isToolWindow() const { return isTopLevel() && (m_style & StyleTool); }
    const std::vector<Window*>& children() const { return m_children; }

    WindowRect windowRect() const { return m_rect; }
    WindowRect clientRect() const { return {0, 0, m_rect.width(), m_rect.height()}; }
    // The window's rectangle in its top-level window's client coordinates.
    WindowRect rectInTopLevel() const;
    // Moves and/or resizes (flags PosNoMove / PosNoSize); sends MsgWindowPosChanged.
    void setWindowPos(const WindowRect& rect, uint32_t flags = 0);
    void moveWindow(const WindowRect& rect) { setWindowPos(rect, 0); }
    // A top-level window moved by the window manager or the user: its rectangle
    // follows (the native window is not moved again); sends MsgWindowPosChanged.
    void nativeMoved(int32_t left, int32_t top);
    // The window manager minimised the native window.
    void nativeMinimised();
    // The window manager maximised the native window, in both directions or
    // in one: MsgSize with SizeMaximized, once for each maximise.
    void nativeMaximised();
    // The window manager restored the native window (from a minimise or a maximise).
    void nativeRestored();
    // X reports a change of the native window's state (_NET_WM_STATE,
    // WM_STATE): a maximise in either direction is told (nativeMaximised),
    // and a tool window is kept off the taskbar and the pager.
    void nativeStateChanged();
    // Another program destroyed the native window (XDestroyWindow): that ends
    // no more than it. A new native window takes its place, hidden, with what
    // the old one told the window manager (title, owner, type, functions,
    // sizes; the GL context and what it holds stay), and the window gets
    // MsgClose, as from the window manager's close.
    void nativeDestroyed();
    // Asks the window manager to restore the native window from a maximise
    // in either direction (where it stood and how large before); the show
    // state stays.
    void restoreNative();
    void showWindow(ShowState state);
    ShowState showState() const { return m_show; }
    bool isVisible() const;
    // True when the top-level window of this window is minimised.
    bool isMinimized();
    // Raises a child among its siblings; a top-level window, and then the
    // top-level windows it owns, on the screen.
    void bringToTop();
    // UTF-8; what the window manager shows (an untitled owned window shows
    // its owner's title, unless made with StyleUntitled).
    void setTitle(const std::string& title);
    const std::string& windowText() const { return m_title; }

    // A top-level window belongs to owner's top-level window (null: to none):
    // the window manager keeps it above its owner, bringToTop() of the owner
    // raises it again, and it takes the owner's title when it has none.
    // Ownership ends when the owner is destroyed.
    void setOwner(Window* owner);
    Window* owner() const;
    // Marks this window and every window below it for a full paint: what an
    // uncovered, restored or newly shown top-level window shows again. A
    // top-level window so marked keeps nothing of its last frame on the
    // screen: takeWholePresent() then answers true once, and its next present
    // shows it whole (what no window paints of its own area included).
    void invalidateTree();
    bool takeWholePresent() { return std::exchange(m_wholePresent, false); }

    // A disabled window, and every window below it, gets no keyboard or
    // mouse input from dispatchMessage (sent messages still arrive). A change
    // of the window's own flag sends MsgEnable and repaints it.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Whether the window and all its ancestors are enabled.
    bool receivesInput() const;

    // Marks the window for a paint message. Views draw only then (or when
    // they animate): whoever changes what a window shows invalidates it.
    // Hiding, moving or destroying a child invalidates what it uncovers.
    void invalidate();
    // Marks only area (client coordinates): the next paint's update rectangle
    // is the union of the areas marked since the last paint, the whole client
    // area after invalidate(). A view may draw and show only that rectangle.
    void invalidateRect(const WindowRect& area);
    bool isInvalid() const { return m_invalid; }
    WindowRect updateRect() const { return m_update; }
    void validate() { m_invalid = false, m_update = {}; }
    // Validates the window for the paint message about to be sent; the
    // update rectangle it had stays readable as paintRect() during it.
    void beginPaint() { m_paint = m_update, validate(); }
    WindowRect paintRect() const { return m_paint; }

    // Window timers: ids are per window; setting an existing id restarts it.
    bool setTimer(uint32_t timerId, uint32_t intervalMs);
    bool killTimer(uint32_t timerId);

    intptr_t sendMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    bool postMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);

    void setFocus();
    void setCapture();
    static void releaseCapture();

    // Native handles of the top-level window (SDL_Window*, SDL_GLContext);
    // null for headless and child windows.
    void* nativeWindow() const { return m_native; }
    void* glContext() const { return m_glContext; }

protected:
    // Return the result and set handled; unhandled messages get the default.
    virtual intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled);

private:
    friend class WindowSystem;
    struct Timer {
        uint32_t interval = 0;
        uint32_t due = 0;
        uint64_t serial = 0; // when it last fired, to share out equal due times
    };

    intptr_t defaultProcessing(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // A visible child leaving area (its rectangle in the parent): the parent
    // and the siblings it overlapped are drawn again.
    void invalidateUncovered(const WindowRect& area);
    void registerSelf(Window* parent, const WindowRect& rect, uint32_t style);
    // A new native window (with the GL context, unless keepContext) for this
    // window's title, size and style, made hidden at (left, top): where a
    // window manager puts its frame, where the window stands without one.
    // False when none could be made.
    bool makeNative(bool keepContext, int32_t left, int32_t top);
    // The native window is gone from the X server: a new one takes its place, hidden.
    bool replaceNative();
    friend void offerWmFunctions(Window& window, uint32_t functions);
    void applyTitle();

    WindowId m_id = 0;
    Window* m_parent = nullptr;
    std::vector<Window*> m_children;
    WindowRect m_rect;
    uint32_t m_style = 0;
    ShowState m_show = ShowState::Hidden;
    bool m_minimiseAsked = false; // asked of the window manager, not yet done
    bool m_invalid = false;
    WindowRect m_update; // what the next paint draws again, in client coordinates
    WindowRect m_paint;  // the update rectangle of the last paint message
    bool m_enabled = true;
    bool m_wholePresent = false;
    std::map<uint32_t, Timer> m_timers;
    void* m_native = nullptr;
    void* m_glContext = nullptr;
    WindowId m_owner = 0;
    std::string m_title;
    bool m_maximised = false;    // X reports it maximised, in either direction
    uint32_t m_wmFunctions = 0;  // what offerWmFunctions offered (0: never asked)
    // How far a window manager's frame reaches left of and above the window
    // (its border and caption), as the last native window that learnt it told.
    int32_t m_frameLeft = 0, m_frameTop = 0;
};

}
