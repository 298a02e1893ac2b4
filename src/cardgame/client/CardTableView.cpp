/*
 * Turns mouse messages into clicks and drags on the dialog that inputDialog() names at that
 * moment. A left press stores its point and sets m_mouseDown; until the release, each move reports
 * a drag from that same point to the pointer.
 */
#include "cardgame/client/CardTableView.h"

using namespace platform::window;

namespace cardgame {

void CardTableView::onLButtonDown(int32_t x, int32_t y)
{
    m_pressX = x, m_pressY = y;
    m_mouseDown = true;
    if (CUiDialog* d = inputDialog())
        d->OnClick(x, y);
}

void CardTableView::onMouseMove(int32_t x, int32_t y)
{
    // Without a press there is no start point, so plain hovering is dropped here.
    if (!m_mouseDown)
        return;
    if (CUiDialog* d = inputDialog())
        d->OnDrag(m_pressX, m_pressY, x, y);
}

void CardTableView::onRButtonDown(int32_t x, int32_t y)
{
    if (CUiDialog* d = inputDialog())
        d->OnRightClick(x, y);
}

intptr_t CardTableView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // The coordinates travel as the message's two unsigned 16-bit halves.
    int32_t x = static_cast<int32_t>(lParam & 0xFFFF), y = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
    // An lParam of 0x00640032, for example, gives x = 50 and y = 100.
    switch (msg) {
    case MsgLButtonDown:
        onLButtonDown(x, y);
        handled = true;
        return 0;
    case MsgRButtonDown:
        onRButtonDown(x, y);
        handled = true;
        return 0;
    case MsgMouseMove:
        onMouseMove(x, y);
        handled = true;
        return 0;
    case MsgLButtonUp:
        onLButtonUp();
        handled = true;
        return 0;
    default:
        return CBaseView::handleMessage(msg, wParam, lParam, handled);
    }
}

}
