/*
 * Creates the chat window with its pane and positions it when it is first shown. create clears the
 * placed flag, so a window made again is placed afresh. The view is kept by pointer and must exist
 * until that first showing.
 */
#include "cardgame/client/TableChatWindow.h"

#include "toolkit/chat/CuChatView.h"

using namespace platform::window;

namespace cardgame {

bool TableChatWindow::create(Window& view, CuChatView& pane, const std::u16string& title)
{
    m_view = &view;
    m_placed = false;
    if (!CuToolWindow::create(view, {0, 0, kWidth, kHeight}, title))
        return false;
    // A window without its pane is not kept: the failure undoes the window as well.
    if (!pane.create(*this, paneRect())) {
        destroy();
        return false;
    }
    setPane(&pane);
    return true;
}

void TableChatWindow::show(bool shown)
{
    if (!isAlive())
        return;
    if (shown && !m_placed && m_view && m_view->isAlive()) {
        // Beside the table's bottom left corner, wherever the table stands now.
        const WindowRect frame = m_view->topLevel()->windowRect(), at = m_view->rectInTopLevel();
        // firstRect works in view coordinates, so the frame's origin and the view's offset in it
        // are added. A view 600 high gives top 365 and bottom 598.
        const WindowRect r = firstRect(at.height());
        const int32_t x = frame.left + at.left, y = frame.top + at.top;
        moveWindow({x + r.left, y + r.top, x + r.right, y + r.bottom});
        m_placed = true;
    }
    showWindow(shown ? ShowState::Normal : ShowState::Hidden);
}

}
