#pragma once
// The Crest table: the root dialog of the view and the table connection's
// game part. It keeps the deal's state in step with the server, drives the
// card groups, seat panels, call, cast-off, kick and play buttons, the turn
// clock, the effects, the result and history popups and the take-over.
//
// Display positions: 0 the own seat (bottom), 1 the previous seat (left),
// 2 the next seat (right). Dialog timers: 2 automatic play, 3 deal step,
// 4 clock step, 5 show the sorted hand, 6 turn a finished player's cards
// down, 8 chat button blink, 20 autopilot; 3000-3002 belong to the connection.
//
// Other seats' cards arrive hidden: a hidden hand holds placeholders that
// the cards a seat plays or casts off replace, and a shown call carries the
// caller's hand. Who holds the red ace when everybody passes only the server
// knows: its subsidy or lead notice names the declarer.
//
// Files: CrestTableDialog.cpp (controls, layout, timers, buttons, automatic
// play), CrestTableDeal.cpp (dispatch, deal, calls, cast-off, kicks),
// CrestTablePlay.cpp (trick play, end of a deal, snapshot, table events).

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/CElCockSurface.h"
#include "cardgame/client/CuTakeOverDlg.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/GameRecords.h"
#include "cardgame/client/GameSound.h"
#include "crest/client/CPlayerPanel.h"
#include "crest/client/CrestTableSurfaces.h"
#include "crest/rules/CrestGameState.h"

#include <array>
#include <memory>

class CuButton;
class CuPanel;
class IuFlashView;
class CmGameScore;

namespace cardgame {
class TableHistoryPopup;
}

namespace crest {

class CgCrestStart;
class CgCrestCall;
class CgCurGameInfo;

class CMainDialog : public cardgame::CBaseDialog {
public:
    enum Position : uint32_t { Own = 0, Previous = 1, Next = 2, NoPosition = 3 };
    enum ControlId : int32_t {
        IdReady = 1, IdHint = 2, IdPlay = 3, IdPass = 4, IdTakeOver = 5, IdXuan = 7, IdTan = 8, IdBao = 9,
        IdCallPass = 10, IdCastOff = 13, IdNoCastOff = 14, IdKick = 15, IdNoKick = 16, IdCounterKick = 17,
        IdNoCounterKick = 18, IdHistory = 19, IdQuit = 20, IdRecharge = 21, IdChat = 22
    };
    enum Timer : uint32_t {
        TimerAutoPlay = 2, TimerDeal = 3, TimerClock = 4, TimerShowHand = 5, TimerTurnDown = 6, TimerChatBlink = 8,
        TimerAutoPilot = 20
    };

    CMainDialog();
    ~CMainDialog() override;

    // Structure, buttons and automatic play (CrestTableDialog.cpp).
    bool OnInit() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnTimer(uint32_t timerId) override;
    void OnClick(int32_t x, int32_t y) override;
    void OnRightClick(int32_t x, int32_t y) override;
    void OnDrag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    void resetGame() override;
    void resetTableView() override;
    void notifyChatActivity() override { SetTimer(TimerChatBlink, 400); }
    bool timerOutlivesHand(uint32_t timerId) const override
    {
        return timerId == TimerChatBlink || CBaseDialog::timerOutlivesHand(timerId);
    }
    bool confirmQuit() override;
    void createPopups() override;
    void entrust() override;
    void onReleaseTakeOver() override { cancelEntrust(); }
    cardgame::CuTakeOverDlg* takeOverOverlay() override { return &m_takeOver; }

    void showCallButtons();
    void hideCallButtons();
    void showCastOffButtons();
    void showKickButtons();
    void showCounterKickButtons();
    void hideDecisionBars();
    void showPlayButtons();
    void hidePlayButtons();
    void promptPlay();
    void OnPlay();
    void castOffCards();
    void sendCall(uint32_t call);
    void sendGiveUpCall();
    void sendGiveUpCastOff();
    void sendChuai(bool kick);
    void sendChuaiBack(bool kick);
    void sendGiveUpDiscard();
    void autoAction();
    void cancelEntrust();
    void toggleChatPane() override;

    // Dispatch, deal, calls, cast-off and kicks (CrestTableDeal.cpp).
    void OnCommand(uint32_t userId, NzMessaging::CzCommand& command) override;

    // Trick play, end, snapshot and table events (CrestTablePlay.cpp).
    void OnNextGameCanStart() override;
    void startTurn(uint32_t position);

