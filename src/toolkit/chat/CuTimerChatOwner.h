#pragma once
// A chat-pane owner that signals a hidden line by starting a window timer on a
// window of its program (the mahjong client: timer 12, 450 ms, on its table
// view, whose handler blinks the chat button). The window is looked up by id
// at each line, so a window that is gone is simply skipped.

#include "platform/window/WindowMessages.h"
#include "toolkit/chat/IuChatOwner.h"

#include <cstdint>

class CuTimerChatOwner : public IuChatOwner {
public:
    CuTimerChatOwner(platform::window::WindowId window, uint32_t timerId, uint32_t intervalMs)
        : m_window(window), m_timerId(timerId), m_intervalMs(intervalMs)
    {
    }
    void setWindow(platform::window::WindowId window) { m_window = window; }
    void notifyChatActivity() override;

private:
    platform::window::WindowId m_window;
    uint32_t m_timerId;
    uint32_t m_intervalMs;
};
