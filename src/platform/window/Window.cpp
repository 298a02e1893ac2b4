#include "platform/window/Window.h"

#include "platform/window/ModalHold.h"
#include "platform/window/NativeProps.h"
#include "platform/window/WindowReport.h"
#include "platform/window/WmFunctions.h"
#include "platform/window/X11Link.h"
#include "platform/window/WindowSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::window {

Window::Window() = default;

Window::~Window()
{
    if (m_id)
        destroy();
}

void Window::registerSelf(Window* parent, const WindowRect& rect, uint32_t style)
{
    WindowSystem::add(this);
    m_parent = parent;
    m_rect = rect;
    m_style = style;
    if (parent)
        parent->m_children.push_back(this);
}

bool Window::makeNative(bool keepContext, int32_t left, int32_t top)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Made hidden: the window manager reads owner and name when the window maps.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (m_style & StyleTool)
        flags |= SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR;
    SDL_Window* sdl = SDL_CreateWindow(m_title.c_str(), left, top, m_rect.width(), m_rect.height(), flags);
    if (!sdl)
        return false;
    // The same GL attributes give the same visual: the context goes on
    // drawing into the new window with everything it holds.
    SDL_GLContext ctx = keepContext ? m_glContext : SDL_GL_CreateContext(sdl);
    if (!ctx || (keepContext && SDL_GL_MakeCurrent(sdl, ctx) != 0)) {
        if (ctx && !keepContext)
            SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(sdl);
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    x11::learnDisplay(sdl);
    x11::keepWatchingKeyboard(sdl);
    m_native = sdl;
    m_glContext = ctx;
    return true;
}

bool Window::createTopLevel(const std::string& title, const WindowRect& rect, uint32_t style, Window* owner)
{
    if (m_id)
        return false;
    m_title = title, m_rect = rect, m_style = style;
    if (!(style & StyleHeadless) && (!WindowSystem::ensureVideo() || !makeNative(false, rect.left, rect.top)))
        return false;
    registerSelf(nullptr, rect, style);
    setOwner(owner);
    m_show = (style & StyleHidden) ? ShowState::Hidden : ShowState::Normal;
    if (m_native && m_show != ShowState::Hidden)
        SDL_ShowWindow(static_cast<SDL_Window*>(m_native));
    sendMessage(MsgCreate);
    if (m_id && m_show != ShowState::Hidden)
        invalidate();
    return m_id != 0;
}

bool Window::replaceNative()
{
    auto* old = static_cast<SDL_Window*>(m_native);
    if (!old || m_parent)
        return false;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    SDL_GetWindowMinimumSize(old, &minW, &minH);
    SDL_GetWindowMaximumSize(old, &maxW, &maxH);
    const bool resizable = SDL_GetWindowFlags(old) & SDL_WINDOW_RESIZABLE;
    // A window manager puts a new window's frame, not the window, where it
    // is made; the window stands inside by the frame's border and caption.
    // The rectangle is the window's own, as X last reported it, so the new
    // one is made that far up and left: its frame comes where the old frame
    // was, and the window exactly where it was (without a window manager
    // there is no frame, and it is made at the window's place).
    // A native window never shown since it was made has learnt no frame of
    // its own: the one its predecessor had holds.
    int frameTop = 0, frameLeft = 0, frameBottom = 0, frameRight = 0;
    if (SDL_GetWindowBordersSize(old, &frameTop, &frameLeft, &frameBottom, &frameRight) == 0
        && (frameTop != 0 || frameLeft != 0))
        m_frameLeft = frameLeft, m_frameTop = frameTop;
    if (!makeNative(true, m_rect.left - m_frameLeft, m_rect.top - m_frameTop))
        return false;
    auto* sdl = static_cast<SDL_Window*>(m_native);
    SDL_SetWindowMinimumSize(sdl, std::max(minW, 1), std::max(minH, 1));
    if (maxW > 0 && maxH > 0)
        SDL_SetWindowMaximumSize(sdl, maxW, maxH);
    SDL_SetWindowResizable(sdl, resizable ? SDL_TRUE : SDL_FALSE);
    WindowSystem::nativeReplaced(old, sdl);
    // The X server no longer knows it: what SDL still asks about it is refused.
    x11::beforeDestroyingGone(old);
    SDL_DestroyWindow(old);
    m_maximised = m_minimiseAsked = false;
    setOwner(owner());
    if (m_wmFunctions)
        offerWmFunctions(*this, m_wmFunctions);
    // The windows it owns named the old one as their owner.
    for (Window* owned : WindowSystem::ownedBy(m_id))
        owned->setOwner(this);
    return true;
}

