#include "atrium/app/CuDragPicture.h"

#include "platform/window/WindowSystem.h"

using namespace platform::window;

intptr_t CuDragPicture::controlMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    Window* top = topLevel();
    switch (msg) {
    case MsgLButtonDown:
        m_dragging = true;
        m_fromX = pointX(lParam), m_fromY = pointY(lParam);
        setCapture();
        handled = true;
        return 0;
    case MsgMouseMove:
        if (m_dragging && top && WindowSystem::capture() == this) {
            // The picture moves with the window: the point keeps its place in it.
            const int32_t dx = pointX(lParam) - m_fromX, dy = pointY(lParam) - m_fromY;
            const WindowRect r = top->windowRect();
            if (dx != 0 || dy != 0)
                top->setWindowPos({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, PosNoSize);
            handled = true;
        }
        return 0;
    case MsgLButtonUp:
        if (m_dragging) {
            m_dragging = false;
            if (WindowSystem::capture() == this)
                releaseCapture();
            handled = true;
        }
        return 0;
    case MsgCaptureChanged:
        m_dragging = false;
        return 0;
    default:
        handled = false;
        return 0;
    }
}
