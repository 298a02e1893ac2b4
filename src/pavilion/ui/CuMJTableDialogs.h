#pragma once
// Everything the mahjong table shows over its 3D tiles and what the player
// answers with: the turn clock, the control bar, the claim dialog and kong
// chooser, the start, doubling, take-over and reconnect dialogs, the
// wildcard panel, the rivals' panels and phrase bubbles, the dice, the
// announcement effects and the result and history popups. The table view
// draws it and hands it its input; the table's operations (CuMJDialogTable)
// drive it from the command handlers.
//
// UI thread. Nothing here draws unless something changed: the dialogs
// invalidate the view, the movies run in their own windows.

#include "pavilion/table/IuMJTableOverlay.h"
#include "pavilion/ui/CuCtrlBarDlg.h"
#include "pavilion/ui/CuCtrlGameStartDlg.h"
#include "pavilion/ui/CuCtrlHidPengGangDlg.h"
#include "pavilion/ui/CuCtrlLaZuoZhuangDlg.h"
#include "pavilion/ui/CuCtrlPengGangHuDlg.h"
#include "pavilion/ui/CuCtrlResetInfoDlg.h"
#include "pavilion/ui/CuCtrlTakeOverDlg.h"
#include "pavilion/ui/CuMJDiceView.h"
#include "pavilion/ui/CuMJRivalPanel.h"
#include "pavilion/ui/CuSlangDlg.h"
#include "pavilion/ui/CuStopWatch.h"
#include "pavilion/ui/CuWildCardDlg.h"
#include "pavilion/ui/IuMJDialogOwner.h"
#include "pavilion/ui/MjFrameCounter.h"

#include "pavilion/game/IuMJTable.h"
#include "ui/controls/CuDlgResourceManager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CuMJGameContext;
class CuMJTablePicture;
class CuSetRecordListView;
namespace cardgame {
class TableHistoryPopup;
}
class CmGameRecordList;
class CmRetrieveHistoryRecordListOp;
class IuFlashView;

namespace platform::window {
class Window;
}

class CuMJTableDialogs : public IuMJTableOverlay, public IuMJDialogOwner {
public:
    // The view's window timers.
    static constexpr uint32_t kChatBlinkTimer = 12, kDiceTimer = 15, kBubbleTimer = 1000, kFadeTimer = 2000;

    explicit CuMJTableDialogs(CuMJTablePicture& picture);
    ~CuMJTableDialogs() override;

    void setContext(CuMJGameContext* context) { m_context = context; }
    // Before the context and its request sender go: no reply reaches the dialogs after it.
    void detach();
    void setFrame(platform::window::Window* frame) { m_frame = frame; }
    // Shows or hides the chat pane (the side views' business); none: nothing.
    void setChatPaneHook(std::function<void(bool show)> hook, std::function<bool()> isShown);
    // What hides the table's windows when the player leaves before a hand (their owner).
    void setLeaveHook(std::function<void()> hook) { m_leftTable = std::move(hook); }
    // Asked when the player's own doubling choice should be heard.
    void setVoiceHook(std::function<void(uint8_t voice)> hook) { m_voice = std::move(hook); }
    // Told the player's own nickname when it arrives (the side bar's short messages).
    void setNicknameHook(std::function<void(const std::u16string&)> hook) { m_nickname = std::move(hook); }

    // IuMJTableOverlay.
    void onDeviceCreated(CuD3dView& view) override;
    void onDeviceLost() override;
    void onDeviceReset(int32_t width, int32_t height) override;
    void render() override;
    bool msgProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool takesClick(int32_t x, int32_t y) override;
    bool inputBlocked() override { return m_inputBlocked; }
    bool onViewTimer(uint32_t id) override;
    void setOwnRows(int32_t discardsBottom, int32_t handTop, int32_t handBottom) override;
    // Once a loop frame: the clock's dialog timers, the rivals' marks, the chat buttons.
    void onFrame();

    // IuMJDialogOwner.
    CuMJGameContext& context() override;
    CuMJRequest* request() override;
    uint16_t ownWinRule() override;
    void stopTurnClock() override;
    void hideTurnClockDialog() override { m_clock.SetVisible(false); }
    void hideClaimDialogs() override;
    bool ownKong() override;
    void speakOwnChoice(uint8_t voice) override;
    void showChatWindow(bool show) override;
    bool chatShown() override;
    void toggleSlang() override;
    void showHistory() override;
    void stopChatBlink() override;
    void quitTable() override;
    void openRechargePage() override;

