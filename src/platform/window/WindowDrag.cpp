#include "platform/window/WindowDrag.h"

#include "platform/window/WindowSystem.h"

#include <SDL2/SDL.h>

namespace platform::window {

void WindowDrag::begin(Window& grabbed, intptr_t lParam)
{
    m_dragging = true;
    m_fromX = pointX(lParam), m_fromY = pointY(lParam);
    Window* top = grabbed.topLevel();
    m_onScreen = top && top->nativeWindow();
    if (m_onScreen) {
        // Where the press was on the screen: the window has not moved since.
        const WindowRect r = top->windowRect(), in = grabbed.rectInTopLevel();
        m_pointerX = r.left + in.left + m_fromX, m_pointerY = r.top + in.top + m_fromY;
        m_left = r.left, m_top = r.top;
    }
    grabbed.setCapture();
}

bool WindowDrag::handle(Window& grabbed, Window& moved, uint32_t msg, intptr_t lParam)
{
    switch (msg) {
    case MsgMouseMove: {
        if (!m_dragging || WindowSystem::capture() != &grabbed)
            return false;
        // The grabbed window moves with the window: the point is relative to it,
        // so its offset from the point grabbed is the whole move.
        int32_t dx = pointX(lParam) - m_fromX, dy = pointY(lParam) - m_fromY;
        const WindowRect r = moved.windowRect();
        if (m_onScreen) {
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            dx = m_left + (x - m_pointerX) - r.left, dy = m_top + (y - m_pointerY) - r.top;
        }
        if (dx != 0 || dy != 0)
            moved.setWindowPos({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, PosNoSize);
        return true;
    }
    case MsgLButtonUp:
        if (!m_dragging)
            return false;
        // On a screen the window ends where the button was let go, whatever
        // moves were heard before.
        if (m_onScreen)
            handle(grabbed, moved, MsgMouseMove, lParam);
        m_dragging = false;
        if (WindowSystem::capture() == &grabbed)
            Window::releaseCapture();
        return true;
    case MsgCaptureChanged:
        m_dragging = false;
        return false;
    default:
        return false;
    }
}

}
