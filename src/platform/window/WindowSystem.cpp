#include "platform/window/WindowSystem.h"

#include "platform/window/HotKeys.h"
#include "platform/window/ModalHold.h"
#include "platform/window/NativeProps.h"
#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/X11Link.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace platform::window {

namespace {

// A message waiting in the queue. Keyboard input is addressed when it is
// taken, to the window that has the focus then: a click or a Tab queued ahead
// of it may move the focus first, and the keys typed after it are meant for
// where it moved. Without a focus then, it goes to the top-level window the
// display gave it to (message.window; 0 when that has gone).
struct Queued {
    Message message;
    bool toFocus = false;
};

struct State {
    std::unordered_map<WindowId, Window*> windows;
    WindowId nextId = 1;
    std::mutex queueLock; // guards posted only
    // Guards the window map for posts from other threads; the UI thread, the
    // only one that adds and removes windows, reads it without the lock.
    std::mutex windowsLock;
    std::deque<Queued> posted;
    bool quit = false;
    int quitCode = 0;
    Window* focus = nullptr;
    Window* capture = nullptr;
    bool video = false;
    uint32_t wakeEvent = 0; // an SDL event type that only wakes waitMessage
    // Other threads wake waitMessage through this descriptor (an eventfd),
    // never through an event sent to a window, which may be gone by then.
    std::atomic<int> wakeFd{-1};
    int displayFd = -1; // the X connection waitMessage waits on (-1: SDL's own wait)
    uint32_t mouseButtons = 0;
    std::atomic<bool> endSession{false};
    // Where the last pointer message went (top-level window, client point).
    WindowId pointerTop = 0;
    int32_t pointerX = -1, pointerY = -1;
    // The window the last dispatched move went to (0 once the pointer left
    // the display's window): the one whose shape the pointer shows.
    WindowId shapeWindow = 0;
    uint64_t inputBatch = 0;
    std::vector<WindowSystem::NativeReplacedHook> nativeReplaced;
};

State& state()
{
    static State s;
    return s;
}

// Wakes waitMessage on the UI thread; any thread, and a signal's thread.
void wakeUiThread()
{
    State& s = state();
    if (const int fd = s.wakeFd; fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(fd, &one, sizeof one);
    }
    if (s.video) {
        SDL_Event wake{}; // names no window
        wake.type = s.wakeEvent;
        SDL_PushEvent(&wake); // thread-safe; ends SDL's own wait
    }
}

// Waits for the X connection or a wake, as SDL_WaitEventTimeout would but
// without SDL's wake-up, which sends an X event to a window another thread
// may be destroying. False where SDL's wait is to be used.
bool waitOnDisplay(uint32_t timeoutMs, SDL_Event& e)
{
    State& s = state();
    if (s.displayFd < 0) {
        for (auto& [id, w] : s.windows)
            if (w->nativeWindow() && (s.displayFd = x11::connectionOf(w->nativeWindow())) >= 0)
                break;
        if (s.displayFd < 0 || s.wakeFd < 0)
            return false;
    }
    if (SDL_PollEvent(&e))
        return true;
    pollfd fds[2] = {{s.displayFd, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(timeoutMs));
    if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t got = ::read(s.wakeFd, &count, sizeof count);
    }
    if (!SDL_PollEvent(&e))
        e.type = 0;
    return true;
}

// The deepest visible window under (x, y), given in w's client coordinates;
// children are searched from the top of the z-order down.
Window* hitTest(Window* w, int32_t x, int32_t y, int32_t& localX, int32_t& localY)
{
    const auto& kids = w->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Window* child = *it;
        WindowRect r = child->windowRect();
        if (child->isVisible() && r.contains(x, y))
            return hitTest(child, x - r.left, y - r.top, localX, localY);
    }
    localX = x, localY = y;
    return w;
}

// The top-level window whose native window is the X window xid.
Window* topLevelOfX(unsigned long xid)
{
    for (auto& [id, w] : state().windows)
        if (w->isTopLevel() && w->nativeWindow() && native::windowId(w->nativeWindow()) == xid)
            return w;
    return nullptr;
}