    // The table's operations.
    void setTurnClock(uint16_t seconds, uint8_t type);
    void startTurnClock(uint16_t seconds, uint8_t type);
    void hideTurnClock();
    // What the clock's time-out does for the clock type.
    void onTimeout(const uint32_t* clockType);
    void afterFormat(bool ownDealer);
    void reset();
    void resetWhenOneQuit();
    void setIdAndLoopNum(uint16_t wind, uint8_t ownSeat);
    void setSeatWinds(uint16_t wind, uint8_t ownSeat);
    void setTakeOver(bool on, bool forced);
    void setKongCandidates(const uint8_t* concealed, uint8_t n, const uint8_t* added, uint8_t m);
    void showWildcards(uint8_t w1, uint8_t w2);
    void setSeatPanelVisible(uint32_t userId, bool visible);
    void clearSeatLabels(uint32_t userId);
    void barLabels(const std::u16string& name, int64_t wealth, uint32_t honour);
    void rivalLabels(MjRival r, const std::u16string& name, int64_t wealth, uint32_t honour, int32_t model);
    void rivalSlang(MjRival r, const std::u16string& text, uint8_t index);
    void diceThrow(uint8_t index, uint8_t sum);
    void setRecordList(const CmGameRecordList& list);
    void setHistory(const CmRetrieveHistoryRecordListOp& list);
    // The announcement of user's claim or win over his place at the table;
    // false for a user who is not seated.
    bool playEffect(uint32_t userId, const char* kind);
    void playLiuJu();

    CuStopWatch& clock() { return m_clock; }
    CuCtrlBarDlg& controlBar() { return m_bar; }
    CuCtrlPengGangHuDlg& claimDialog() { return m_claim; }
    CuCtrlHidPengGangDlg& kongChooser() { return m_kong; }
    CuCtrlGameStartDlg& startDialog() { return m_start; }
    CuCtrlLaZuoZhuangDlg& doublingDialog() { return m_doubling; }
    CuCtrlTakeOverDlg& takeOverDialog() { return m_takeOver; }
    CuCtrlResetInfoDlg& reconnectNotice() { return m_reconnect; }
    CuWildCardDlg& wildcardPanel() { return m_wildcard; }
    CuMJRivalPanel& rivalPanel(MjRival r) { return m_rivals[static_cast<int>(r) - 1]; }
    CuMJDiceView& dice() { return m_dice; }
    CuSetRecordListView* resultPopup() const { return m_result.get(); }
    // The bulletin bar over the control bar (made at the first layout).
    IuFlashView* bulletinBar() const { return m_bulletin; }
    // The result popup is up and its movie holds the hand's rows.
    bool resultShown() const;
    // Every other seated player's panel has his information and picture.
    bool seatedRivalsShown();
    cardgame::TableHistoryPopup* historyPopup() const { return m_history.get(); }
    uint32_t clockType() const { return m_clockType; }
    uint8_t diceStep() const { return m_diceStep; }
    CuSlangDlg& slangDialog() { return m_slang; }
    // The effect view of a kind ("peng", "hu"...) and seat, null before its first play.
    IuFlashView* effectView(const std::string& key) const;
    // A played effect still shows over the table (it may lie over a panel).
    bool effectShown() const;

private:
    void layOut();
    void placeStart();
    void setViewTimer(uint32_t id, uint32_t ms);
    void killViewTimer(uint32_t id);
    std::u16string nickname(uint32_t userId);
    IuFlashView* effect(const std::string& key);

    CuMJTablePicture& m_picture;
    CuMJGameContext* m_context = nullptr;
    platform::window::Window* m_frame = nullptr;
    CuD3dView* m_view = nullptr;
    CuDlgResourceManager m_resources;
    bool m_initialised = false;
    int32_t m_width = 0, m_height = 0;
    int32_t m_ownRows[3] = {0, 0, 0}; // discards' bottom, hand's top and bottom; 0: not known yet

    CuStopWatch m_clock;
    CuCtrlBarDlg m_bar{*this};
    CuCtrlPengGangHuDlg m_claim{*this};
    CuCtrlHidPengGangDlg m_kong{*this};
    CuCtrlGameStartDlg m_start{*this};
    CuCtrlLaZuoZhuangDlg m_doubling{*this};
    CuCtrlTakeOverDlg m_takeOver{*this};
    CuCtrlResetInfoDlg m_reconnect;
    CuWildCardDlg m_wildcard;
    CuSlangDlg m_slang{*this};
    CuMJRivalPanel m_rivals[3];
    CuMJDiceView m_dice;
    std::unique_ptr<CuSetRecordListView> m_result;
    std::unique_ptr<cardgame::TableHistoryPopup> m_history;
    std::map<std::string, IuFlashView*> m_effects;
    IuFlashView* m_bulletin = nullptr;
    // Frames drawn this second, for the control bar's (hidden) frame-rate label.
    MjFrameCounter m_frames;

    uint32_t m_clockType = 0;
    uint16_t m_pendingTurnTime = 0;
    uint8_t m_pendingClockType = 0;
    uint8_t m_diceStep = 1;
    bool m_chatBlinkRight = false;
    bool m_inputBlocked = false;
    std::function<void(bool)> m_showChat;
    std::function<bool()> m_chatShown;
    bool m_chatAsked = true;
    std::function<void()> m_leftTable;
    std::function<void(uint8_t)> m_voice;
    std::function<void(const std::u16string&)> m_nickname;
};
