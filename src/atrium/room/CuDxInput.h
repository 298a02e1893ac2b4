#pragma once
// The lobby's polled keyboard and mouse: one per process, read once per
// frame by the 3D room. A failed read (the lobby not in the foreground)
// reads as no keys, no buttons and no motion for that frame.
//
// UI thread only.

#include "platform/input/InputDevice.h"

#include <array>
#include <memory>

namespace platform::window {
class Window;
}

class CuDxInput {
public:
    // The process's wrapper; the first call makes it on the window's SDL
    // state, later calls return it unchanged.
    static CuDxInput& instance(platform::window::Window& window);
    // Ends the wrapper (the room view's destructor).
    static void release();

    // Replaces the source (tests and the test script drive a scripted one).
    void setDevice(std::unique_ptr<platform::input::InputDevice> device) { m_device = std::move(device); }
    platform::input::InputDevice* device() const { return m_device.get(); }

    // Reads both devices; false when the keyboard could not be read.
    bool update();
    bool isKeyDown(uint8_t code) const { return (m_keys[code] & 0x80) != 0; }
    bool isMouseButtonDown(int button) const { return button >= 0 && button < 4 && (m_mouse.buttons[button] & 0x80); }
    float mouseDX() const { return float(m_mouse.dx); }
    float mouseDY() const { return float(m_mouse.dy); }
    float mouseDZ() const { return float(m_mouse.dz); }
    // The cursor in the wrapper's window's client coordinates.
    bool cursor(int32_t& x, int32_t& y) const { return m_device && m_device->cursor(x, y); }

private:
    std::unique_ptr<platform::input::InputDevice> m_device;
    std::array<uint8_t, 256> m_keys{};
    platform::input::MouseState m_mouse;
};
