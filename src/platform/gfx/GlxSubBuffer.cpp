#include "platform/gfx/GlxSubBuffer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstring>
#include <map>

namespace platform::gfx {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
using QueryExtensions = const char* (*)(Display*, int);
using CopySubBuffer = void (*)(Display*, ::Window, int, int, int, int);

// Has the extension as a whole word of the list.
bool listed(const char* list, const char* name)
{
    const size_t n = std::strlen(name);
    for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// The copy of the display, null where it lacks the extension; asked once per
// display. The X window is asked each time: SDL may reuse a window's address.
CopySubBuffer copyOf(Display* display)
{
    static std::map<Display*, CopySubBuffer> known;
    auto found = known.find(display);
    if (found != known.end())
        return found->second;
    CopySubBuffer copy = nullptr;
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (query && listed(query(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer"))
        copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    known[display] = copy;
    return copy;
}

bool x11Of(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
#endif

}

bool canCopySubBuffer(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    return x11Of(window, info) && copyOf(info.info.x11.display) != nullptr;
#else
    (void)window;
    return false;
#endif
}

bool copySubBuffer(SDL_Window* window, int x, int y, int width, int height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (width <= 0 || height <= 0 || !x11Of(window, info))
        return false;
    CopySubBuffer copy = copyOf(info.info.x11.display);
    if (!copy)
        return false;
    // The GL library copies from a back buffer of the size the server gave
    // the window when the frame began, counting y from that size's bottom;
    // the caller counts from the bottom of the size SDL knows, which follows
    // a resize only once its event is read. While the two differ a part could
    // lie outside the buffer (a negative offset the server refuses): the
    // caller shows the frame whole instead.
    ::Window root = 0;
    int atX = 0, atY = 0, sdlW = 0, sdlH = 0;
    unsigned int serverW = 0, serverH = 0, border = 0, depth = 0;
    SDL_GL_GetDrawableSize(window, &sdlW, &sdlH);
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &atX, &atY, &serverW, &serverH, &border,
                      &depth)
        || int(serverW) != sdlW || int(serverH) != sdlH)
        return false;
    copy(info.info.x11.display, info.info.x11.window, x, y, width, height);
    return true;
#else
    (void)window, (void)x, (void)y, (void)width, (void)height;
    return false;
#endif
}

}