Window* topLevelOfSdl(uint32_t sdlWindowId)
{
    SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
    if (!sdl)
        return nullptr;
    for (auto& [id, w] : state().windows)
        if (w->isTopLevel() && w->nativeWindow() == sdl)
            return w;
    return nullptr;
}

// Where a key or typed text goes: the window with the keyboard focus when it
// lies in the top-level window X gave the keys to, else that top-level
// window itself. A focus left behind in another top-level window (the table
// under a popup the player turned to) does not take the popup's keys.
Window* keyTarget(Window* top)
{
    Window* focus = state().focus;
    if (top && (!focus || focus->topLevel() != top))
        return top;
    return focus;
}

uint32_t keyFromSdl(SDL_Keycode k)
{
    if (k >= 'a' && k <= 'z')
        return static_cast<uint32_t>(k - 'a' + 'A');
    if (k >= '0' && k <= '9')
        return static_cast<uint32_t>(k);
    switch (k) {
    case SDLK_BACKSPACE: return KeyBack;
    case SDLK_TAB: return KeyTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyReturn;
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_SPACE: return KeySpace;
    case SDLK_PAGEUP: return KeyPrior;
    case SDLK_PAGEDOWN: return KeyNext;
    case SDLK_END: return KeyEnd;
    case SDLK_HOME: return KeyHome;
    case SDLK_LEFT: return KeyLeft;
    case SDLK_UP: return KeyUp;
    case SDLK_RIGHT: return KeyRight;
    case SDLK_DOWN: return KeyDown;
    case SDLK_DELETE: return KeyDelete;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return KeyShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return KeyControl;
    case SDLK_LALT: case SDLK_RALT: return KeyMenu;
    default: break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return KeyF1 + static_cast<uint32_t>(k - SDLK_F1);
    return 0;
}

void pushLocked(const Message& m, bool toFocus = false)
{
    std::lock_guard<std::mutex> guard(state().queueLock);
    state().posted.push_back({m, toFocus});
}

// Keyboard input from the display, for whoever has the focus when it is taken.
void pushKeyboard(Window* top, uint32_t msg, uintptr_t wParam)
{
    pushLocked({top ? top->id() : 0, msg, wParam, 0, WindowSystem::tickCount()}, true);
}

uint32_t modifierKeys()
{
    uint32_t keys = state().mouseButtons;
    if (!state().video)
        return keys;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT)
        keys |= MkShift;
    if (mod & KMOD_CTRL)
        keys |= MkControl;
    return keys;
}

