#pragma once
// The dice table: two seats, the player's own five dice, the last bid at the
// bidder's side, the stake and pot figures, the 30-second clock and the bid
// panel. Bids and opens are requests: the table changes when the server
// echoes them. After the open the server shows all ten dice (its resolved
// state as the snapshot command); both rows are then shown.
//
// Sides: 0 own (bottom), 1 the other player (top). Dialog timers: 4 clock,
// 8 chat button blink, 10 history button blink, 11 pointing hand, 20 the
// reveal after the shaking, 21 the window nudge, 30 autopilot; 3000-3002
// belong to the connection. The dice table has no take-over and no sound.

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/CElCockSurface.h"
#include "cardgame/client/GameRecords.h"
#include "dice/client/DiceControlPanel.h"
#include "dice/rules/CDiceAL.h"

#include <array>
#include <memory>

class CuButton;
class CuPanel;
class CuStatic;
class CmGameScore;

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
        IdLastBidFace = 29, IdLastBidText = 30, IdStake = 31, IdPot = 32, IdOpenMark = 33, IdHand = 35,
        IdFirstDie = 60, IdName = 37, IdChips = 39, IdReadyMark = 43
    };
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
    void notifyChatActivity() override { SetTimer(TimerChatBlink, 400); }
    bool confirmQuit() override;

    // The bid button: the panel's selection, sent only when it raises the last bid.
    void sendGuess();
    void sendOpen();
    void resetForDeal();

    CDiceAL& state() { return m_state; }
    DiceControlPanel& bidPanel() { return m_panel; }
    DiceClock& clock() { return m_clock; }
    CuButton* button(int32_t id) const;
    CuStatic* label(int32_t id) const;
    // The faces a side shows (0 for a die not shown).
    std::array<uint32_t, 5> shownDice(uint32_t side) const;
    uint8_t myTurn = 0;
    uint32_t stakeWord = 0, pot = 0, lastStake = 0;

private:
    void onJoinReply(const CmJoinGameCmdOp& reply);
    void onStart(const CDiceAL& state);
    void onReveal();
    void onGuess(uint32_t bidder, uint32_t count, uint32_t face, uint8_t flag);
    void onOpen(uint32_t opener);
    void onGameEnd();
    void onScore(const CmGameScore& score);
    void onSnapshot(const CDiceAL& state);
    void onUserInfo(const CmUserInfoOp& reply);
    void onUserLeave(const CmUserLeaveThisTable& notice);
    void showLastBid(uint32_t side, uint32_t count, uint32_t face);
    void rollDice(uint32_t side, const CDicePlayer& player);
    void hideDice();
    void setMyTurn(bool mine);
    void updateFigures();
    void startClock(uint32_t side, bool sound);
    void autoMove();
    const CDicePlayer* ownPlayer() const;
    const CDicePlayer* otherPlayer() const;
    uint32_t sideOfUser(uint32_t userId) const { return userId == ownUserId ? Own : Other; }

    CDiceAL m_state;
    DiceControlPanel m_panel;
    DiceClock m_clock;
    std::array<std::array<CuPanel*, 5>, 2> m_dice{};
    std::array<std::array<uint32_t, 5>, 2> m_shown{};
    std::array<CuStatic*, 2> m_names{};
    std::array<CuStatic*, 2> m_chips{};
    std::array<CuPanel*, 2> m_readyMarks{};
    std::array<CuPanel*, 2> m_cups{};
    CuPanel* m_lastBidFace = nullptr;
    CuPanel* m_hand = nullptr;
    CuPanel* m_bar = nullptr;
    CuPanel* m_plate = nullptr;
    cardgame::HistoryBook m_history{2};
    bool m_revealed = false;
    bool m_chatHidden = true;
    bool m_blink = false;
    uint32_t m_lastBidSide = Own;
};

}
