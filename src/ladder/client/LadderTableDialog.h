#pragma once
// The sevens table: the root dialog of the view and the table connection's
// game part. It keeps the hand's LadderGameState in step with the server's
// notices, draws the suit columns, the own hand and the face-down piles, runs
// the 20-second turn clock and lets the player lay a card, put one face down
// or hand play over. Moves are requests: the table changes when the server
// echoes them.
//
// Positions: 0 own (bottom), 1 previous (left), 2 next (right), 3 opposite
// (top). Dialog timers: 2 automatic action, 3 deal step, 4 show the sorted
// hand, 5 clock, 7 chat button blink, 9 and 10 the face-down card shown,
// 11 a laid card blinks, 12 turn marker, 20 autopilot; 3000-3002 belong to
// the connection.
//
// LadderTableDialog.cpp: structure, layout, timers, buttons and moves;
// LadderTableDispatch.cpp: the server's commands.

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/CElCockSurface.h"
#include "cardgame/client/CuTakeOverDlg.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/GameRecords.h"
#include "cardgame/client/GameSound.h"
#include "ladder/client/CControlBar.h"
#include "ladder/client/CLadderBoard.h"
#include "ladder/client/LadderPlayerPanel.h"
#include "ladder/client/LadderSurfaces.h"
#include "ladder/rules/LadderGameState.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CuButton;
class CuPanel;
class CuStatic;
class CuHistoryRecordsView;
class CmGameScore;
class IuFlashView;

namespace ladder {

class CmLadderStart;
class CmCurGameInfo;

// The clock beside the seat to act, at the sevens table's places.
class LadderClock : public cardgame::CElCockSurface {
public:
    LadderClock();
    void setSeat(int32_t position, int32_t width, int32_t height) override;
};

class CMainDialog : public cardgame::CBaseDialog {
public:
    enum Position : uint32_t { Own = 0, Previous = 1, Next = 2, Opposite = 3, NoPosition = 4 };
    enum ControlId : int32_t {
        IdReady = 1, IdFaceDown = 6, IdPlay = 7, IdOwnTotal = 25, IdFirstTotal = 26, IdFirstCount = 29,
        IdFirstFaceDownImage = 50, IdHistory = CControlBar::IdHistory,
        IdQuit = CControlBar::IdQuit, IdRecharge = CControlBar::IdRecharge, IdTakeOver = CControlBar::IdTakeOver,
        IdChat = CControlBar::IdChat
    };
    enum Timer : uint32_t {
        TimerAutoAction = 2, TimerDeal = 3, TimerShowHand = 4, TimerClock = 5, TimerChatBlink = 7,
        TimerFaceDownShown = 9, TimerFaceDownHide = 10, TimerBlink = 11, TimerTurnMarker = 12, TimerAutoPilot = 20
    };
    // Sound slots.
    enum Sound : uint32_t { SoundDraw = 0, SoundDiscard = 1, SoundMistake = 12 };

    CMainDialog();
    ~CMainDialog() override;

    // Structure, layout, timers, buttons and moves (LadderTableDialog.cpp).
    bool OnInit() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnTimer(uint32_t timerId) override;
    void OnClick(int32_t x, int32_t y) override;
    void OnRightClick(int32_t x, int32_t y) override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    void resetTableView() override;
    // The seats' panels stay up from one hand to the next.
    void resetForNextHand() override { resetForDeal(); }
    void entrust() override;
    void onReleaseTakeOver() override { cancelEntrust(); }
    cardgame::CuTakeOverDlg* takeOverOverlay() override { return &m_takeOver; }
    void notifyChatActivity() override { SetTimer(TimerChatBlink, 400); }
    bool confirmQuit() override;
    void createPopups() override;
    bool timerIsQuiet(uint32_t timerId) const override { return CBaseDialog::timerIsQuiet(timerId); }
    bool timerOutlivesHand(uint32_t timerId) const override
    {
        return timerId == TimerChatBlink || CBaseDialog::timerOutlivesHand(timerId);
    }

    void OnPlay();
    void faceDownCard();
    void autoAction();
    void cancelEntrust();
    void showTurnButtons();
    void resetForDeal();
    void toggleChatPane() override;

