#include "platform/window/X11Link.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>

#ifdef ATRIUM_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform::window::x11 {

#ifdef ATRIUM_HAVE_X11
namespace {

XErrorHandler g_before = nullptr;

int onError(Display* display, XErrorEvent* error)
{
    // A window (or its drawable) that the server no longer knows: it was
    // destroyed while the request was on its way. Nothing to do about it.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        std::fprintf(stderr, "[Warning] X error %d in request %d about 0x%lx, a window already destroyed\n",
                     error->error_code, error->request_code, error->resourceid);
        return 0;
    }
    return g_before ? g_before(display, error) : 0;
}

}

void installErrorHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_before = XSetErrorHandler(onError);
}

int connectionOf(void* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11
        || !info.info.x11.display)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}
#else
void installErrorHandler() {}
int connectionOf(void*) { return -1; }
#endif

}
