#pragma once
// The pig table: the root dialog of the view and the game part of the table
// connection. It mirrors the server's hand in a rules engine (one deck or
// two), draws the hands, the show groups, the trick and the small-card piles,
// runs the turn clock and decides when the player may act; the player's own
// shows and plays are requests that change the table only when the server
// sends them back.
//
// Display positions: 0 own seat (bottom), 1 previous (left), 2 next (right),
// 3 opposite (top). Dialog timers: 2 automatic play, 3 deal step, 4 show
// the dealt hand, 5 clock, 6 collect the trick, 7 chat blink, 8 end of the
// collect, 20 the test autopilot; 3000-3002 belong to the connection.
//
// PigTableDialog.cpp: structure, layout, timers and popups;
// PigTableDispatch.cpp: the server's commands; PigTablePlay.cpp: the
// player's requests, take-over and the trick collection.

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/CCardSurface.h"
#include "cardgame/client/CuTakeOverDlg.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/GameRecords.h"
#include "cardgame/client/GameSound.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "pig/client/CControlBar.h"
#include "pig/client/CPlayerPanel.h"
#include "pig/client/CardPileTable.h"
#include "pig/client/PigClock.h"
#include "pig/client/PigHandRows.h"
#include "pig/rules/CGameAL2.h"

#include <array>
#include <ctime>
#include <memory>

class CuButton;
class CuPanel;
class CuStatic;
class IuFlashView;
class CmGameScore;

namespace pig {

class CgGameStart;
class CgGameShow;
class CgGameDiscard;
class CgCurGameInfo;

class CMainDialog : public cardgame::CBaseDialog {
public:
    enum ControlId : int32_t {
        IdStart = 1, IdShow = 2, IdPass = 3, IdPrompt = 6, IdPlay = 7, IdScoreLabel = 25,
        IdHistory = CControlBar::IdHistory, IdQuit = CControlBar::IdQuit, IdRecharge = CControlBar::IdRecharge,
        IdEntrust = CControlBar::IdEntrust, IdChat = CControlBar::IdChat
    };
    enum Timer : uint32_t {
        TimerDeal = 3, TimerShowHand = 4, TimerClock = 5, TimerCollect = 6, TimerChatBlink = 7,
        TimerCollectEnd = 8, TimerAutoPilot = 20
    };
    enum Effect : uint32_t { EffectPig, EffectSheep, EffectTransformer, EffectAllRed, EffectAllScore, kEffects };

    CMainDialog();
    ~CMainDialog() override;

    // Structure (PigTableDialog.cpp).
    bool OnInit() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnTimer(uint32_t timerId) override;
    void OnClick(int32_t x, int32_t y) override;
    void OnRightClick(int32_t x, int32_t y) override;
    void renderHook() override;
    void resetGame() override;
    void resetTableView() override;
    void notifyChatActivity() override { SetTimer(TimerChatBlink, 400); }
    bool confirmQuit() override;
    void createPopups() override;
    bool timerIsQuiet(uint32_t timerId) const override;
    bool timerOutlivesHand(uint32_t timerId) const override
    {
        return timerId == TimerChatBlink || CBaseDialog::timerOutlivesHand(timerId);
    }
    void toggleChatPane() override;
    void onHistoryClosed();

    // Dispatch (PigTableDispatch.cpp).
    void OnCommand(uint32_t userId, NzMessaging::CzCommand& command) override;
    void OnNextGameCanStart() override;

    // Requests (PigTablePlay.cpp).
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    void entrust() override;
    void onReleaseTakeOver() override { cancelEntrust(); }
    cardgame::CuTakeOverDlg* takeOverOverlay() override { return &m_takeOver; }
    void cancelEntrust();
    void sendEntrust(bool on);
    void OnPlay();
    void promptCard();
    void sendShow();
    void sendPass();

