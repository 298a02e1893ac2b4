/*
 * Publishes the allowed window functions as a five-word _MOTIF_WM_HINTS property on the X window,
 * and asks over the same X connection whether a window manager runs. Both functions climb to the
 * top-level window first and need an X11 window behind SDL's; failing that, no property is written
 * and the question is answered true.
 */
#include "platform/window/WmFunctions.h"

#include "platform/window/Window.h"
#include "platform/window/X11Link.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#ifdef ATRIUM_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform::window {

#ifdef ATRIUM_HAVE_X11
void offerWmFunctions(Window& window, uint32_t functions)
{
    Window* top = window.topLevel();
    if (top)
        top->m_wmFunctions = functions;
    auto* sdl = top ? static_cast<SDL_Window*>(top->nativeWindow()) : nullptr;
    if (!sdl)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    Display* display = info.info.x11.display;
    // The Motif hints: flags, functions, decorations, input mode, status.
    constexpr unsigned long kFunctionsGiven = 1, kDecorationsGiven = 2, kBorderOnly = 2;
    const bool closable = functions & WmClose;
    // Offering WmMove and WmClose (4 + 32) gives {1, 36, 0, 0, 0}, leaving decorations to the
    // manager; WmMove and WmMinimise (4 + 8) give {3, 12, 2, 0, 0}, a border alone.
    const unsigned long hints[5] = {kFunctionsGiven | (closable ? 0 : kDecorationsGiven),
                                    functions & (WmResize | WmMove | WmMinimise | WmMaximise | WmClose),
                                    closable ? 0 : kBorderOnly, 0, 0};
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Xlib takes format 32 data as an array of longs even where a long has 64 bits, hence the
    // element type of hints.
    XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(display);
}

bool windowManagerRuns(Window& window)
{
    Window* top = window.topLevel();
    auto* sdl = top ? static_cast<SDL_Window*>(top->nativeWindow()) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return true;
    return x11::windowManagerRunsOn(info.info.x11.display);
}
#else
void offerWmFunctions(Window&, uint32_t) {}
bool windowManagerRuns(Window&) { return true; }
#endif

}
