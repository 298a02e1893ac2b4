#include "toolkit/flash/CuFlashTransparentView.h"

using namespace platform::window;

CuFlashTransparentView::CuFlashTransparentView() = default;
CuFlashTransparentView::~CuFlashTransparentView() = default;

void CuFlashTransparentView::onMovieLoaded()
{
    showWindow(ShowState::Normal);
    bringToTop();
    killTimer(kCloseTimer);
    killTimer(kHideTimer);
    if (Window* owner = parent())
        owner->setFocus();
}

void CuFlashTransparentView::onHideTimer()
{
    stopMovie();
    showWindow(ShowState::Hidden);
    if (Window* owner = parent())
        owner->setFocus();
}

IuFlashView* createFlashTransparentView() { return new CuFlashTransparentView(); }
