#pragma once
// Messages the table dialog posts to its frame: a close that asks no more
// questions (the dialog already asked), handled once the current frame's work
// is done, so no dialog is destroyed while it runs.

#include "platform/window/WindowMessages.h"

namespace cardgame {

inline constexpr uint32_t kMsgDestroyFrame = platform::window::MsgUser + 0x51;
// A channel has something to read: it only wakes the loop, whose next frame polls.
inline constexpr uint32_t kMsgChannelReady = platform::window::MsgUser + 0x52;

}
