#pragma once
// The dice table: two seats, the player's own five dice, the last bid at the
// bidder's side, the stake and pot figures, the 30-second clock and the bid
// panel. Bids and opens are requests: the table changes when the server
// echoes them. After the open the server shows all ten dice (its resolved
// state as the snapshot command); both rows are then shown.
//
// The shakes, the dice, the bids and the result play as movies in the view's
// seven transparent windows (DiceMovieWindows); the table moves, loads and
// shows them.
//
// Sides: 0 own (bottom), 1 the other player (top). Dialog timers: 4 clock,
// 8 chat button blink, 10 history button blink, 11 pointing hand, 20 the
// reveal after the shaking, 21 the window nudge, 30 autopilot; 3000-3002
// belong to the connection. The dice table has no take-over and no sound.

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/CElCockSurface.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/GameRecords.h"
#include "dice/client/DiceControlPanel.h"
#include "dice/client/DiceMovieWindows.h"
#include "dice/client/DicePlayerPanel.h"
#include "dice/client/DiceResultRecord.h"
#include "dice/rules/CDiceAL.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CuButton;
class CuPanel;
class CuStatic;
class CmGameScore;

namespace cardgame {
class TableHistoryPopup;
}

namespace dice {

class CgDiceStart;
class CgCurGameInfo;

// The clock at the two sides of the dice table.
class DiceClock : public cardgame::CElCockSurface {
public:
    DiceClock();
    void setSeat(int32_t side, int32_t width, int32_t height) override;
};

class CMainDialog : public cardgame::CBaseDialog {
public:
    enum Side : uint32_t { Own = 0, Other = 1 };
    enum ControlId : int32_t {
        IdReady = 1, IdBid = 2, IdOpen = 3, IdHistory = 4, IdQuit = 5, IdRecharge = 6, IdTakeOver = 7, IdChat = 8,
        IdLastBidFace = 29, IdLastBidText = 30, IdStake = 31, IdPot = 32, IdOpenMark = 33, IdOtherCup = 34, IdHand = 35,
        IdOwnCup = 1034,
        IdName = 37, IdChips = 39, IdHonour = 41, IdReadyMark = 43, IdAvatar = 45
    };
    // Texture slots of the two avatars.
    static constexpr uint32_t kAvatarTexture = 231;
    enum Timer : uint32_t {
        TimerClock = 4, TimerChatBlink = 8, TimerHistoryBlink = 10, TimerHand = 11, TimerReveal = 20,
        TimerNudge = 21, TimerAutoPilot = 30
    };

    CMainDialog();
    ~CMainDialog() override;

    bool OnInit() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnTimer(uint32_t timerId) override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    void OnCommand(uint32_t userId, NzMessaging::CzCommand& command) override;
    void OnNextGameCanStart() override;
    void resetTableView() override;
    // The seats' panels stay up from one hand to the next.
    void resetForNextHand() override { resetForDeal(); }
    void notifyChatActivity() override { SetTimer(TimerChatBlink, 400); }
    bool timerOutlivesHand(uint32_t timerId) const override
    {
        return timerId == TimerChatBlink || timerId == TimerHistoryBlink || CBaseDialog::timerOutlivesHand(timerId);
    }
    bool confirmQuit() override;
    void createPopups() override;

    // The bid button: the panel's selection, sent only when it raises the last bid.
    void sendGuess();
    void sendOpen();
    void resetForDeal();
    // Moves the frame window nudgeStep pixels to the right and turns the step round.
    void nudgeWindow();
    // The four dice windows at their places for the table's size.
    void placeDiceWindows();

    CDiceAL& state() { return m_state; }
    DicePlayerPanel& panel(uint32_t side) { return m_panels[side & 1]; }
    const cardgame::HistoryBook& history() const { return m_history; }
    const DiceResultRecord& handResult() const { return m_result; }
    cardgame::CuCurGameRecordDlg* resultPopup() const { return m_resultPopup.get(); }
    cardgame::TableHistoryPopup* historyPopup() const { return m_historyPopup.get(); }
    DiceControlPanel& bidPanel() { return m_panel; }
    DiceClock& clock() { return m_clock; }
    CuButton* button(int32_t id) const;
    CuStatic* label(int32_t id) const;
    // The faces a side shows (0 for a die not shown).
    std::array<uint32_t, 5> shownDice(uint32_t side) const;
    uint8_t myTurn = 0;
    uint32_t stakeWord = 0, pot = 0, lastStake = 0;
    // The next nudge of the frame window, in pixels (turned round after each).
    int32_t nudgeStep = 1;
    // The movies played, in order (the package paths).
    const std::vector<std::u16string>& moviesPlayed() const { return m_effects.played(); }
    // How long the cups shake (the program may shorten the table's pauses).
    static uint32_t shakeMs();

private:
    // With a picture folder set (the test variant): pictures the windows at the table's next frame,
    // which is drawn even when nothing else on the table changes.
    void onJoinReply(const CmJoinGameCmdOp& reply);
    void onStart(const CDiceAL& state);
    void onReveal();
    void onGuess(uint32_t bidder, uint32_t count, uint32_t face, uint8_t flag);
    void onOpen(uint32_t opener);
    void onGameEnd();
    void onScore(const CmGameScore& score);
    void onSnapshot(const CDiceAL& state);
    void onUserInfo(const CmUserInfoOp& reply);
    // Leaving (CBaseDialog::onUserLeave).
    cardgame::CElCockSurface* turnClock() override { return &m_clock; }
    void clearOwnSeat() override { resetTableView(); }
    void toggleChatPane() override;
    void clearRivalSeat(uint32_t userId) override;
    void showLastBid(uint32_t side, uint32_t count, uint32_t face);
    void shakeDice();
    void rollDice(uint32_t side, const CDicePlayer& player);
    // Moves, loads and shows a movie window; ms > 0 closes it after that long.
    void playMovie(DiceMovieWindow window, const char16_t* movie, int32_t x, int32_t y, uint32_t ms);
    void hideWindow(DiceMovieWindow window);
    static void drawNow(IuFlashView* view);
    void hideDice();
    void hidePopups();
    void showHistory();
    void blinkHistoryButton();
    void blinkChatButton();
    void setMyTurn(bool mine);
    void updateFigures();
    // A turn runs 30 seconds; the countdown to the next hand's ready, 10.
    static constexpr uint32_t kTurnSeconds = 30, kReadySeconds = 10;
    void startClock(uint32_t side, bool sound, uint32_t seconds = kTurnSeconds);
    void autoMove();
    void autoPilotMove() override { autoMove(); }
    const CDicePlayer* ownPlayer() const;
    uint32_t sideOfUser(uint32_t userId) const { return userId == ownUserId ? Own : Other; }

    CDiceAL m_state;
    DiceControlPanel m_panel;
    DiceClock m_clock;
    std::array<std::array<uint32_t, 5>, 2> m_shown{};
    std::array<DicePlayerPanel, 2> m_panels;
    std::array<CuPanel*, 2> m_cups{};
    CuPanel* m_lastBidFace = nullptr;
    CuPanel* m_hand = nullptr;
    CuPanel* m_bar = nullptr;
    CuPanel* m_plate = nullptr;
    cardgame::HistoryBook m_history{2};
    DiceResultRecord m_result;
    std::unique_ptr<cardgame::CuCurGameRecordDlg> m_resultPopup;
    std::unique_ptr<cardgame::TableHistoryPopup> m_historyPopup;
    bool m_wasOffScreen = false;
    bool m_revealed = false;
    bool m_chatBlink = false, m_historyBlink = false;
    uint32_t m_lastBidSide = Own;
};

}
