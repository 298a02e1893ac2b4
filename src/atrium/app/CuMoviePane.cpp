/*
 * Creates a movie inside the pane, which is both its parent window and the receiver of its calls,
 * and lets go of it when the window is destroyed.
 */
#include "atrium/app/CuMoviePane.h"

#include "toolkit/flash/IuFlashView.h"

using namespace platform::window;

CuMoviePane::~CuMoviePane()
{
    if (m_movie)
        m_movie->destroy();
    if (isAlive())
        destroy();
}

bool CuMoviePane::createMovie(const WindowRect& rect, const char16_t* path)
{
    m_movie = createFlexView();
    const NzFoundation::CzString movie(path);
    return m_movie->create(this, rect, this, &movie);
}

intptr_t CuMoviePane::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgEraseBkgnd:
        handled = true;
        return 1;
    case MsgDestroy:
        if (m_movie) {
            m_movie->destroy();
            // Cleared so that the destructor, which may run later, does not destroy the same movie
            // twice.
            m_movie = nullptr;
        }
        handled = false;
        return 0;
    default:
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    }
}
