/*
 * Opens the window with its movie and hands over the name and token when the movie reports that it
 * is created. Both are read at that moment, so the setters must have run by then. close() and the
 * destroy message both clear m_movie, so whichever comes second finds nothing left to destroy.
 */
#include "atrium/app/CuPersonalInfoDlg.h"

#include "foundation/core/Utf8.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/flash/IuFlashView.h"

using NzFoundation::CzString;
using namespace platform::window;

CuPersonalInfoDlg::~CuPersonalInfoDlg() { close(); }

void CuPersonalInfoDlg::close()
{
    if (m_movie) {
        m_movie->destroy();
        m_movie = nullptr;
    }
    if (isAlive())
        destroy();
}

bool CuPersonalInfoDlg::show(uint32_t style, Window* owner)
{
    close(); // a movie left from before goes
    const WindowRect desk = WindowSystem::desktopRect();
    // On a desktop of 1920 x 1080 at the origin, x is (1920 - 390) / 2 = 765 and y is (1080 - 486)
    // / 2 = 297.
    const int32_t x = desk.left + (desk.width() - kWidth) / 2, y = desk.top + (desk.height() - kHeight) / 2;
    if (!createTopLevel(NzFoundation::utf16ToUtf8(u"个人信息"), {x, y, x + kWidth, y + kHeight}, style, owner))
        return false;
    m_movie = createFlexView();
    const CzString movie(kMovie);
    if (!m_movie->create(this, {0, 0, kMovieWidth, kMovieHeight}, this, &movie)) {
        // Without a movie the window stays, empty.
        m_movie->destroy();
        m_movie = nullptr;
    }
    showWindow(ShowState::Normal);
    return true;
}

void CuPersonalInfoDlg::onCreationComplete(IuFlashView* view, const CuArgumentList&)
{
    if (!view)
        return;
    view->callFunction(CzString(u"setName"), {CuPrimitiveArg::makeString(m_name)});
    view->callFunction(CzString(u"setPwd"), {CuPrimitiveArg::makeString(m_token)});
}

intptr_t CuPersonalInfoDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (msg == MsgClose) {
        handled = true;
        close();
        return 0;
    }
    // Covers a window destroyed without close(); after close() the pointer is already null here.
    if (msg == MsgDestroy && m_movie) {
        m_movie->destroy();
        m_movie = nullptr;
    }
    return CuControlView::handleMessage(msg, wParam, lParam, handled);
}
