#pragma once
// The system commands of the game clients' popups (history, set result, chat
// pane): the close box and Alt+Space minimise the window instead of closing
// it, and the maximise box restores it, in place (its top-left corner stays).

#include "platform/window/WindowMessages.h"
#include <cstdint>

namespace platform::window {
class Window;
}

// The system-command message and the commands taken over (the low four bits
// of a command are not part of it).
inline constexpr uint32_t kMsgSysCommand = platform::window::MsgSysCommand;
inline constexpr uint32_t kScMaximize = 0xF030;
inline constexpr uint32_t kScClose = 0xF060;
inline constexpr uint32_t kScKeyMenu = 0xF100;

// True when the command was taken over; false: default handling.
bool handlePopupSysCommand(platform::window::Window& window, uint32_t command);
