#pragma once
// The table's operations as the program has them while the 3D table is not
// built: the frame is shown, minimised, hidden and closed, questions are
// message boxes, the tiles are kept in the game picture, and the rest does
// nothing (the null scene). With the
// environment PAVILION_AUTOPLAY=takeover the player presses start whenever
// asked and lets the server play every hand (for whole-system runs).

#include "pavilion/side/CuMJSideTable.h"

namespace platform::window {
class Window;
}

class CuMJFrameTable : public CuMJSideTable {
public:
    explicit CuMJFrameTable(platform::window::Window& frame);

    void showFrame(bool show) override;
    void showFrameNormal() override;
    void minimiseFrame() override;
    void hideFrame() override;
    void closeFrame() override;
    void messageBox(const std::u16string& text, const std::u16string& title) override;
    bool askReconnect() override;
    void showStartButton(bool show) override { m_startShown = show; }

    bool autoPlay() const { return m_autoPlay; }
    // The start button waits for a press (taken once).
    bool takeStartPress();

private:
    platform::window::Window& m_frame;
    bool m_autoPlay = false;
    bool m_startShown = false;
};
