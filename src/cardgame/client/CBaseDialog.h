#pragma once
// The table connection of every card client's table dialog: the game-server
// channel, the lobby pipe, the poll that drains both (dialog timer 3000), the
// base command dispatch, the seats and the players' records, joining,
// leaving, quitting and reconnecting. A game's table dialog derives from it,
// handles its own commands first and passes every command on to OnCommand.
//
// Everything runs on the UI thread from dialog timers.

#include "cardgame/client/CUiDialog.h"
#include "cardgame/client/ChannelWatch.h"
#include "cardgame/client/CardGameParams.h"
#include "cardgame/client/TableEffects.h"

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "foundation/users/CgUserMgr.h"
#include "toolkit/TableShots.h"
#include "toolkit/chat/IuChatOwner.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CuButton;
class CuRecordPopup;
class CuChatView;
class CmJoinGameCmd;
class CmJoinGameCmdOp;
class CmUserInfoOp;
class CmThrownMsg;
class CmUserLeaveThisTable;

namespace cardgame {

class CElCockSurface;
class CuTakeOverDlg;

class CBaseDialog : public CUiDialog {
public:
    static constexpr uint32_t kMaxSeats = 10;
    static constexpr uint32_t kPollTimer = 3000;
    static constexpr uint32_t kRejoinTimer = 3001;
    static constexpr uint32_t kRefreshTimer = 3002;
    // Looks at X until the frame shown for a seat is up, to bring it in front.
    static constexpr uint32_t kInFrontTimer = 3003;
    static constexpr uint32_t kInFrontLookMs = 50;
    // How long a frame shown for a seat may take to come up before it is no longer brought in front.
    static constexpr uint32_t kInFrontWaitMs = 10000;
    static constexpr int kSendTimeoutMs = 100;
    // Lobby notice codes.
    static constexpr uint32_t kCodeLeftDuringHand = 2008;
    static constexpr uint32_t kCodeQuitDeclined = 2104;
    static constexpr uint32_t kCodeSeatRefused = 3001;
    static constexpr uint32_t kCodeHandBegun = 3028;

    explicit CBaseDialog(const CardGameParams& params);
    // The auto-pilot of every table dialog made afterwards in this process: the
    // table presses ready by itself and hands the player's turns to the
    // take-over. Off in the shipped programs; the whole-system tests' variants turn it on.
    static void requestAutoPilot(bool on);
    static bool autoPilotRequested();
    // The chat server's port the tables' chat panes connect to (20000; the
    // whole-system tests' variants move it to their own server's).
    static void setChatServerPort(uint32_t port);
    static uint32_t chatServerPort();
    ~CBaseDialog() override;

    void OnTimer(uint32_t timerId) override;
    void closeModal() override {}

    virtual void OnDisconnect();
    virtual void OnCommand(uint32_t userId, NzMessaging::CzCommand& command);
    virtual void OnNextGameCanStart();
    virtual uint32_t countSeatedUsers() const;
    virtual void resetGame() {}
    virtual void resetTableView() {}
    // What the next-hand notice clears: the table view, unless the game's
    // view keeps its seats between hands and clears only the last deal.
    virtual void resetForNextHand() { resetTableView(); }
    virtual void entrust() {}
    virtual void onReleaseTakeOver() {}
    // The take-over was released: a turn of the player's that is open is his
    // again (the game's resumeOwnTurn), and nothing plays it for him.
    void takeOverReleased();
    // The game's take-over overlay; none by default.
    virtual CuTakeOverDlg* takeOverOverlay() { return nullptr; }
    virtual void notifyChatActivity() {}
    virtual bool confirmQuit() { return true; }
    // The quit question on the frame (its dialog and bitmap resources); true
    // only when the player confirms. Under the message-box test policy it takes its default.
    bool askQuitQuestion(uint32_t dialogId, uint32_t bitmapId, uint32_t pressedBitmapId);
    // The message for the own player taken off the table (0: none).
    void showLeaveReason(uint8_t reason);
    virtual uint32_t getBitmapId() const { return m_params.bitmapId; }
    virtual void quitTable();
    // Leaves a running hand as a confirmed quit does, without asking: the
    // lobby is told, and the server plays the seat on. The frame closes next.
    void leaveRunningHand();
    // The program ends (its window closes, or the session ends): a running
    // hand is left as above; a table the lobby seated the player at is left
    // too. The lobby hears of it once.
    void leaveForGood();
    // The frame has gone: what a handler asked about is moot, and nothing is
    // dispatched any more.
    bool frameGone() const;
    virtual void createPopups() {}
    // A window of the table beside its frame (the result, the history): it
    // belongs to the table, and however the table leaves the screen (a quit,
    // the lobby's order, the server's notice, the window's close, the end of
    // the program, a move to another table) it goes with it. close takes it
    // away as its own OK does (null: it is hidden).
    void addTablePopup(platform::window::Window* popup, std::function<void()> close = {});
    void closeTablePopups();
    // Timers whose firing changes nothing on the table (the poll, idle timers).
    virtual bool timerIsQuiet(uint32_t timerId) const { return timerId == kPollTimer || timerId == kInFrontTimer; }
    // Timers that do nothing when they fire: a waiting table is not woken for them.
    virtual bool timerHasNoWork(uint32_t) const { return false; }
    // Timers that belong to the table rather than to a hand (the poll, idle
    // and blinking buttons): a clear of the table keeps them running.
    virtual bool timerOutlivesHand(uint32_t timerId) const { return timerId == kPollTimer || timerId == kInFrontTimer; }

