/*
 * Cuts top-level windows to a set of rectangles through the X11 shape extension, and switches
 * their system frame through SDL. The shape calls first get the SDL window, then its X11 display
 * and window, and return false before changing anything if either step fails. Built without
 * ATRIUM_HAVE_XSHAPE, they return false for every window, while the borderless call needs SDL
 * alone.
 */
#include "platform/ui/WindowShape.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#ifdef ATRIUM_HAVE_XSHAPE
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#endif

namespace platform::window {

namespace {

SDL_Window* sdlOf(Window& w)
{
    return w.isTopLevel() ? static_cast<SDL_Window*>(w.nativeWindow()) : nullptr;
}

#ifdef ATRIUM_HAVE_XSHAPE
bool x11Of(SDL_Window* sdl, Display*& display, ::Window& window)
{
    SDL_SysWMinfo info;
    // SDL reads the caller's version from the struct before filling it; the query fails if it is
    // not set.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    int eventBase = 0, errorBase = 0;
    return display && XShapeQueryExtension(display, &eventBase, &errorBase);
}
#endif

}

bool setWindowShape(Window& topLevel, const std::vector<WindowRect>& rects)
{
    SDL_Window* sdl = sdlOf(topLevel);
    if (!sdl)
        return false;
#ifdef ATRIUM_HAVE_XSHAPE
    Display* display = nullptr;
    ::Window xw = 0;
    if (!x11Of(sdl, display, xw))
        return false;
    std::vector<XRectangle> xr;
    xr.reserve(rects.size());
    // Empty rectangles are left out. If none remains, ShapeSet with no rectangles makes an empty
    // region and the whole window disappears.
    for (const WindowRect& r : rects)
        if (r.width() > 0 && r.height() > 0)
            xr.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.width()),
                          static_cast<unsigned short>(r.height())});
    XShapeCombineRectangles(display, xw, ShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()), ShapeSet,
                            Unsorted);
    XFlush(display);
    return true;
#else
    (void)rects;
    return false;
#endif
}

bool clearWindowShape(Window& topLevel)
{
    SDL_Window* sdl = sdlOf(topLevel);
    if (!sdl)
        return false;
#ifdef ATRIUM_HAVE_XSHAPE
    Display* display = nullptr;
    ::Window xw = 0;
    if (!x11Of(sdl, display, xw))
        return false;
    XShapeCombineMask(display, xw, ShapeBounding, 0, 0, 0, ShapeSet);
    // Xlib buffers requests; the flush sends this one now instead of at some later call.
    XFlush(display);
    return true;
#else
    return false;
#endif
}

bool setWindowBorderless(Window& topLevel, bool borderless)
{
    SDL_Window* sdl = sdlOf(topLevel);
    if (!sdl)
        return false;
    SDL_SetWindowBordered(sdl, borderless ? SDL_FALSE : SDL_TRUE);
    // Where the manager knows no frame hints, SDL marks the window transient
    // for the root window instead, which keeps it above all the program's
    // other windows: the window belongs to its own owner again.
    topLevel.setOwner(topLevel.owner());
    return true;
}

}
