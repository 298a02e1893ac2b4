#pragma once
// Wakes the UI thread through the window message queue: every post to the
// queue posts one message to a window, and that window's handler runs the
// queue (handleUiQueueMessage). The lobby's main frame is that window.

#include "atrium/core/CuUiQueue.h"
#include "platform/window/WindowMessages.h"

#include <cstdint>

constexpr uint32_t kMsgRunUiQueue = platform::window::MsgUser + 0x101;

// From now on, posting to the queue posts kMsgRunUiQueue to the window.
void wakeThroughWindow(CuUiQueue& queue, platform::window::WindowId window);
// For the window's handler: runs the queue on kMsgRunUiQueue; true when it was that message.
bool handleUiQueueMessage(CuUiQueue& queue, uint32_t msg);
