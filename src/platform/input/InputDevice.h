#pragma once
// Keyboard and mouse read by polling: the state of every key (by the classic
// 0-255 key codes the lobby was written against; bit 7 set while down), the
// mouse buttons, the mouse's motion since the last read and the cursor in a
// window's client coordinates. A read fails while the window is not in the
// foreground or takes no input (under a modal dialog, Window::setEnabled);
// the caller then treats it as nothing pressed and nothing moved.
// A button pressed on the window since the last read reads as down, however
// short the press, even when the press is what brought the window to the
// foreground: on every read until the UI thread next takes in input.
//
// The programs read SDL's keyboard and mouse state for a window; a test
// driver may put a source of its own in its place. UI thread only.

#include <array>
#include <cstdint>
#include <memory>

namespace platform::window {
class Window;
}

namespace platform::input {

// Key codes of the classic scan-code set.
enum KeyCode : uint8_t {
    KeyEscape = 0x01, KeyReturn = 0x1C, KeySpace = 0x39,
    KeyUp = 0xC8, KeyPageUp = 0xC9, KeyLeft = 0xCB, KeyRight = 0xCD, KeyDown = 0xD0, KeyPageDown = 0xD1,
};

struct MouseState {
    int32_t dx = 0, dy = 0, dz = 0;
    std::array<uint8_t, 4> buttons{}; // 0 left, 1 right, 2 middle; bit 7 while down
    // 1 where a press began on the window since the last read: a second
    // press that comes before the reader saw the first one's release.
    std::array<uint8_t, 4> pressBegan{};
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    // False (and keys cleared) when the window does not have the keyboard.
    virtual bool readKeyboard(std::array<uint8_t, 256>& keys) = 0;
    // False (and state zeroed) when the window is not in the foreground.
    virtual bool readMouse(MouseState& state) = 0;
    // The cursor in the window's client coordinates; false when unknown.
    virtual bool cursor(int32_t& x, int32_t& y) = 0;
};

// SDL's state for the window (its top-level window's native window). Null
// without native windows (headless).
std::unique_ptr<InputDevice> createSdlInput(window::Window& window);

}
