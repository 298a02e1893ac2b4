#include "atrium/app/CuDragPicture.h"

using namespace platform::window;

intptr_t CuDragPicture::controlMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    Window* top = topLevel();
    if (msg == MsgLButtonDown) {
        m_drag.begin(*this, lParam);
        handled = true;
        return 0;
    }
    handled = top && m_drag.handle(*this, *top, msg, lParam);
    return 0;
}
