#include "platform/window/X11Link.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>

#ifdef ATRIUM_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace platform::window::x11 {

#ifdef ATRIUM_HAVE_X11
namespace {

XErrorHandler g_before = nullptr;
int g_shmOpcode = 0; // MIT-SHM's major opcode on the display, once known
constexpr int kShmPutImage = 3; // the minor opcode of MIT-SHM's PutImage

// A request that puts a picture into a window: the GL library shows frames
// so (into the window's shared-memory image). Sized for the window as it
// was, it can reach the server while the window changes size, and is
// refused; the next frame is shown whole at the new size.
bool putsPicture(const XErrorEvent& e)
{
    return e.request_code == X_PutImage || e.request_code == X_CopyArea
        || (g_shmOpcode > 0 && e.request_code == g_shmOpcode && e.minor_code == kShmPutImage);
}

int onError(Display* display, XErrorEvent* error)
{
    // A window (or its drawable) that the server no longer knows: it was
    // destroyed while the request was on its way. Nothing to do about it.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        std::fprintf(stderr, "[Warning] X error %d in request %d about 0x%lx, a window already destroyed\n",
                     error->error_code, error->request_code, error->resourceid);
        return 0;
    }
    if ((error->error_code == BadValue || error->error_code == BadMatch) && putsPicture(*error)) {
        std::fprintf(stderr,
                     "[Warning] X error %d in request %d.%d (value 0x%lx): a picture sized for a window that "
                     "changed; the next frame shows it whole\n",
                     error->error_code, error->request_code, error->minor_code, error->resourceid);
        return 0;
    }
    return g_before ? g_before(display, error) : 0;
}

}

void learnDisplay(void* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (g_shmOpcode != 0 || !window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info)
        || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    int event = 0, error = 0;
    if (!XQueryExtension(info.info.x11.display, "MIT-SHM", &g_shmOpcode, &event, &error))
        g_shmOpcode = -1;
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
void learnDisplay(void*) {}
int connectionOf(void*) { return -1; }
#endif

}
