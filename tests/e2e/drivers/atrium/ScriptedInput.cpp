/*
 * Answers the room's reads from state set by hand. Moves add up until readMouse() clears them;
 * without the foreground, keyboard and mouse read as untouched and every read returns false.
 */
#include "ScriptedInput.h"

void ScriptedInput::moveTo(int32_t x, int32_t y)
{
    // The first move has no earlier point, so it gives no motion.
    if (m_x >= 0) {
        m_mouse.dx += x - m_x;
        m_mouse.dy += y - m_y;
    }
    m_x = x;
    m_y = y;
}

bool ScriptedInput::readKeyboard(std::array<uint8_t, 256>& keys)
{
    keys = m_foreground ? m_keys : std::array<uint8_t, 256>{};
    return m_foreground;
}

bool ScriptedInput::readMouse(platform::input::MouseState& state)
{
    state = m_foreground ? m_mouse : platform::input::MouseState();
    // Cleared in the background too: motion made there is lost, not saved up.
    m_mouse.dx = m_mouse.dy = m_mouse.dz = 0;
    return m_foreground;
}

bool ScriptedInput::cursor(int32_t& x, int32_t& y)
{
    x = m_x;
    y = m_y;
    return m_foreground && m_x >= 0;
}
