#pragma once
// The table's operations as the program has them: the frame is closed (its
// showing, minimising and hiding are the side table's windows' owner's),
// questions are message boxes, and the tiles,
// dialogs and panels are those of the dialog table. For whole-system runs,
// the environment PAVILION_AUTOPLAY=takeover has the player press start
// whenever asked and let the server play every hand; PAVILION_AUTOPLAY=start
// has him press start and play nothing else.

#include "pavilion/ui/CuMJDialogTable.h"
#include "platform/window/WindowMessages.h"

namespace platform::window {
class Window;
}

class CuMJFrameTable : public CuMJDialogTable {
public:
    explicit CuMJFrameTable(platform::window::Window& frame);

    // Posts the frame's close, or while setCloseUnasked() holds, its close
    // without the exit question (kMsgCloseUnasked).
    void closeFrame() override;
    // Set while an order runs that ended the table's open boxes: the player
    // had a question open, or the order answered it for him.
    void setCloseUnasked(bool unasked) { m_closeUnasked = unasked; }
    static constexpr uint32_t kMsgCloseUnasked = platform::window::MsgUser + 0x62;
    void messageBox(const std::u16string& text, const std::u16string& title) override;
    bool askReconnect() override;
    void showStartButton(bool show) override
    {
        m_startShown = show;
        CuMJDialogTable::showStartButton(show);
    }

    // Who answers the table: the player, or (in scripted runs) a policy that
    // presses start whenever asked, or also asks the server to play for him,
    // or does both for the first hand of each seat only (then the table waits
    // at its start clock, the hand's result on it).
    enum class Policy { Player, Start, TakeOver, OneHandASeat };
    static void setPolicy(Policy policy) { s_policy = policy; }
    bool autoPlay() const { return s_policy == Policy::TakeOver || s_policy == Policy::OneHandASeat; }
    bool autoStart() const
    {
        return s_policy == Policy::OneHandASeat ? !m_startPressedThisSeat : s_policy != Policy::Player;
    }
    void tableSeated() override
    {
        m_startPressedThisSeat = false;
        CuMJDialogTable::tableSeated();
    }
    // The start button waits for a press (taken once).
    bool takeStartPress();

private:
    platform::window::Window& m_frame;
    static Policy s_policy;
    bool m_startShown = false;
    bool m_closeUnasked = false;
    bool m_startPressedThisSeat = false;
};
