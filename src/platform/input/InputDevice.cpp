#include "platform/input/InputDevice.h"

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>

namespace platform::input {

namespace {

// SDL scan codes of the keys a lobby view asks for, by classic code.
struct KeyMap {
    std::array<SDL_Scancode, 256> toSdl{};
    KeyMap()
    {
        toSdl.fill(SDL_SCANCODE_UNKNOWN);
        toSdl[KeyEscape] = SDL_SCANCODE_ESCAPE;
        toSdl[KeyReturn] = SDL_SCANCODE_RETURN;
        toSdl[KeySpace] = SDL_SCANCODE_SPACE;
        toSdl[KeyUp] = SDL_SCANCODE_UP;
        toSdl[KeyDown] = SDL_SCANCODE_DOWN;
        toSdl[KeyLeft] = SDL_SCANCODE_LEFT;
        toSdl[KeyRight] = SDL_SCANCODE_RIGHT;
        toSdl[KeyPageUp] = SDL_SCANCODE_PAGEUP;
        toSdl[KeyPageDown] = SDL_SCANCODE_PAGEDOWN;
        // Top-row digits 1-9, 0 and the letter rows.
        const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                                       SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0};
        for (int i = 0; i < 10; ++i)
            toSdl[0x02 + i] = digits[i];
        const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const int starts[] = {0x10, 0x1E, 0x2C};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; rows[r][i]; ++i)
                toSdl[starts[r] + i] = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (rows[r][i] - 'A'));
    }
};

class SdlInput : public InputDevice {
public:
    explicit SdlInput(window::Window& window) : m_window(window)
    {
        SDL_GetRelativeMouseState(nullptr, nullptr);
        SDL_AddEventWatch(&SdlInput::watch, this);
    }
    ~SdlInput() override { SDL_DelEventWatch(&SdlInput::watch, this); }

    bool readKeyboard(std::array<uint8_t, 256>& keys) override
    {
        keys.fill(0);
        if (!inForeground(SDL_GetKeyboardFocus()) || !m_window.receivesInput())
            return false;
        static const KeyMap map;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (size_t code = 0; code < 256; ++code) {
            const SDL_Scancode s = map.toSdl[code];
            if (s != SDL_SCANCODE_UNKNOWN && s < count && state[s])
                keys[code] = 0x80;
        }
        return true;
    }

    bool readMouse(MouseState& state) override
    {
        state = MouseState();
        int dx = 0, dy = 0;
        SDL_GetRelativeMouseState(&dx, &dy); // always, so motion never piles up
        // A press released before this read still shows as down: on every
        // read until the next batch of input is taken in, so a second read
        // while the same press is handled sees it too (its release may have
        // come in with it, as a tap's does).
        const uint64_t batch = window::WindowSystem::inputBatch();
        if (m_shown && m_shownBatch != batch)
            m_shown = 0;
        const uint32_t began = m_pressed;
        if (m_pressed) {
            m_shown |= m_pressed;
            m_shownBatch = batch;
            m_pressed = 0;
        }
        const uint32_t pressed = m_shown;
        // A press on the window counts even when the window only gets the
        // focus with it (the click that activates it). A window that takes
        // no input (under a modal dialog) reads nothing, as its messages.
        if ((!inForeground(SDL_GetMouseFocus()) && !pressed) || !m_window.receivesInput())
            return false;
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr) | pressed;
        state.dx = dx;
        state.dy = dy;
        state.buttons[0] = buttons & SDL_BUTTON(SDL_BUTTON_LEFT) ? 0x80 : 0;
        state.buttons[1] = buttons & SDL_BUTTON(SDL_BUTTON_RIGHT) ? 0x80 : 0;
        state.buttons[2] = buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE) ? 0x80 : 0;
        state.pressBegan[0] = began & SDL_BUTTON(SDL_BUTTON_LEFT) ? 1 : 0;
        state.pressBegan[1] = began & SDL_BUTTON(SDL_BUTTON_RIGHT) ? 1 : 0;
        state.pressBegan[2] = began & SDL_BUTTON(SDL_BUTTON_MIDDLE) ? 1 : 0;
        return true;
    }

    bool cursor(int32_t& x, int32_t& y) override
    {
        if (!inForeground(SDL_GetMouseFocus()) || !m_window.receivesInput())
            return false;
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        const window::WindowRect r = m_window.rectInTopLevel();
        x = wx - r.left;
        y = wy - r.top;
        return true;
    }

private:
    // Runs as SDL takes in each event (on the thread that pumps, the UI thread).
    static int watch(void* self, SDL_Event* e)
    {
        auto* input = static_cast<SdlInput*>(self);
        if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button <= 3) {
            window::Window* top = input->m_window.topLevel();
            SDL_Window* native = top ? static_cast<SDL_Window*>(top->nativeWindow()) : nullptr;
            if (native && SDL_GetWindowID(native) == e->button.windowID)
                input->m_pressed |= SDL_BUTTON(e->button.button);
        }
        return 0;
    }

    bool inForeground(SDL_Window* focus)
    {
        window::Window* top = m_window.topLevel();
        return focus && top && focus == static_cast<SDL_Window*>(top->nativeWindow());
    }

    window::Window& m_window;
    uint32_t m_pressed = 0; // SDL button bits pressed on the window since the last read
    uint32_t m_shown = 0;   // pressed bits a read showed, shown again until the next input batch
    uint64_t m_shownBatch = 0;
};

}

std::unique_ptr<InputDevice> createSdlInput(window::Window& window)
{
    window::Window* top = window.topLevel();
    if (!top || !top->nativeWindow())
        return nullptr;
    return std::make_unique<SdlInput>(window);
}

}
