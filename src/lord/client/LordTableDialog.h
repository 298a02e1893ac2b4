#pragma once
// The landlord table: the root dialog of the view and the table connection's
// game part. It owns the hand's state, the card rows, the seat panels, the
// bid, play and option buttons, the turn clock, the result and history
// popups, the sound table and the take-over overlay.
//
// Sides: 0 the own seat (bottom), 1 the previous seat (left), 2 the next
// seat (right). Dialog timers: 1 (idle), 2 automatic play, 3 deal step,
// 4 clock step, 5 show the sorted hand, 6 end of the landlord pause,
// 8 chat button blink; 3000-3002 belong to the connection.
//
// The handlers are split by stage: LordTableDialog.cpp (structure, layout,
// timers), LordTableDispatch.cpp (commands, seating, deal, bidding, restore),
// LordTablePlay.cpp (plays, buttons, automatic play), LordTableHandEnd.cpp
// (hand end, scores, next hand).

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/CCardSurface.h"
#include "cardgame/client/CElCockSurface.h"
#include "cardgame/client/CardTableSurfaces.h"
#include "cardgame/client/CuTakeOverDlg.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/GameRecords.h"
#include "cardgame/client/GameSound.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "lord/client/PlayerPanel.h"
#include "lord/rules/LordGameState.h"

#include <array>
#include <memory>

class CuButton;
class CuPanel;
class IuFlashView;
class CgLordStart;
class CgLordDiscard;
class CgCurGameInfo;
class CmGameScore;

namespace lord {

class CMainDialog : public cardgame::CBaseDialog {
public:
    enum Side : uint32_t { Own = 0, Left = 1, Right = 2 };
    enum ControlId : int32_t {
        IdReady = 1, IdBid1 = 2, IdBid2 = 3, IdBid3 = 4, IdBidPass = 5, IdHint = 6, IdPlay = 7, IdPass = 8,
        IdTakeOver = 9, IdRelease = 10, IdHistory = 11, IdQuit = 12, IdRecharge = 13, IdChat = 130
    };
    enum Timer : uint32_t {
        TimerIdle = 1, TimerAutoPlay = 2, TimerDeal = 3, TimerClock = 4, TimerShowHand = 5, TimerLandlordPause = 6,
        TimerChatBlink = 8, TimerAutoPilot = 20
    };

    CMainDialog();
    ~CMainDialog() override;

    // Structure (LordTableDialog.cpp).
    bool OnInit() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnTimer(uint32_t timerId) override;
    void OnClick(int32_t x, int32_t y) override;
    void OnRightClick(int32_t x, int32_t y) override;
    void OnDrag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void resetGame() override;
    void resetTableView() override;
    void notifyChatActivity() override { SetTimer(TimerChatBlink, 400); }
    bool confirmQuit() override;
    void createPopups() override;
    bool timerIsQuiet(uint32_t timerId) const override
    {
        return timerId == TimerIdle || CBaseDialog::timerIsQuiet(timerId);
    }
    bool timerHasNoWork(uint32_t timerId) const override { return timerId == TimerIdle; }
    bool timerOutlivesHand(uint32_t timerId) const override
    {
        return timerId == TimerIdle || timerId == TimerChatBlink || CBaseDialog::timerOutlivesHand(timerId);
    }
    void flashFrame() override;
    void toggleChatPane() override;
    // The history window was closed by its OK: its button works again.
    void onHistoryClosed();
    cardgame::TableHistoryPopup* historyPopup() const { return m_historyPopup.get(); }
    void hideActionButtons();

    // Dispatch, seating, deal and bidding (LordTableDispatch.cpp).
    void OnCommand(uint32_t userId, NzMessaging::CzCommand& command) override;

    // Play (LordTablePlay.cpp).
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    void entrust() override { takeOver(); }
    void onReleaseTakeOver() override { releaseTakeOver(); }
    cardgame::CuTakeOverDlg* takeOverOverlay() override { return &m_takeOver; }
    // automatic: a refused suggestion passes (or leads the lowest card)
    // instead of asking the player.
    void OnPlay(bool automatic = false);
    void hint();
    void passPlay();
    void takeOver();
    void releaseTakeOver();
    void autoPlay();
    // Plays the hint (or passes when there is none) without asking the player.
    void playSuggestion();
    void sendEntrust(bool on);

    // Hand end (LordTableHandEnd.cpp).
    void OnNextGameCanStart() override;

