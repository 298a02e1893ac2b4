/*
 * Remembers the pointer shape last asked for and hands SDL the matching system cursor when there
 * are native windows. Without them only the remembered shape changes, and cursor() still reports
 * it.
 */
#include "platform/window/WindowSystem.h"

#include <SDL2/SDL.h>

#include <array>

namespace platform::window {

namespace {

PointerShape g_shape = PointerShape::Arrow;

SDL_Cursor* systemCursor(PointerShape shape)
{
    // Made once each and kept for the program's life, as SDL's own are.
    static std::array<SDL_Cursor*, 3> made{};
    // A reference into the array, so the assignment below fills the slot itself. The shape's
    // number is the index and must stay below 3.
    SDL_Cursor*& c = made[static_cast<size_t>(shape)];
    if (!c) {
        const SDL_SystemCursor id = shape == PointerShape::Hand   ? SDL_SYSTEM_CURSOR_HAND
                                    : shape == PointerShape::Wait ? SDL_SYSTEM_CURSOR_WAIT
                                                                 : SDL_SYSTEM_CURSOR_ARROW;
        c = SDL_CreateSystemCursor(id);
    }
    return c;
}

}

void WindowSystem::setCursor(PointerShape shape)
{
    if (shape == g_shape)
        return;
    g_shape = shape;
    if (!hasNativeWindows())
        return;
    if (SDL_Cursor* c = systemCursor(shape))
        SDL_SetCursor(c);
}

PointerShape WindowSystem::cursor() { return g_shape; }

}
