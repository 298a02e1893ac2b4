#include "atrium/app/CuBannerView.h"

#include "toolkit/flash/IuFlashView.h"

using NzFoundation::CzString;
using namespace platform::window;

CuBannerView::~CuBannerView()
{
    if (m_movie)
        m_movie->destroy();
    if (isAlive())
        destroy();
}

bool CuBannerView::create(Window& parent, int32_t x, int32_t y)
{
    if (!createChild(parent, {x, y, x + getWidth(), y + getHeight()}))
        return false;
    m_movie = createFlexView();
    const CzString movie(kMovie);
    return m_movie->create(this, {0, 0, getWidth(), getHeight()}, this, &movie);
}

intptr_t CuBannerView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgEraseBkgnd:
        handled = true;
        return 1;
    case MsgDestroy:
        if (m_movie) {
            m_movie->destroy();
            m_movie = nullptr;
        }
        handled = false;
        return 0;
    default:
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    }
}