    // Whatever a hand started stops here: every dialog timer but those that
    // outlive a hand, every turn clock on the table, every effect movie, the
    // take-over overlay. Each clear of the table ends with it, whatever the
    // game's own clearing did.
    void stopHandActivity();
    // The turn clocks on this table (a clock made on the dialog enters itself).
    void addClock(CElCockSurface* clock);
    void removeClock(CElCockSurface* clock);

    // Sending: one command in a message from ownUserId. False when it could
    // not be sent; a failed send to the game server counts as a broken
    // connection (the next poll asks whether to reconnect).
    bool sendToGameSrv(NzMessaging::CzCommand& command);
    bool sendToLobby(NzMessaging::CzCommand& command);
    void sendThrownToLobby(uint32_t code);

    int messageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags);
    // Whole-system tests' pictures (the view's TableShots) of the windows
    // named, drawn anew for it; the hand's end pictures the frame and the
    // result popup once its records are drawn.
    void takePicture(const std::string& name, std::vector<platform::window::Window*> windows,
                     std::vector<std::vector<toolkit::ShotPixels>> expected = {});
    void pictureHandEnd(CuRecordPopup* resultPopup);
    // Under the auto-pilot, at a decision of the player's: the table is
    // pictured, then after ms the dialog timer timerId hands the turn over.
    void offerAutoPilot(uint32_t timerId, uint32_t ms);
    // That timer: nothing while a picture is due (the picture first), then
    // once autoPilotMove().
    void onAutoPilotTimer(uint32_t timerId);
    // What the auto-pilot does with the turn: the take-over, once.
    virtual void autoPilotMove()
    {
        if (!entrusted)
            entrust();
    }
    void setFrameTitle(const std::u16string& text);
    // The community's recharge page, in the player's browser.
    virtual void openRechargePage();
    // Brings the frame to the player's attention (its task-bar entry blinks).
    virtual void flashFrame();

    int32_t seatOfUser(uint32_t userId) const;
    IgUserInfo* findUserInfo(uint32_t userId) const;
    void setLobbyPipe(int readHandle, int writeHandle);
    void pollChannels();
    void resetTable();
    void sendReady();
    void notifyQuitDeclined();
    void OnUserInfoOp(const CmUserInfoOp& reply);
    void OnJoinGameCmdOp(const CmJoinGameCmdOp& reply);
    void OnThrownMsg(const CmThrownMsg& notice);
    void OnUserLeaveThisTable(const CmUserLeaveThisTable& notice);
    // A player left the table: the own player's leaving clears the table
    // (after saying why) and closes the chat pane, a known rival's clears
    // their place; then the seat is freed. The game's differences are the
    // hooks below.
    void onUserLeave(const CmUserLeaveThisTable& notice);
    // Shows or hides the chat pane beside the table (the chat button).
    virtual void toggleChatPane() {}
    void closeChatPane()
    {
        if (!m_chatHidden)
            toggleChatPane();
    }
    static void applyUserInfo(IgUserInfo& record, const CmUserInfoOp& reply);