// Turns one SDL event into window messages on the posted queue.
void translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_SYSWMEVENT: {
        // What SDL does not tell: a maximise in one direction, a tool
        // window's state dropped, a window destroyed by another program.
        const x11::NativeEvent n = x11::readNativeEvent(e.syswm.msg);
        if (n.kind == x11::NativeEvent::KeyboardNowhere) {
            keyboardLeftNowhere();
            break;
        }
        Window* top = n.kind == x11::NativeEvent::Other ? nullptr : topLevelOfX(n.window);
        if (top && n.kind == x11::NativeEvent::Destroyed)
            top->nativeDestroyed();
        else if (top)
            top->nativeStateChanged();
        break;
    }
    case SDL_MOUSEMOTION:
        if (Window* top = topLevelOfSdl(e.motion.windowID))
            WindowSystem::routeMouse(*top, MsgMouseMove, e.motion.x, e.motion.y, 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Window* top = topLevelOfSdl(e.button.windowID);
        if (!top)
            break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t bit = e.button.button == SDL_BUTTON_LEFT ? MkLButton
                       : e.button.button == SDL_BUTTON_RIGHT ? MkRButton
                                                              : MkMButton;
        uint32_t msg = bit == MkLButton ? (down ? (e.button.clicks == 2 ? MsgLButtonDblClk : MsgLButtonDown)
                                                : MsgLButtonUp)
                       : bit == MkRButton ? (down ? MsgRButtonDown : MsgRButtonUp)
                                          : (down ? MsgMButtonDown : MsgMButtonUp);
        // A click with no motion before it (a window that just came to the
        // front under a resting pointer) moves the pointer there first, so
        // the control under it knows it is hovered and takes the click.
        if (down && (state().pointerTop != top->id() || state().pointerX != e.button.x || state().pointerY != e.button.y))
            WindowSystem::routeMouse(*top, MsgMouseMove, e.button.x, e.button.y, 0);
        if (down)
            state().mouseButtons |= bit;
        else
            state().mouseButtons &= ~bit;
        WindowSystem::routeMouse(*top, msg, e.button.x, e.button.y, 0);
        break;
    }
    case SDL_MOUSEWHEEL: {
        Window* top = topLevelOfSdl(e.wheel.windowID);
        if (!top || e.wheel.y == 0)
            break;
        int x, y;
        SDL_GetMouseState(&x, &y);
        int32_t delta = e.wheel.y * kWheelDelta * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
        WindowSystem::routeMouse(*top, MsgMouseWheel, x, y, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Window* top = topLevelOfSdl(e.key.windowID);
        uint32_t key = keyFromSdl(e.key.keysym.sym);
        const uint16_t mod = e.key.keysym.mod;
        const uint32_t held = (mod & KMOD_ALT ? HotKeyAlt : 0) | (mod & KMOD_CTRL ? HotKeyControl : 0) |
                              (mod & KMOD_SHIFT ? HotKeyShift : 0);
        if (e.type == SDL_KEYDOWN && key && held && postHotKey(held, key))
            break;
        if (key)
            pushKeyboard(top, e.type == SDL_KEYDOWN ? MsgKeyDown : MsgKeyUp, key);
        break;
    }
    case SDL_TEXTINPUT: {
        Window* top = topLevelOfSdl(e.text.windowID);
        // UTF-8 to UTF-16 units.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text);
        while (*p) {
            uint32_t cp = *p, extra = 0;
            if (cp >= 0xF0) cp &= 0x07, extra = 3;
            else if (cp >= 0xE0) cp &= 0x0F, extra = 2;
            else if (cp >= 0xC0) cp &= 0x1F, extra = 1;
            ++p;
            for (uint32_t i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
                cp = (cp << 6) | (*p & 0x3F);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                pushKeyboard(top, MsgChar, 0xD800 + (cp >> 10));
                pushKeyboard(top, MsgChar, 0xDC00 + (cp & 0x3FF));
            } else {
                pushKeyboard(top, MsgChar, cp);
            }
        }
        break;
    }
    case SDL_WINDOWEVENT: {
        Window* top = topLevelOfSdl(e.window.windowID);
        if (!top)
            break;
        switch (e.window.event) {
        // What was covered, minimised or hidden shows again at once, child
        // windows (the views) included.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN: top->invalidateTree(); break;
        case SDL_WINDOWEVENT_MOVED: top->nativeMoved(e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // A size below the window's minimum (another program asked for it,
            // or a window manager fitting the window to a small screen) is
            // refused as the player's drag is: the window asks for its minimum.
            SDL_Window* sdl = SDL_GetWindowFromID(e.window.windowID);
            int minW = 0, minH = 0;
            if (sdl)
                SDL_GetWindowMinimumSize(sdl, &minW, &minH);
            const int w = std::max(e.window.data1, minW), h = std::max(e.window.data2, minH);
            if (sdl && (w != e.window.data1 || h != e.window.data2))
                SDL_SetWindowSize(sdl, w, h);
            WindowRect r = top->windowRect();
            r.right = r.left + w, r.bottom = r.top + h;
            top->setWindowPos(r, PosNoMove);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            noteKeyboardCame(*top);
            // A window a box holds, made active from outside (a taskbar, a
            // pager, the window manager's focus on a click): the box comes
            // in front with the keyboard, as a modal box over its owner does.
            if (!top->receivesInput())
                ModalHold::bringFrontForward();
            break;
        case SDL_WINDOWEVENT_MINIMIZED: top->nativeMinimised(); break;
        case SDL_WINDOWEVENT_MAXIMIZED: top->nativeMaximised(); break;
        case SDL_WINDOWEVENT_RESTORED:
            top->nativeRestored();
            top->sendMessage(MsgSize, SizeRestored, packPoint(top->windowRect().width(), top->windowRect().height()));
            top->invalidateTree();
            break;
        // The pointer went out: the window it comes back into is entered afresh.
        case SDL_WINDOWEVENT_LEAVE: state().shapeWindow = 0; break;
        case SDL_WINDOWEVENT_CLOSE:
            // A window a box keeps from input is not closed under it: the
            // box comes back in front instead, as for a press.
            if (top->receivesInput())
                pushLocked({top->id(), MsgClose, 0, 0, WindowSystem::tickCount()});
            else
                ModalHold::bringFrontForward();
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

// The first invalid visible window in tree order.
Window* findInvalid(Window* w)
{
    if (!w->isVisible())
        return nullptr;
    if (w->isInvalid())
        return w;
    for (Window* c : w->children())
        if (Window* found = findInvalid(c))
            return found;
    return nullptr;
}

}

bool WindowSystem::takeTimer(Message& out, bool remove)
{
    // The most overdue timer first, so a short timer cannot starve the others.
    uint32_t now = WindowSystem::tickCount();
    Window* bestWindow = nullptr;
    Window::Timer* best = nullptr;
    uint32_t bestId = 0;
    for (auto& [id, w] : state().windows)
        for (auto& [timerId, timer] : w->m_timers) {
            if (static_cast<int32_t>(now - timer.due) < 0)
                continue;
            int32_t order = best ? static_cast<int32_t>(timer.due - best->due) : -1;
            if (order < 0 || (order == 0 && timer.serial < best->serial))
                bestWindow = w, best = &timer, bestId = timerId;
        }
    if (!best)
        return false;
    out = {bestWindow->id(), MsgTimer, bestId, 0, now};
    if (remove) {
        static uint64_t serial = 0;
        best->due = now + best->interval;
        best->serial = ++serial;
    }
    return true;
}

bool WindowSystem::ensureVideo()
{
    if (state().video)
        return true;
    // The programs take SIGTERM themselves (platform/os TerminationSignal).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings a window to the front is the player's click too:
    // SDL would drop a press that follows the focus within a few milliseconds,
    // which is every click-to-focus under a window manager.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's own capture of a press grabs the pointer for the window with the
    // keyboard, not the one pressed: a press on the main window while one of
    // its tool windows still has the keyboard (the window manager's focus
    // change comes later) would have its release, and the presses that
    // follow before SDL lets go, sent to the tool window. The X server's own
    // grab of a press already keeps its release with the pressed window.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    state().video = true;
    state().wakeEvent = SDL_RegisterEvents(1);
    state().wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A request that races a window's end must not end the program.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) {
        x11::installErrorHandler();
        x11::takeNativeEvents();
    }
    return true;
}

std::vector<Window*> WindowSystem::ownedBy(WindowId owner)
{
    std::vector<Window*> owned;
    for (auto& [id, w] : state().windows)
        if (w->isTopLevel() && w->m_owner == owner)
            owned.push_back(w);
    std::sort(owned.begin(), owned.end(), [](Window* a, Window* b) { return a->id() < b->id(); });
    return owned;
}

bool WindowSystem::hasNativeWindows() { return state().video; }

bool WindowSystem::hasDisplay()
{
    if (!ensureVideo())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

WindowRect WindowSystem::desktopRect()
{
    // The display is opened here if need be: a program places its first
    // window from this before that window exists. SDL's stand-in drivers
    // have no screen of their own to go by.
    SDL_Rect r;
    if (!hasDisplay() || SDL_GetDisplayBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
        return kHeadlessDesktop;
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}


bool WindowSystem::peekMessage(Message& out, bool remove)
{
    State& s = state();
    // Looking without removing does not pump: the loop looks right after a
    // removing call, and pumping the display connection is the costly part.
    if (s.video && remove) {
        ++s.inputBatch;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            translate(e);
    }
    if (s.endSession.exchange(false)) {
        std::vector<WindowId> mains;
        for (auto& [id, w] : s.windows)
            if (w->isTopLevel() && !w->owner())
                mains.push_back(id);
        std::sort(mains.begin(), mains.end());
        for (WindowId id : mains)
            pushLocked({id, MsgEndSession, 0, 0, tickCount()});
    }
    {
        std::lock_guard<std::mutex> guard(s.queueLock);
        while (!s.posted.empty()) {
            const Queued& front = s.posted.front();
            out = front.message;
            if (front.toFocus) {
                Window* target = keyTarget(out.window ? find(out.window) : nullptr);
                if (!target) { // nobody to take it
                    s.posted.pop_front();
                    continue;
                }
                out.window = target->id();
            }
            if (remove)
                s.posted.pop_front();
            return true;
        }
    }
    if (s.quit) {
        out = {0, MsgQuit, static_cast<uintptr_t>(s.quitCode), 0, tickCount()};
        if (remove)
            s.quit = false;
        return true;
    }
    for (auto& [id, w] : s.windows) {
        if (!w->isTopLevel())
            continue;
        if (Window* invalid = findInvalid(w)) {
            out = {invalid->id(), MsgPaint, 0, 0, tickCount()};
            return true; // stays queued until the paint validates the window
        }
    }
    return takeTimer(out, remove);
}

intptr_t WindowSystem::dispatchMessage(const Message& message)
{
    Window* w = find(message.window);
    if (!w || message.id == MsgQuit)
        return 0;
    // A window the pointer comes into, child windows too, shows the arrow
    // until its view sets another (a view sets it on the move it is told).
    // Decided as the moves are handed out, in their order: moves taken in
    // together are handled after the display's whole batch, and a view that
    // sets its shape on a move handled late must not undo the entry of a
    // window the pointer reached after it.
    if (message.id == MsgMouseMove) {
        if (state().shapeWindow != w->id() && !state().capture)
            setCursor(PointerShape::Arrow);
        state().shapeWindow = w->id();
    }
    if (isInputMessage(message.id) && !w->receivesInput()) {
        // Disabled, e.g. under a box that holds the program: a click brings
        // the box back in front, whichever window it fell on; without one,
        // what the window's own top-level window owns comes back above it.
        if (message.id == MsgLButtonDown || message.id == MsgRButtonDown || message.id == MsgLButtonDblClk)
            if (!ModalHold::bringFrontForward())
                for (Window* owned : ownedBy(w->topLevel()->id()))
                    if (owned->isVisible())
                        owned->bringToTop();
        return 0;
    }
    if (message.id == MsgPaint) {
        w->beginPaint();
        w->sendMessage(MsgEraseBkgnd, 0, 0);
    }
    return w->sendMessage(message.id, message.wParam, message.lParam);
}

void WindowSystem::waitMessage(uint32_t timeoutMs)
{
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.queueLock);
        if (!s.posted.empty() || s.quit || s.endSession)
            return;
    }
    // Not beyond the next window timer.
    uint32_t now = tickCount();
    for (auto& [id, w] : s.windows)
        for (auto& [timerId, timer] : w->m_timers) {
            int32_t left = static_cast<int32_t>(timer.due - now);
            timeoutMs = left <= 0 ? 0 : std::min(timeoutMs, static_cast<uint32_t>(left));
        }
    if (timeoutMs == 0)
        return;
    if (!s.video) {
        sleepMs(1);
        return;
    }
    ++s.inputBatch;
    SDL_Event e{};
    if (waitOnDisplay(timeoutMs, e)) {
        if (e.type != 0)
            translate(e);
        return;
    }
    if (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs)))
        translate(e);
}

