/*
 * Plays an effect over its owner without keeping the keyboard: both showing and hiding the view
 * hand the focus back to the parent.
 */
#include "toolkit/flash/CuFlashTransparentView.h"

using namespace platform::window;

CuFlashTransparentView::CuFlashTransparentView() = default;
CuFlashTransparentView::~CuFlashTransparentView() = default;

platform::gfx::PresentParameters& CuFlashTransparentView::getPresentParameters(platform::gfx::PresentParameters& out)
{
    CuMovieView::getPresentParameters(out);
    out.composeWithAlpha = true;
    return out;
}

void CuFlashTransparentView::onMovieLoaded()
{
    showWindow(ShowState::Normal);
    bringToTop();
    // A close left from the previous movie must not end this one, so closeAfter has to follow
    // loadMovie.
    cancelClose();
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
