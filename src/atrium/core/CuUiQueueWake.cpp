/*
 * Joins the task queue to a window: a post sends the window a message, and handling that message
 * drains the queue.
 */
#include "atrium/core/CuUiQueueWake.h"

#include "platform/window/WindowSystem.h"

void wakeThroughWindow(CuUiQueue& queue, platform::window::WindowId window)
{
    queue.setWake([window]() { platform::window::WindowSystem::postMessageTo(window, kMsgRunUiQueue, 0, 0); });
}

bool handleUiQueueMessage(CuUiQueue& queue, uint32_t msg)
{
    if (msg != kMsgRunUiQueue)
        return false;
    queue.runPending();
    return true;
}
