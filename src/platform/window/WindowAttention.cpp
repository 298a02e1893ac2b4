#include "platform/window/WindowAttention.h"

#include "platform/window/ModalHold.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WmFunctions.h"
#include "platform/window/X11Link.h"

#include <SDL.h>

#include <map>

namespace platform::window {

namespace {

WindowId g_headlessForeground = 0;
std::map<WindowId, unsigned> g_headlessFlashes;
// How often the keyboard came to a window of ours so far, and for each
// top-level window the count when it last came there.
unsigned long long g_keyboardComings = 0;
std::map<WindowId, unsigned long long> g_keyboardCame;

SDL_Window* nativeOf(Window& window)
{
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    return top ? static_cast<SDL_Window*>(top->nativeWindow()) : nullptr;
}

}

bool flashWindow(Window& window, FlashMode mode)
{
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    if (!top)
        return false;
    if (isForegroundWindow(*top))
        return true;
    SDL_Window* native = nativeOf(*top);
    if (!native) {
        ++g_headlessFlashes[top->id()];
        return true;
    }
    return SDL_FlashWindow(native, mode == FlashMode::Briefly ? SDL_FLASH_BRIEFLY : SDL_FLASH_UNTIL_FOCUSED) == 0;
}

unsigned headlessFlashCount(Window& window)
{
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    if (!top)
        return 0;
    auto it = g_headlessFlashes.find(top->id());
    return it == g_headlessFlashes.end() ? 0 : it->second;
}

void bringToForeground(Window& asked)
{
    // While a box holds the program, the box comes in front rather than the window it holds.
    Window& window = ModalHold::inFrontInstead(asked);
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    if (!top)
        return;
    SDL_Window* native = nativeOf(*top);
    if (!native) {
        g_headlessForeground = top->id();
        noteKeyboardCame(*top);
        return;
    }
    // Without a window manager the raise alone moves no focus.
    SDL_SetWindowInputFocus(native);
    // Raised, and the windows it owns above it again (the focus raised it alone).
    top->bringToTop();
}

void handKeyboardBack(std::initializer_list<WindowId> cameFrom)
{
    Window* back = ModalHold::front();
    for (WindowId id : cameFrom)
        if (Window* w = back ? nullptr : WindowSystem::find(id);
            w && w->isVisible() && !w->isMinimized())
            back = w;
    if (back)
        bringToForeground(*back);
}

namespace {
WindowId g_takesKeyboardLeftNowhere = 0;
}

void takeKeyboardLeftNowhere(Window& window)
{
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    if (!top || !top->nativeWindow())
        return;
    g_takesKeyboardLeftNowhere = top->id();
    x11::watchKeyboard(top->nativeWindow());
}

void keyboardLeftNowhere()
{
    Window* w = WindowSystem::find(g_takesKeyboardLeftNowhere);
    if (!w || !w->nativeWindow() || !w->isVisible() || w->isMinimized())
        return;
    // Asked again now: a window of ours that gave the keyboard on as its
    // box went has it already. A window manager gives it on by itself.
    if (!x11::keyboardIsNowhere(w->nativeWindow()) || windowManagerRuns(*w))
        return;
    bringToForeground(*w);
}

bool isForegroundWindow(Window& window)
{
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    if (!top)
        return false;
    SDL_Window* native = nativeOf(*top);
    if (!native)
        return g_headlessForeground == top->id();
    return (SDL_GetWindowFlags(native) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

unsigned long long keyboardMark() { return g_keyboardComings; }

bool keyboardCameSince(Window& window, unsigned long long mark)
{
    Window* top = window.isAlive() ? window.topLevel() : nullptr;
    if (!top)
        return false;
    auto it = g_keyboardCame.find(top->id());
    return it != g_keyboardCame.end() && it->second > mark;
}

void noteKeyboardCame(Window& top)
{
    // Ids are never used again: the entries of windows gone answer nothing wrong.
    g_keyboardCame[top.id()] = ++g_keyboardComings;
}

}
