/*
 * Sets the timer on whichever window m_window currently names; a further hidden line sets the same
 * timer id again.
 */
#include "toolkit/chat/CuTimerChatOwner.h"

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

void CuTimerChatOwner::notifyChatActivity()
{
    if (platform::window::Window* w = platform::window::WindowSystem::find(m_window))
        w->setTimer(m_timerId, m_intervalMs);
}