    // For the view and tests.
    LordGameState& state() { return m_state; }
    cardgame::CardTableSurfaces& cardRows() { return m_rows; }
    cardgame::CElCockSurface& clock() { return m_clock; }
    cardgame::CuTakeOverDlg& takeOverDialog() { return m_takeOver; }
    cardgame::GameSound& sounds() { return *m_sounds; }
    PlayerPanel& panel(uint32_t side) { return m_panels[side]; }
    const cardgame::HandResult& lastResult() const { return m_result; }
    cardgame::HistoryBook& history() { return m_history; }
    CuButton* button(int32_t id) const;
    uint32_t sideOfSeat(int32_t seat) const;
    uint32_t sideOfUser(uint32_t userId) const { return sideOfSeat(seatOfUser(userId)); }
    // Replaces the sound table (tests listen to what is played).
    void setSounds(std::unique_ptr<cardgame::GameSound> sounds)
    {
        m_sounds = std::move(sounds);
        m_clock.setSounds(m_sounds.get());
    }
    // Effect windows (effects()): 0 bomb, 1 rocket, 2 and 3 end of hand.

    uint8_t bidPending = 0;
    uint8_t playAllowed = 1;
    uint8_t canBeat = 1;
    uint8_t othersShown = 0;
    uint32_t landlordSide = 0;

private:
    // Leaving (CBaseDialog::onUserLeave).
    cardgame::CElCockSurface* turnClock() override { return &m_clock; }
    void seatLeaving() override;
    void clearOwnSeat() override;
    void clearRivalSeat(uint32_t userId) override;
    // Dispatch.
    void onJoinReply(const CmJoinGameCmdOp& reply);
    void onNotice(const CmThrownMsg& notice);
    void onDeal(const CgLordStart& deal);
    void onDealStep();
    void onShowHand();
    void onFirstBidder(uint32_t userId);
    void onBid(uint32_t bid, uint32_t userId);
    void onBidPassed(uint32_t userId);
    void onLandlord(uint32_t landlordId, const std::array<CCard, 3>& bottom);
    void onLandlordPauseOver();
    void onRestore(const CgCurGameInfo& info);
    void onUserInfo(const CmUserInfoOp& reply);
    void onReady(uint32_t userId);
    void showBidButtons(uint32_t highestBid);
    void passBidNow();
    void leaveBidToServer();
    void startClock(uint32_t side, bool sound, uint32_t start = 15);
    // The player is offered a decision: under the autopilot the table is
    // pictured once, then the take-over plays on.
    void offerDecision();
    // Play.
    void onDiscard(const CgLordDiscard& play);
    void onPassPlay(uint32_t userId);
    void onEntrust(uint32_t userId, uint8_t on);
    void onClockExpired();
    void beginOwnTurn();
    bool ownTurnOpen() override;
    void resumeOwnTurn() override;
    void showPlayButtons(bool show);
    void playEffect(uint32_t view, const char16_t* movie, uint32_t side, int32_t dx, int32_t dy, uint32_t ms);
    void showOverlay(const std::u16string& text);
    // Hand end.
    void onGameEnd();
    void onScore(const CmGameScore& score);
    void revealSideHand(uint32_t side, int32_t seat);

    static std::vector<cardgame::SurfaceCard> surfaceCards(const CardList& cards);
    CardList& ownHand();
    int32_t seatOfSide(uint32_t side) const;

    LordGameState m_state;
    std::array<CuButton*, 4> m_bidButtons{};
    CuButton* m_playButton = nullptr;
    CuButton* m_hintButton = nullptr;
    CuButton* m_passButton = nullptr;
    CuButton* m_takeOverButton = nullptr;
    CuButton* m_historyButton = nullptr;
    CuButton* m_quitButton = nullptr;
    CuButton* m_rechargeButton = nullptr;
    CuButton* m_chatButton = nullptr;
    std::array<PlayerPanel, 3> m_panels;
    std::array<CuPanel*, 3> m_passMarks{}; // left, own, right
    CuPanel* m_divider = nullptr;
    CuPanel* m_chip = nullptr;
    CuPanel* m_buttonBack = nullptr;
    CuPanel* m_bar = nullptr;
    CuPanel* m_optionBack = nullptr;
    CuPanel* m_bidBack = nullptr;
    std::array<cardgame::CCardSurface, 3> m_bottomCards;
    cardgame::CardTableSurfaces m_rows;
    cardgame::CElCockSurface m_clock;
    cardgame::HistoryBook m_history{3};
    cardgame::HandResult m_result;
    std::unique_ptr<cardgame::TableHistoryPopup> m_historyPopup;
    std::unique_ptr<cardgame::CuCurGameRecordDlg> m_resultPopup;
    std::unique_ptr<cardgame::GameSound> m_sounds;
    cardgame::CuTakeOverDlg m_takeOver;
    IuFlashView* m_bulletin = nullptr;
    bool m_blinkPhase = false;
    // The player is to bid (whoever makes the bid: he, or the server for a taken-over seat).
    bool m_ownBidOpen = false;
};

}