    // For the view and tests.
    CrestGameState& state() { return m_state; }
    CrestTableSurfaces& hands() { return m_hands; }
    cardgame::CElCockSurface& clock() { return m_clock; }
    cardgame::CuTakeOverDlg& takeOverDialog() { return m_takeOver; }
    CPlayerPanel& panel(uint32_t position) { return m_panels[position]; }
    CuButton* button(int32_t id) const;
    cardgame::TableHistoryPopup* historyPopup() const { return m_historyPopup.get(); }
    CuPanel* passMark(uint32_t position) const { return position < 3 ? m_passMarks[position] : nullptr; }
    const std::u16string& lastResultXml() const { return m_resultXml; }
    cardgame::HistoryBook& history() { return m_history; }
    uint32_t positionOfSeat(int32_t seat) const;
    uint32_t positionOfUser(uint32_t userId) const { return positionOfSeat(seatOfUser(userId)); }
    void setSounds(std::unique_ptr<cardgame::GameSound> sounds)
    {
        m_sounds = std::move(sounds);
        m_clock.setSounds(m_sounds.get());
    }
    // Effect windows (effects()): the subsidy view, then positions 0, 1, 2.

    uint8_t autoEntrustOnExpiry = 1;
    uint8_t gameOverLayout = 0;
    uint32_t turnDownSeat = 3;

private:
    // Deal and decisions.
    void onDeal(const CgCrestStart& deal);
    void dealStep();
    void showDealtHand();
    void onFirstCall(uint32_t userId);
    void onCall(const CgCrestCall& call);
    void onGiveUpCall(uint32_t userId);
    void onCastOff(uint32_t userId, const CardList& cards);
    void onGiveUpCastOff(uint32_t userId);
    void onChuai(uint32_t userId);
    void onGiveUpChuai(uint32_t userId);
    void onChuaiBack(uint32_t userId);
    void onGiveUpChuaiBack(uint32_t userId);
    void onSubsidy(uint32_t userId);
    void onEntrustNotice(uint32_t userId, uint8_t on);
    void redAceChange();
    void afterDecision(uint32_t position);
    // Trick play, end and events.
    void onFirstDiscard(uint32_t userId);
    void onDiscard(uint32_t userId, const CardList& cards);
    void onGiveUpDiscard(uint32_t userId);
    void passTurnOn();
    void onGameEnd();
    void onGameScore(const CmGameScore& score);
    void onCurGameInfo(const CgCurGameInfo& info);
    void restoreCallingView();
    void onThrownMsg(const CmThrownMsg& notice);
    // Leaving (CBaseDialog::onUserLeave).
    cardgame::CElCockSurface* turnClock() override { return &m_clock; }
    void seatLeaving() override;
    void clearOwnSeat() override;
    void clearRivalSeat(uint32_t userId) override;
    void onUserInfo(const CmUserInfoOp& reply);
    void onJoinReply(const CmJoinGameCmdOp& reply);
    void onGameReady(uint32_t userId);
    // Helpers.
    void startClock(uint32_t position, uint32_t seconds, bool sound);
    void placeClock(uint32_t position);
    void playEffect(uint32_t view, const std::u16string& movie, uint32_t position, uint32_t ms, bool scorePoint = false);
    void showOverlay(const std::u16string& text);
    void setPassMark(uint32_t position, bool on);
    void openSideHand(uint32_t position);
    // The player is offered a decision: under the autopilot the table is
    // pictured once, then the take-over plays on.
    void offerDecision();
    void sendEntrust(bool on);
    int32_t seatOfPosition(uint32_t position) const;
    SeatHand* ownSeatHand();
    CardList& ownHand();
    bool isOwnTurn() const { return m_state.current == ownUserId && ownUserId != 0; }
    bool ownTurnOpen() override;
    void resumeOwnTurn() override;

    CrestGameState m_state;
    CrestTableSurfaces m_hands;
    cardgame::CElCockSurface m_clock;
    std::unique_ptr<cardgame::GameSound> m_sounds;
    cardgame::CuTakeOverDlg m_takeOver;
    std::array<CPlayerPanel, 3> m_panels;
    std::array<CuPanel*, 3> m_passMarks{}; // by position
    CuPanel *m_divider = nullptr, *m_callBar = nullptr, *m_kickBar = nullptr, *m_counterBar = nullptr,
            *m_playBar = nullptr, *m_controlBar = nullptr, *m_rightBack = nullptr;
    cardgame::HistoryBook m_history{3};
    std::u16string m_resultXml;
    std::unique_ptr<cardgame::TableHistoryPopup> m_historyPopup;
    std::unique_ptr<cardgame::CuCurGameRecordDlg> m_resultPopup;
    bool m_blinkPhase = false;
    // The declarer's pass of the cast-off goes out once per deal, whether the
    // call's echo or the take-over sends it.
    bool m_castOffPassSent = false;
    uint32_t m_playsSeen = 0;
};

}