    // Commands (LadderTableDispatch.cpp).
    void OnCommand(uint32_t userId, NzMessaging::CzCommand& command) override;
    void OnNextGameCanStart() override;

    // For the view and tests.
    LadderGameState& state() { return m_state; }
    LadderSurfaces& surfaces() { return m_surfaces; }
    CLadderBoard& faceDownStrip() { return m_strip; }
    // The finish movies played, in order (the package paths).
    const std::vector<std::u16string>& finishMovies() const { return m_effects.played(); }
    LadderClock& clock() { return m_clock; }
    cardgame::CuTakeOverDlg& takeOverDialog() { return m_takeOver; }
    LadderPlayerPanel& panel(uint32_t position) { return m_panels[position]; }
    CuButton* button(int32_t id) const;
    CuStatic* label(int32_t id) const;
    cardgame::HistoryBook& history() { return m_history; }
    const std::u16string& lastResultXml() const { return m_resultXml; }
    void setSounds(std::unique_ptr<cardgame::GameSound> sounds)
    {
        m_sounds = std::move(sounds);
        m_clock.setSounds(m_sounds.get());
    }
    uint32_t positionOfUser(uint32_t userId) const;
    int32_t seatOfPosition(uint32_t position) const;

private:
    // With a picture folder set (the test variant): pictures the windows at the table's next frame,
    // which is drawn even when nothing else on the table changes.
    void onJoinReply(const CmJoinGameCmdOp& reply);
    void onNotice(const CmThrownMsg& notice);
    void onStart(const CmLadderStart& start);
    void onDealStep();
    void onShowHand();
    void onFirstDiscard(uint32_t userId);
    void onDiscard(uint32_t userId, const CCard& card);
    void onFaceDown(uint32_t userId, const CCard& card);
    void onGameEnd();
    void onScore(const CmGameScore& score);
    void onSnapshot(const CmCurGameInfo& info);
    // Leaving (CBaseDialog::onUserLeave).
    cardgame::CElCockSurface* turnClock() override { return &m_clock; }
    void clearOwnSeat() override;
    void clearRivalSeat(uint32_t userId) override;
    void onUserInfo(const CmUserInfoOp& reply);
    void onReady(uint32_t userId);
    void onEntrust(uint32_t userId, uint8_t on);
    void nextTurn(uint32_t userId);
    void beginOwnTurn();
    bool ownTurnOpen() override;
    void resumeOwnTurn() override;
    void startClock(uint32_t position, uint32_t seconds, bool sound);
    void onClockSecond();
    void showOverlay(const std::u16string& text);
    void sendEntrust(bool on);
    void hideTurnButtons();
    void updateTotals();
    void offerDecision();
    void setText(int32_t id, const std::u16string& text, bool show);
    // A player who laid his last card never having put one face down.
    void playFinishMovie(uint32_t position, uint32_t finishStatus);
    CardList& ownHand();
    bool ownTurn() const;

    LadderGameState m_state;
    LadderSurfaces m_surfaces;
    CLadderBoard m_strip;
    LadderClock m_clock;
    std::array<LadderPlayerPanel, 4> m_panels;
    std::array<CuPanel*, 4> m_faceDownImages{};
    std::array<uint32_t, 4> m_faceDownCounts{};
    CuButton* m_playButton = nullptr;
    CuButton* m_faceDownButton = nullptr;
    CControlBar m_controlBar;
    cardgame::CCardSurface* m_blinking = nullptr;
    uint32_t m_blinkCount = 0;
    uint32_t m_markerUser = 0;
    bool m_markerLit = false;
    bool m_chatBlinkPhase = false;
    cardgame::HistoryBook m_history{4};
    std::u16string m_resultXml;
    std::unique_ptr<CuHistoryRecordsView> m_historyPopup;
    std::unique_ptr<cardgame::CuCurGameRecordDlg> m_resultPopup;
    std::unique_ptr<cardgame::GameSound> m_sounds;
    cardgame::CuTakeOverDlg m_takeOver;
};

}