    // For the view and tests.
    CGameAL* engine() const { return m_engine.get(); }
    uint32_t ruleMode() const { return m_ruleMode; }
    PigHandRows& hands() { return m_hands; }
    CardPileTable& piles() { return m_piles; }
    cardgame::CCardSurfaceGroup& showGroup(uint32_t p) { return m_showGroups[p]; }
    cardgame::CCardSurface& trickCard(uint32_t p) { return m_trickCards[p]; }
    PigClock& clock() { return m_clock; }
    CPlayerPanel& panel(uint32_t p) { return m_panels[p]; }
    CuStatic* scoreLabel(uint32_t p) const { return m_scoreLabels[p]; }
    cardgame::CuTakeOverDlg& takeOverDialog() { return m_takeOver; }
    cardgame::HistoryBook& history() { return m_history; }
    const std::u16string& lastResultXml() const { return m_resultXml; }
    cardgame::GameSound& sounds() { return *m_sounds; }
    void setSounds(std::unique_ptr<cardgame::GameSound> sounds)
    {
        m_sounds = std::move(sounds);
        m_clock.setSounds(m_sounds.get());
    }
    CuButton* button(int32_t id) const;
    uint32_t collectStep() const { return m_collectStep; }
    // The display position of a table seat: 0..3, or 4 for none.
    uint32_t positionOfSeat(int32_t seat) const;
    uint32_t positionOfUser(uint32_t userId) const { return positionOfSeat(seatOfUser(userId)); }
    // The view's effect windows, in Effect order.
    // Where each layer stands for a dialog of this size (c and m as the layout tables).
    static void cardPlace(uint32_t position, int32_t w, int32_t h, int32_t& x, int32_t& y);
    static void collectTarget(uint32_t position, int32_t w, int32_t h, int32_t& x, int32_t& y);

private:
    // Dispatch.
    void onJoinReply(const CmJoinGameCmdOp& reply);
    void onNotice(const CmThrownMsg& notice);
    void onUserInfo(const CmUserInfoOp& reply);
    void onReady(uint32_t userId);
    void onGameStart(const CgGameStart& start);
    void startShowPhase();
    void onGameShow(const CgGameShow& show);
    void onFirstDiscardPlayer(uint32_t userId);
    void onGameDiscard(const CgGameDiscard& discard);
    void onGameScore(const CmGameScore& score);
    void onGameEnd();
    void onEntrust(uint32_t userId, uint8_t on);
    // Leaving (CBaseDialog::onUserLeave).
    cardgame::CElCockSurface* turnClock() override { return &m_clock; }
    void seatLeaving() override;
    void clearOwnSeat() override;
    void clearRivalSeat(uint32_t userId) override;
    void onCurGameInfo(const CgCurGameInfo& info);
    void makeEngine(uint32_t mode);
    void clearShowGroup(uint32_t position);
    // Table.
    void startClock(uint32_t position, uint32_t start, bool sound);
    void dealStep();
    void showDealtHand();
    void onClockExpired();
    void beginOwnTurn(bool leads);
    bool ownTurnOpen() override;
    void resumeOwnTurn() override;
    void showPlayButtons(bool show);
    void showShowButtons(bool show);
    void placeTrickCard(uint32_t position, const CCard& card);
    void showHandSummary();
    void endCollect();
    void setScoreLabel(int64_t score, uint32_t position);
    void playCollectEffects(const CardList& won, uint32_t position);
    void playEffect(Effect effect, const char16_t* movie, int32_t x, int32_t y);
    void showOverlay(const std::u16string& text);
    // Under the test autopilot: a picture of the table, then the take-over.
    void offerDecision();
    void pictureTrick();
    CardList ownHand() const;
    int32_t seatOfPosition(uint32_t position) const;

    std::unique_ptr<CGameAL> m_engine;
    uint32_t m_ruleMode = 0;
    std::array<CPlayerPanel, 4> m_panels;
    CardPileTable m_piles;
    PigHandRows m_hands;
    PigClock m_clock;
    std::unique_ptr<cardgame::GameSound> m_sounds;
    cardgame::CuTakeOverDlg m_takeOver;
    std::array<cardgame::CCardSurfaceGroup, 4> m_showGroups;
    // Four face sprites per show group, made once (their control ids last the table's life).
    std::array<std::vector<cardgame::CCardSurface>, 4> m_showFaces;
    std::array<cardgame::CCardSurface, 4> m_trickCards;
    std::array<CuStatic*, 4> m_scoreLabels{};
    CuButton* m_showButton = nullptr;
    CuButton* m_passButton = nullptr;
    CuButton* m_playButton = nullptr;
    CuButton* m_promptButton = nullptr;
    CControlBar m_controlBar;
    cardgame::HistoryBook m_history{4};
    std::u16string m_resultXml;
    std::unique_ptr<cardgame::TableHistoryPopup> m_historyPopup;
    std::unique_ptr<cardgame::CuCurGameRecordDlg> m_resultPopup;
    uint8_t m_trickWinnerSeat = 0;
    CardList m_lastTrick;
    uint32_t m_collectStep = 4;
    uint32_t m_collectTarget = 0;
    uint32_t m_collectTick = 0;
    std::time_t m_trickEndTime = 0;
    bool m_blinkPhase = false;
};

}
