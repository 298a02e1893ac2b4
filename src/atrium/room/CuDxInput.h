#pragma once
// The lobby's polled keyboard and mouse: one per process, read once per
// frame by the 3D room. A failed read (the lobby not in the foreground)
// reads as no keys, no buttons and no motion for that frame.
//
// UI thread only.

#include "atrium/room/IuDxInput.h"
#include "platform/input/InputDevice.h"

#include <array>
#include <memory>

namespace platform::window {
class Window;
}

class CuDxInput : public IuDxInput {
public:
    // The process's wrapper; the first call makes it on the window's SDL
    // state, later calls return it unchanged.
    static CuDxInput& instance(platform::window::Window& window);
    // Ends the wrapper (the room view's destructor).
    static void release();

    // Replaces the source (a test driver's hand in place of the real devices).
    void setDevice(std::unique_ptr<platform::input::InputDevice> device) { m_device = std::move(device); }
    platform::input::InputDevice* device() const { return m_device.get(); }

    // Reads both devices; false when the keyboard could not be read.
    bool update() override;
    bool isKeyDown(uint8_t code) const override { return (m_keys[code] & 0x80) != 0; }
    bool isMouseButtonDown(int button) const override { return button >= 0 && button < 4 && (m_mouse.buttons[button] & 0x80); }
    bool mousePressBegan(int button) const override { return button >= 0 && button < 4 && m_mouse.pressBegan[button]; }
    float mouseDX() const override { return float(m_mouse.dx); }
    float mouseDY() const override { return float(m_mouse.dy); }
    float mouseDZ() const override { return float(m_mouse.dz); }
    // The cursor in the wrapper's window's client coordinates.
    bool cursor(int32_t& x, int32_t& y) const { return m_device && m_device->cursor(x, y); }

private:
    std::unique_ptr<platform::input::InputDevice> m_device;
    std::array<uint8_t, 256> m_keys{};
    platform::input::MouseState m_mouse;
};