void WindowSystem::requestEndSession()
{
    state().endSession = true;
    wakeUiThread();
}

void WindowSystem::postQuitMessage(int exitCode)
{
    state().quit = true;
    state().quitCode = exitCode;
}

bool WindowSystem::postMessageTo(WindowId window, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard<std::mutex> guard(state().windowsLock);
        if (state().windows.find(window) == state().windows.end())
            return false;
    }
    pushLocked({window, msg, wParam, lParam, tickCount()});
    wakeUiThread();
    return true;
}

void WindowSystem::routeMouse(Window& top, uint32_t msg, int32_t x, int32_t y, uintptr_t extraWParam)
{
    Window* target;
    int32_t lx, ly;
    if (Window* cap = state().capture; cap && cap->topLevel() == &top) {
        WindowRect r = cap->rectInTopLevel();
        target = cap, lx = x - r.left, ly = y - r.top;
    } else {
        target = hitTest(&top, x, y, lx, ly);
    }
    pushLocked({target->id(), msg, modifierKeys() | extraWParam, packPoint(lx, ly), tickCount()});
    state().pointerTop = top.id(), state().pointerX = x, state().pointerY = y;
}

std::vector<WindowId> WindowSystem::disableAllBut(Window& keep)
{
    std::vector<WindowId> disabled;
    Window* kept = keep.topLevel();
    for (auto& [id, w] : state().windows)
        if (w->isTopLevel() && w != kept && w->isEnabled())
            disabled.push_back(id);
    std::sort(disabled.begin(), disabled.end());
    for (WindowId id : disabled)
        find(id)->setEnabled(false);
    return disabled;
}

