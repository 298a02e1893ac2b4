#include "atrium/app/CuMJRoomViewPane.h"

using namespace platform::window;
using namespace platform::controls;

bool CuMJRoomViewPane::create(Window& room, const WindowRect& rect, const std::u16string& title)
{
    if (!Control::create(room, rect, 0, StyleChild))
        return false;
    setText(title);
    return true;
}

WindowRect CuMJRoomViewPane::contentRect() const
{
    const WindowRect r = clientRect();
    return {0, kCaptionHeight, r.width(), r.height()};
}

WindowRect CuMJRoomViewPane::closeBox() const
{
    const int32_t w = clientRect().width(), gap = (kCaptionHeight - kCloseSize) / 2;
    return {w - gap - kCloseSize, gap, w - gap, gap + kCloseSize};
}

void CuMJRoomViewPane::paint(ControlCanvas& canvas)
{
    // Only the caption: the pane's own window below it is drawn by itself.
    const WindowRect r = clientRect();
    canvas.fillRect({0, 0, r.width(), kCaptionHeight}, kCaptionColor);
    canvas.drawText(6, (kCaptionHeight - canvas.lineHeight()) / 2, m_text, kCaptionText);
    const WindowRect box = closeBox();
    canvas.frameRect(box, kCaptionText);
    const std::u16string cross = u"×";
    canvas.drawText(box.left + (box.width() - canvas.textWidth(cross)) / 2, box.top + (box.height() - canvas.lineHeight()) / 2,
                    cross, kCaptionText);
}

intptr_t CuMJRoomViewPane::controlMessage(uint32_t msg, uintptr_t, intptr_t lParam, bool& handled)
{
    handled = true;
    if (msg == MsgLButtonDown) {
        const int32_t x = pointX(lParam), y = pointY(lParam);
        if (closeBox().contains(x, y)) {
            if (onClose)
                onClose();
        } else if (y < kCaptionHeight) {
            bringToTop();
            m_drag.begin(*this, lParam);
        }
        return 0;
    }
    if (m_drag.handle(*this, *this, msg, lParam))
        return 0;
    handled = false;
    return 0;
}