void Window::nativeDestroyed()
{
    if (!m_native || m_parent)
        return;
    if (!replaceNative()) {
        // No new native window: the window ends with it.
        std::fprintf(stderr, "[Error] the native window of \"%s\" was destroyed from outside, and none could replace it: %s\n",
                     m_title.c_str(), SDL_GetError());
        x11::beforeDestroyingGone(m_native);
        destroy();
        return;
    }
    std::fprintf(stderr, "[Info] the native window of \"%s\" was destroyed from outside; a new one takes its place\n",
                 m_title.c_str());
    if (m_show != ShowState::Hidden) {
        m_show = ShowState::Hidden;
        sendMessage(MsgShowWindow, 0, 0);
    }
    invalidateTree();
    postMessage(MsgClose);
}

bool Window::createChild(Window& parent, const WindowRect& rect, uint32_t style)
{
    if (m_id || !parent.m_id)
        return false;
    registerSelf(&parent, rect, style | StyleChild);
    m_show = (style & StyleVisible) ? ShowState::Normal : ShowState::Hidden;
    sendMessage(MsgCreate);
    if (m_id && m_show != ShowState::Hidden)
        invalidate();
    return m_id != 0;
}

void Window::invalidateUncovered(const WindowRect& area)
{
    // What a child stops covering shows its parent and its siblings again.
    if (!m_parent || !isVisible())
        return;
    m_parent->invalidate();
    for (Window* sibling : m_parent->m_children) {
        const WindowRect& r = sibling->m_rect;
        if (sibling != this && r.left < area.right && area.left < r.right && r.top < area.bottom && area.top < r.bottom)
            sibling->invalidate();
    }
}

void Window::destroy()
{
    if (!m_id)
        return;
    invalidateUncovered(m_rect);
    sendMessage(MsgDestroy);
    while (!m_children.empty())
        m_children.back()->destroy();
    if (!m_parent)
        for (Window* owned : WindowSystem::ownedBy(m_id))
            owned->setOwner(nullptr);
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parent = nullptr;
    }
    WindowSystem::remove(this);
    m_timers.clear();
    if (m_glContext)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_glContext));
    if (m_native)
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_native));
    m_glContext = m_native = nullptr;
    m_id = 0;
}

Window* Window::topLevel()
{
    Window* w = this;
    while (w->m_parent)
        w = w->m_parent;
    return w;
}

WindowRect Window::rectInTopLevel() const
{
    if (!m_parent)
        return clientRect();
    WindowRect r = m_rect;
    for (const Window* p = m_parent; p && p->m_parent; p = p->m_parent) {
        r.left += p->m_rect.left, r.right += p->m_rect.left;
        r.top += p->m_rect.top, r.bottom += p->m_rect.top;
    }
    return r;
}

void Window::setWindowPos(const WindowRect& rect, uint32_t flags)
{
    if (!m_id)
        return;
    WindowRect next = m_rect;
    if (!(flags & PosNoMove)) {
        next.right = rect.left + next.width(), next.bottom = rect.top + next.height();
        next.left = rect.left, next.top = rect.top;
    }
    if (!(flags & PosNoSize))
        next.right = next.left + rect.width(), next.bottom = next.top + rect.height();
    if (next.width() == m_rect.width() && next.height() == m_rect.height())
        flags |= PosNoSize;
    if (next.left == m_rect.left && next.top == m_rect.top)
        flags |= PosNoMove;
    if (!((flags & PosNoMove) && (flags & PosNoSize)))
        invalidateUncovered(m_rect);
    m_rect = next;
    if (m_native && !(flags & PosNoMove))
        SDL_SetWindowPosition(static_cast<SDL_Window*>(m_native), m_rect.left, m_rect.top);
    if (m_native && !(flags & PosNoSize)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(m_native), &w, &h);
        if (w != m_rect.width() || h != m_rect.height())
            SDL_SetWindowSize(static_cast<SDL_Window*>(m_native), m_rect.width(), m_rect.height());
    }
    WindowPos pos{m_rect, flags};
    sendMessage(MsgWindowPosChanged, 0, reinterpret_cast<intptr_t>(&pos));
    invalidate();
}

void Window::nativeMoved(int32_t left, int32_t top)
{
    if (!m_id || (left == m_rect.left && top == m_rect.top))
        return;
    m_rect = {left, top, left + m_rect.width(), top + m_rect.height()};
    WindowPos pos{m_rect, PosNoSize};
    sendMessage(MsgWindowPosChanged, 0, reinterpret_cast<intptr_t>(&pos));
}

