/*
 * Places a fixed-size child pane, and loads the movie only if that succeeded.
 */
#include "atrium/app/CuBannerView.h"

using namespace platform::window;

bool CuBannerView::create(Window& parent, int32_t x, int32_t y)
{
    return createChild(parent, {x, y, x + getWidth(), y + getHeight()})
        && createMovie({0, 0, getWidth(), getHeight()}, kMovie);
}
