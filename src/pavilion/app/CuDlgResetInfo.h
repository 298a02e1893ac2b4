#pragma once
// The modal question after the game server's connection broke: reconnect
// (kReconnect) or quit (kQuit). It blocks the calling thread until the player
// chooses between "重新链接" (the default) and "退出"; it offers no close
// and Escape does nothing. Only its owner's going answers for the player:
// quit.

#include <cstdint>

namespace platform::window {
class Window;
}

class CuDlgResetInfo {
public:
    static constexpr int32_t kReconnect = 1006;
    static constexpr int32_t kQuit = 1007;
    static constexpr const char16_t* kText = u"链接已中断，请尝试重新链接或退出";

    // Centred over the owner; kReconnect or kQuit.
    static int32_t doModal(platform::window::Window* owner);
};