void Window::showWindow(ShowState state)
{
    if (!m_id || state == m_show)
        return;
    if (state == ShowState::Hidden)
        invalidateUncovered(m_rect);
    // A native window another program destroyed, not yet heard of: SDL
    // would wait for its map or unmap for ever. It is replaced first.
    if (m_native && !m_parent && !x11::nativeExists(m_native))
        replaceNative();
    ShowState old = m_show;
    m_show = state;
    if (m_native) {
        auto* sdl = static_cast<SDL_Window*>(m_native);
        // The window manager dropped the state of a withdrawn window.
        if (old == ShowState::Hidden && state != ShowState::Hidden && isToolWindow())
            keepOffTaskbar(*this);
        switch (state) {
        case ShowState::Hidden:
            SDL_HideWindow(sdl);
            // SDL withdraws only a mapped window. One the window manager holds
            // iconic (minimised by the player, or with the window that owns
            // it) would come back when that is restored.
            if (!m_parent && reportOf(*this).iconic)
                askNativeAgain(*this, ShowState::Hidden);
            break;
        case ShowState::Normal: SDL_ShowWindow(sdl), SDL_RestoreWindow(sdl); break;
        // A window never shown is not the window manager's: it leaves the
        // ask unanswered, and the window stays unseen until shown.
        case ShowState::Minimized: m_minimiseAsked = old != ShowState::Hidden, SDL_MinimizeWindow(sdl); break;
        case ShowState::Maximized: SDL_ShowWindow(sdl), SDL_MaximizeWindow(sdl); break;
        }
        // A window shown without a window manager is given the keyboard by
        // SDL; while a box holds the program, the box keeps it.
        if (old == ShowState::Hidden && state != ShowState::Hidden && !m_parent)
            if (Window* box = ModalHold::front(); box && box != this)
                ModalHold::bringFrontForward();
    }
    if ((old == ShowState::Hidden) != (state == ShowState::Hidden))
        sendMessage(MsgShowWindow, state == ShowState::Hidden ? 0 : 1, 0);
    if (state == ShowState::Minimized)
        sendMessage(MsgSize, SizeMinimized, 0);
    else if (old == ShowState::Minimized)
        sendMessage(MsgSize, SizeRestored, packPoint(m_rect.width(), m_rect.height()));
    if (state != ShowState::Hidden)
        invalidate();
}

void Window::nativeMinimised()
{
    // A minimise this program asked for can reach the window manager after the
    // program asked to show the window again (a table told to start moments
    // after it was made): the later wish holds.
    const bool asked = std::exchange(m_minimiseAsked, false);
    if (asked && m_native && (m_show == ShowState::Normal || m_show == ShowState::Maximized)) {
        auto* sdl = static_cast<SDL_Window*>(m_native);
        SDL_RestoreWindow(sdl);
        if (m_show == ShowState::Maximized)
            SDL_MaximizeWindow(sdl);
        return;
    }
    sendMessage(MsgSize, SizeMinimized, 0);
}

void Window::nativeMaximised()
{
    if (std::exchange(m_maximised, true))
        return;
    sendMessage(MsgSize, SizeMaximized, packPoint(m_rect.width(), m_rect.height()));
}

void Window::nativeRestored() { m_maximised = m_native && reportsMaximised(*this); }

void Window::nativeStateChanged()
{
    if (!m_native || m_parent)
        return;
    if (isToolWindow() && m_show != ShowState::Hidden)
        keepOffTaskbar(*this);
    if (reportsMaximised(*this))
        nativeMaximised();
    else
        m_maximised = false;
}

void Window::restoreNative()
{
    if (!m_native || m_parent)
        return;
    askUnmaximised(*this);
    // A maximise X reports after this one is told again, even one that
    // comes before X has reported this one undone.
    m_maximised = false;
}

bool Window::isVisible() const
{
    for (const Window* w = this; w; w = w->m_parent)
        if (w->m_show == ShowState::Hidden)
            return false;
    return m_id != 0;
}

bool Window::isMinimized()
{
    Window* top = topLevel();
    if (top->m_native && (SDL_GetWindowFlags(static_cast<SDL_Window*>(top->m_native)) & SDL_WINDOW_MINIMIZED))
        return true;
    return top->m_show == ShowState::Minimized;
}

