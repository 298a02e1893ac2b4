/*
 * Adds a closed callback to the history window's two ways out, a close message that leaves it
 * minimised and the movie's OK.
 */
#include "cardgame/client/TableHistoryPopup.h"

#include "toolkit/flash/CuPopupSysCommand.h"

namespace cardgame {

intptr_t TableHistoryPopup::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    // The base runs first, because the test below reads handled and isMinimized() as it left them.
    const intptr_t result = CuHistoryRecordsView::handleMessage(msg, wParam, lParam, handled);
    // The close box (or Alt+Space) took the window from the player's sight.
    if ((msg == kMsgSysCommand || msg == platform::window::MsgClose) && handled && isMinimized() && m_onClosed)
        m_onClosed();
    return result;
}

void TableHistoryPopup::onOk(IuFlashView* view, const CuArgumentList& args)
{
    CuHistoryRecordsView::onOk(view, args);
    if (m_onClosed)
        m_onClosed();
}

}