    // Whether something the view draws may have changed since the last call
    // (a command, input or a timer's action): the view draws only then.
    bool takeChanged()
    {
        bool changed = m_changed;
        m_changed = false;
        return changed;
    }
    void markChanged() { m_changed = true; }
    bool changePending() const { return m_changed; }
    // Milliseconds until a dialog timer has work: the poll counts only while
    // a channel may hold something (the watch signalled, commands wait in the
    // queue, or nothing watches the channels); CuFrameMoveHandler::kIdle for none.
    uint32_t msUntilWork() const;
    bool channelsWatched() const { return m_watch.running(); }
    bool MsgProc(platform::window::Window* window, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void setChatPane(CuChatView* pane) { m_chatPane = pane; }
    CuChatView* chatPane() const { return m_chatPane; }
    const CardGameParams& params() const { return m_params; }
    // The effect movie windows over the table (made by the view).
    TableEffects& effects() { return m_effects; }
    const TableEffects& effects() const { return m_effects; }
    size_t userCount() const { return m_users.size(); }
    bool serverConnected() const { return m_serverChannel.isValid(); }
    int serverSocket() const { return m_serverChannel.fd(); }
    size_t queuedMessages() const { return m_messageQueue.size(); }

    // Table state; the game dialog reads and sets these.
    uint32_t ownUserId = 0;
    uint32_t chatRoomId = 0;
    int32_t ownSeat = -1, nextSeat = -1, previousSeat = -1, oppositeSeat = -1;
    uint32_t gameRunning = 0;
    uint32_t chairId = 0;
    uint32_t seatCount = 0;
    uint32_t seatUserIds[kMaxSeats] = {};
    int64_t scoreChanges[kMaxSeats] = {};
    uint32_t scoreExtras[kMaxSeats] = {};
    uint8_t entrusted = 0;
    uint8_t dispatchEnabled = 1;
    uint8_t readySent = 0;
    uint32_t serverAddress = 0;
    uint16_t serverPort = 0;
    CuButton* readyButton = nullptr;
    bool autoPilot = false;

protected:
    // Whether the player is to act in the running hand (a turn the take-over
    // would play), and what gives him that turn: its buttons and its clock.
    virtual bool ownTurnOpen() { return false; }
    virtual void resumeOwnTurn() {}
    // The turn clock, stopped when a player leaves; none by default.
    virtual CElCockSurface* turnClock() { return nullptr; }
    // First, whoever leaves.
    virtual void seatLeaving() {}
    // The game's own clearing when the own player left (after resetGame(),
    // before resetTable()).
    virtual void clearOwnSeat() {}
    // The place of a rival who left (a user the table knew).
    virtual void clearRivalSeat(uint32_t userId) { (void)userId; }

    void computeSeats();
    void showFrameForSeats();
    // The frame shown for a seat comes in front of the other programs with
    // the keyboard, as the player's own choice of it from a taskbar brings it:
    // asked once X reports it up (kInFrontTimer looks until then).
    void bringFrameInFront();
    void bringFrameInFrontOnceUp();
    void stopBringingInFront();
    void hideFrame();
    void showReadyButton();
    void onJoin(uint32_t userId, const CmJoinGameCmd& join);
    void sendJoin(uint32_t seat);
    void dispatchMessage(NzMessaging::CzMessage& message, bool fromServer);
    void leaveOldTable();
    // Whether the game server's command answers a join sent before the last
    // one (it is then dropped); notes that the server took a join.
    bool answersReplacedJoin(const NzMessaging::CzCommand& command);
    // CmQuitGame to the lobby, once for each seating it gave.
    void tellLobbyLeft();
    bool pollNeeded() const;
    int watchedPipe() const { return m_pipeRead != 0 && m_pipeWrite != 0 && !m_lobbyGone ? m_pipeRead : -1; }
    int watchedSocket() const { return m_serverChannel.isValid() ? m_serverChannel.fd() : -1; }

    CardGameParams m_params;
    int m_pipeRead = 0, m_pipeWrite = 0;
    NzMessaging::CzPipeChannel m_lobbyChannel;
    NzMessaging::CzMsgChannel m_serverChannel;
    bool m_serverBroken = false;
    // The request id of the last join sent to the game server, and whether
    // the server answered a join of this connection (it hears nothing else
    // from the connection before).
    uint32_t m_joinRequest = 0;
    bool m_serverJoined = false;
    // The lobby was told the player left the running hand.
    bool m_handLeft = false;
    // The lobby seated the player (its join) and was not told since that he left.
    bool m_lobbySeated = false;
    // The chair the player sits on (0: none): the lobby's join gives it, a
    // leave of his own or the server's notice of it takes it.
    uint32_t m_seatedChair = 0;
    bool m_lobbyGone = false;
    // A seat of the player's was given and the frame not yet shown for it.
    bool m_seatWantsFront = false;
    // When the frame shown for a seat began to wait to come up (0: it does not
    // wait), and the keyboard's mark then (once the keyboard came to it, it is in front).
    uint32_t m_inFrontSince = 0;
    unsigned long long m_inFrontMark = 0;
    ChannelWatch m_watch;
    std::deque<std::unique_ptr<NzMessaging::CzMessage>> m_messageQueue;
    std::map<uint32_t, std::unique_ptr<CgUser>> m_users;
    CuChatView* m_chatPane = nullptr;
    // What the chat pane tells of a line behind its hidden window reaches the game's table.
    struct ChatOwner : IuChatOwner {
        explicit ChatOwner(CBaseDialog& table) : table(table) {}
        void notifyChatActivity() override { table.notifyChatActivity(); }
        CBaseDialog& table;
    } m_chatOwner{*this};
    bool m_changed = true;
    // The seat ticket of the last join; every rejoin presents it again.
    NzFoundation::CzString m_ticket;
    TableEffects m_effects;
    std::vector<CElCockSurface*> m_clocks;
    struct TablePopup {
        platform::window::Window* window;
        std::function<void()> close;
    };
    std::vector<TablePopup> m_popups;
    bool m_chatHidden = true;
};

}