void WindowSystem::enableAgain(const std::vector<WindowId>& disabled)
{
    for (WindowId id : disabled)
        if (Window* w = find(id))
            w->setEnabled(true);
}

void WindowSystem::onNativeReplaced(NativeReplacedHook hook) { state().nativeReplaced.push_back(hook); }

void WindowSystem::nativeReplaced(void* old, void* now)
{
    for (NativeReplacedHook hook : state().nativeReplaced)
        hook(old, now);
}

Window* WindowSystem::find(WindowId id)
{
    auto it = state().windows.find(id);
    return it == state().windows.end() ? nullptr : it->second;
}

uint32_t WindowSystem::tickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WindowSystem::sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t WindowSystem::inputBatch() { return state().inputBatch; }

Window* WindowSystem::focus() { return state().focus; }
Window* WindowSystem::capture() { return state().capture; }

void WindowSystem::add(Window* window)
{
    window->m_id = state().nextId++;
    {
        std::lock_guard<std::mutex> guard(state().windowsLock);
        state().windows[window->m_id] = window;
    }
}

void WindowSystem::remove(Window* window)
{
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.windowsLock);
        s.windows.erase(window->m_id);
    }
    if (s.focus == window)
        s.focus = nullptr;
    if (s.capture == window)
        s.capture = nullptr;
    std::lock_guard<std::mutex> guard(s.queueLock);
    WindowId id = window->m_id;
    // Keyboard input stays: the focus takes it, only the fallback to this window is gone.
    for (Queued& q : s.posted)
        if (q.toFocus && q.message.window == id)
            q.message.window = 0;
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(),
                                  [id](const Queued& q) { return !q.toFocus && q.message.window == id; }),
                   s.posted.end());
}

void WindowSystem::setFocus(Window* window)
{
    Window* old = state().focus;
    if (old == window)
        return;
    state().focus = window;
    if (old)
        old->sendMessage(MsgKillFocus, window ? window->id() : 0, 0);
    if (window)
        window->sendMessage(MsgSetFocus, old ? old->id() : 0, 0);
}

void WindowSystem::setCapture(Window* window)
{
    Window* old = state().capture;
    state().capture = window;
    if (old && old != window)
        old->sendMessage(MsgCaptureChanged, 0, 0);
    if (!state().video)
        return;
    // SDL grabs the pointer for the window that has the keyboard. Only when
    // that is the capture's own window does its grab follow a drag beyond
    // the window's edges; else the X server's grab of the press keeps the
    // release with the pressed window, and SDL grabs nothing.
    Window* top = window ? window->topLevel() : nullptr;
    SDL_Window* keyboard = SDL_GetKeyboardFocus();
    SDL_CaptureMouse(top && keyboard && top->nativeWindow() == keyboard ? SDL_TRUE : SDL_FALSE);
}

}
