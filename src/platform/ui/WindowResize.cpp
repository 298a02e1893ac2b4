/*
 * Passes a minimum client size and the resizable flag to the SDL window behind a top-level window.
 */
#include "platform/ui/WindowResize.h"

#include <SDL2/SDL.h>

namespace platform::window {

bool setWindowResizable(Window& topLevel, bool resizable, int32_t minWidth, int32_t minHeight)
{
    auto* sdl = topLevel.isTopLevel() ? static_cast<SDL_Window*>(topLevel.nativeWindow()) : nullptr;
    if (!sdl)
        return false;
    // SDL rejects a minimum below 1, so 0 becomes 1.
    SDL_SetWindowMinimumSize(sdl, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
    SDL_SetWindowResizable(sdl, resizable ? SDL_TRUE : SDL_FALSE);
    return true;
}

}
