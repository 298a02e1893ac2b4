#pragma once
// A keyboard and mouse set by hand: what the scripted player's hand does in
// the 3D room in place of the real devices. Motion accumulates until the
// next read. UI thread only.

#include "platform/input/InputDevice.h"

class ScriptedInput : public platform::input::InputDevice {
public:
    void setKey(uint8_t code, bool down) { m_keys[code] = down ? 0x80 : 0; }
    void setButton(int button, bool down) { m_mouse.buttons[static_cast<size_t>(button) & 3] = down ? 0x80 : 0; }
    // Moves the cursor (client coordinates); the step counts as motion.
    void moveTo(int32_t x, int32_t y);
    void wheel(int32_t delta) { m_mouse.dz += delta; }
    void setForeground(bool on) { m_foreground = on; }

    bool readKeyboard(std::array<uint8_t, 256>& keys) override;
    bool readMouse(platform::input::MouseState& state) override;
    bool cursor(int32_t& x, int32_t& y) override;

private:
    std::array<uint8_t, 256> m_keys{};
    platform::input::MouseState m_mouse;
    int32_t m_x = -1, m_y = -1;
    bool m_foreground = true;
};
