/*
 * Keeps one input wrapper for the process and refreshes its key and mouse state on each update().
 * The window matters only to the call of instance() that creates it; release() destroys it, so
 * references taken earlier must not be used afterwards.
 */
#include "atrium/room/CuDxInput.h"

#include "atrium/room/RoomLog.h"

namespace {
std::unique_ptr<CuDxInput>& slot()
{
    static std::unique_ptr<CuDxInput> input;
    return input;
}
}

CuDxInput& CuDxInput::instance(platform::window::Window& window)
{
    auto& input = slot();
    if (!input) {
        input = std::make_unique<CuDxInput>();
        input->m_device = platform::input::createSdlInput(window);
        if (!input->m_device)
            NZ_TRACE(roomlog::kInput, "CuDxInput::CuDxInput; no native window: input reads as idle\n");
    }
    return *input;
}

void CuDxInput::release() { slot().reset(); }

bool CuDxInput::update()
{
    if (!m_device) {
        // Cleared so that no key or button stays down from an earlier read.
        m_keys.fill(0);
        m_mouse = platform::input::MouseState();
        return false;
    }
    const bool keyboard = m_device->readKeyboard(m_keys);
    m_device->readMouse(m_mouse);
    return keyboard;
}
