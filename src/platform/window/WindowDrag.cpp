#include "platform/window/WindowDrag.h"

#include "platform/window/WindowSystem.h"

namespace platform::window {

void WindowDrag::begin(Window& grabbed, intptr_t lParam)
{
    m_dragging = true;
    m_fromX = pointX(lParam), m_fromY = pointY(lParam);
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
        const int32_t dx = pointX(lParam) - m_fromX, dy = pointY(lParam) - m_fromY;
        const WindowRect r = moved.windowRect();
        if (dx != 0 || dy != 0)
            moved.setWindowPos({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, PosNoSize);
        return true;
    }
    case MsgLButtonUp:
        if (!m_dragging)
            return false;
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