void Window::bringToTop()
{
    if (!m_parent) {
        if (m_native)
            SDL_RaiseWindow(static_cast<SDL_Window*>(m_native));
        // Without a window manager nothing else keeps owned windows above.
        for (Window* owned : WindowSystem::ownedBy(m_id))
            if (owned->isVisible())
                owned->bringToTop();
        return;
    }
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.push_back(this);
    invalidate();
}

void Window::setTitle(const std::string& title)
{
    m_title = title;
    applyTitle();
    if (!m_parent)
        for (Window* owned : WindowSystem::ownedBy(m_id))
            if (owned->m_title.empty())
                owned->applyTitle();
}

void Window::applyTitle()
{
    if (!m_native)
        return;
    std::string shown = m_title;
    if (Window* o = owner(); shown.empty() && o && !(m_style & StyleUntitled))
        shown = o->m_title;
    SDL_SetWindowTitle(static_cast<SDL_Window*>(m_native), shown.c_str());
    native::setTitle(m_native, shown);
}

void Window::setOwner(Window* owner)
{
    if (!m_id || m_parent)
        return;
    Window* top = owner && owner->m_id ? owner->topLevel() : nullptr;
    if (top == this)
        top = nullptr;
    m_owner = top ? top->m_id : 0;
    // Set every time: a change of the frame may have left a mark of its own.
    native::setOwner(m_native, top ? top->m_native : nullptr);
    applyTitle();
}

Window* Window::owner() const
{
    Window* o = m_owner ? WindowSystem::find(m_owner) : nullptr;
    return o && o->isTopLevel() ? o : nullptr;
}

void Window::invalidateTree()
{
    if (isTopLevel())
        m_wholePresent = true;
    invalidate();
    for (Window* c : m_children)
        c->invalidateTree();
}

void Window::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    sendMessage(MsgEnable, enabled ? 1 : 0, 0);
    invalidate();
}

bool Window::receivesInput() const
{
    for (const Window* w = this; w; w = w->m_parent)
        if (!w->m_enabled)
            return false;
    return m_id != 0;
}

void Window::invalidate()
{
    if (!m_id)
        return;
    m_invalid = true;
    m_update = clientRect();
}

void Window::invalidateRect(const WindowRect& area)
{
    const WindowRect client = clientRect();
    const WindowRect r{std::max(area.left, client.left), std::max(area.top, client.top),
                       std::min(area.right, client.right), std::min(area.bottom, client.bottom)};
    if (!m_id || r.width() <= 0 || r.height() <= 0)
        return;
    if (!m_invalid || m_update.width() <= 0 || m_update.height() <= 0) {
        m_update = r;
    } else {
        m_update = {std::min(m_update.left, r.left), std::min(m_update.top, r.top), std::max(m_update.right, r.right),
                    std::max(m_update.bottom, r.bottom)};
    }
    m_invalid = true;
}

bool Window::setTimer(uint32_t timerId, uint32_t intervalMs)
{
    if (!m_id)
        return false;
    m_timers[timerId] = {intervalMs, WindowSystem::tickCount() + intervalMs};
    return true;
}

bool Window::killTimer(uint32_t timerId) { return m_timers.erase(timerId) > 0; }

intptr_t Window::sendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!m_id)
        return 0;
    bool handled = false;
    intptr_t result = handleMessage(msg, wParam, lParam, handled);
    if (handled || !m_id)
        return result;
    return defaultProcessing(msg, wParam, lParam);
}

bool Window::postMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    return WindowSystem::postMessageTo(m_id, msg, wParam, lParam);
}

void Window::setFocus() { WindowSystem::setFocus(this); }
void Window::setCapture() { WindowSystem::setCapture(this); }
void Window::releaseCapture() { WindowSystem::setCapture(nullptr); }

intptr_t Window::handleMessage(uint32_t, uintptr_t, intptr_t, bool& handled)
{
    handled = false;
    return 0;
}

intptr_t Window::defaultProcessing(uint32_t msg, uintptr_t, intptr_t lParam)
{
    switch (msg) {
    case MsgWindowPosChanged: {
        const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
        if (!(pos->flags & PosNoMove))
            sendMessage(MsgMove, 0, packPoint(m_rect.left, m_rect.top));
        if (!(pos->flags & PosNoSize))
            sendMessage(MsgSize, SizeRestored, packPoint(m_rect.width(), m_rect.height()));
        return 0;
    }
    case MsgClose: destroy(); return 0;
    case MsgEndSession: destroy(); return 0; // ends without asking
    case MsgEraseBkgnd: return 0;
    default: return 0;
    }
}

}
