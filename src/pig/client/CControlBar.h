#pragma once
// The pig table's control bar along the bottom edge: the bar and the button
// backdrop images, the recharge, take-over, history and quit buttons, and the
// chat button, placed from the bottom-right corner.

#include <array>
#include <cstdint>

class CuButton;
class CuDialog;
class CuPanel;

namespace pig {

class CControlBar {
public:
    enum ControlId : int32_t { IdHistory = 1000, IdQuit = 1001, IdRecharge = 1002, IdEntrust = 1003, IdChat = 1004 };
    // The chat button's faces while the pane is hidden and shown.
    static constexpr int32_t kChatHiddenTexture = 1004, kChatShownTexture = 1005;

    // Registers the textures and adds the controls, shown, at placeholder places.
    void create(CuDialog& dialog);
    void layout(int32_t width, int32_t height);

    CuButton* historyButton() const { return m_buttons[2]; }
    CuButton* chatButton() const { return m_chat; }

private:
    CuPanel* m_bar = nullptr;
    CuPanel* m_backdrop = nullptr;
    std::array<CuButton*, 4> m_buttons{}; // recharge, take-over, history, quit
    CuButton* m_chat = nullptr;
};

}
