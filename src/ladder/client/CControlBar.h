#pragma once
// The sevens table's control bar: the bar and the button plate images, the
// take-over, history, quit and recharge buttons, and the chat button. The
// images go in first, under the seat panels; the buttons later, above the
// cards.

#include <cstdint>

class CuButton;
class CuDialog;
class CuPanel;

namespace ladder {

class CControlBar {
public:
    enum ControlId : int32_t {
        IdHistory = 1000, IdQuit = 1001, IdRecharge = 1002, IdTakeOver = 1003, IdChat = 1004, IdBar = 1006,
        IdPlate = 1007
    };
    // The chat button's faces while the pane is hidden and shown.
    static constexpr int32_t kChatHiddenTexture = 1004, kChatShownTexture = 1005;

    void createImages(CuDialog& dialog);
    // The five buttons, shown.
    void createButtons(CuDialog& dialog);
    void layout(int32_t width, int32_t height);

    CuButton* historyButton() const { return m_history; }
    CuButton* chatButton() const { return m_chat; }

private:
    CuPanel* m_bar = nullptr;
    CuPanel* m_plate = nullptr;
    CuButton* m_takeOver = nullptr;
    CuButton* m_history = nullptr;
    CuButton* m_quit = nullptr;
    CuButton* m_recharge = nullptr;
    CuButton* m_chat = nullptr;
};

}
