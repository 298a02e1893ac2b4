#pragma once
// The lobby's only top-level window. It owns the views through the view
// stack (login, city map, room) and listens to it (a pending switch is tried
// again every 50 ms), wakes the lobby core's UI queue through its message
// queue, takes the player out of a room back to the city map (the server
// and the own record learn it), and runs the close: the exit lottery, a
// running game client asked to quit and waited for (its player may refuse,
// which keeps the lobby open), then the server learns the player left and
// the quit message is posted. A lost lobby server is told and closes the
// lobby the same way.
//
// UI thread only.

#include "atrium/app/CuControlView.h"
#include "atrium/app/CuViewStackMgr.h"
#include "atrium/core/IuHallViews.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

class CuLobbyCore;
class CuLoginDlg;
class CuCityView;
class CuMJRoomView;
class CuMJMatchRoomView;
class CuExitLotteryDlg;
class CuSysMsgView;
class CuHallPanelView;

class CMainFrame : public CuControlView, public IuMainFrm, public IuStackViewMgrListener {
public:
    static constexpr uint32_t kPendingSwitchTimer = 11;
    static constexpr uint32_t kPendingSwitchMs = 50;
    // While a game client quits at the close, whether it is gone is asked this often.
    static constexpr uint32_t kCloseRetryTimer = 10;
    static constexpr uint32_t kCloseRetryMs = 500;
    // The room view's state after the player quits the table: back to the city map.
    static constexpr uint32_t kRoomStateLeft = 3;

    static constexpr int32_t kWidth = 1020;
    static constexpr int32_t kHeight = 710;
    // After the login the player may resize the frame, down to this client
    // size (1028 x 744 with the system's frame and caption around it).
    static constexpr int32_t kMinWidth = kWidth;
    static constexpr int32_t kMinHeight = kHeight;
    // Commands of the frame: the about box, and closing the lobby.
    static constexpr uintptr_t kCommandAbout = 0xE140;
    static constexpr uintptr_t kCommandExit = 0xE141;
    // What the player is told when the lobby server's connection is lost; the lobby then closes.
    static constexpr const char16_t* kServerLostText =
        u"与服务器的链接已断开;可能的原因: \n\n    1.有相同账号另行登陆\n\n    2.网络故障\n\n程序即将关闭，请重新开启程序";
    // Short messages are counted this often while the lobby is in front, else less often.
    static constexpr uint32_t kActiveShortMsgMs = 10000, kIdleShortMsgMs = 30000;
    static constexpr int32_t kLoginWidth = 606;
    static constexpr int32_t kLoginHeight = 407;

    // programFolder: where the game client programs are looked for.
    CMainFrame(CuLobbyCore& core, std::string programFolder);
    ~CMainFrame() override;

    // The window (headless with style StyleHeadless), its views, and the login view shown.
    bool create(uint32_t style = 0);

    // IuMainFrm.
    uint32_t currentViewId() const override { return m_viewId; }
    void showSystemMessage(const NzFoundation::CzString& text) override;
    void setCloseCancelled() override { m_closeRefused = true; }
    void showMessage(const NzFoundation::CzString& text, const NzFoundation::CzString& title, bool owned) override;

    // Switches views: 1 login, 3 city map (the frame takes its full size), 5 room, 6 match room.
    // From the room to the city map the player leaves the room (leaveRoom).
    void showView(uint32_t viewId);
    // After the login reply: the room of a chair the player still sits on, else the city map.
    void enterAfterLogin();
    // Enters the room view for roomId (after the server moved the player there);
    // a match room shows the match room view.
    void enterRoom(uint32_t roomId);
    // The room's state after a quit (kRoomStateLeft: the player leaves the room).
    void onRoomState(uint32_t state);
    // Out of the room to the city map: the server learns the player is in no
    // place, the own record is in none. False when no room is shown.
    bool leaveRoom();
    // The quick join of the room shown (false when none is shown or it rests).
    bool quickJoin();
    const CuViewStackMgr& viewStack() const { return m_stack; }

    CuLobbyCore& core() { return m_core; }
    const std::string& programFolder() const { return m_programFolder; }
    CuLoginDlg& loginView() { return *m_login; }
    CuCityView& cityView() { return *m_city; }
    CuMJRoomView& roomView() { return *m_room; }
    CuMJMatchRoomView& matchRoomView() { return *m_matchRoom; }
    CuSysMsgView& sysMsgView() { return *m_sysMsg; }
    // The side bar at the right edge, beside the views.
    CuHallPanelView& hallPanel() { return *m_panel; }
    // The short-message window addressed to the recipient (empty: none); an open one stays as it is.
    void openShortMessage(const std::u16string& recipient);
    uint32_t shortMessageInterval();
    // A count of unread short messages came (the room's control bar shows it).
    void onShortMessageCount(int32_t count);
    // The exit lottery while it is open, else null.
    CuExitLotteryDlg* exitLottery() const;
    // The style the frame was made with (headless in tests); its other top-level windows take it too.
    uint32_t createStyle() const { return m_createStyle; }
    const std::u16string& title() const { return m_title; }
    // Whether the window system took the login outline (false on headless windows).
    bool isShaped() const { return m_shaped; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void onTimer(uint32_t timerId) override;

private:
    // IuStackViewMgrListener.
    bool onSwitched(CuViewStackMgr&, int32_t, uint32_t) override;
    void onHidePending(CuViewStackMgr&, int32_t, uint32_t) override;
    void onShowPending(CuViewStackMgr&, int32_t, uint32_t) override;

    void onClose();
    // The lobby server's connection was lost: the player is told, and the lobby closes.
    void onServerClosed();
    // Games whose client program is not here are listed as not installed.
    void markUninstalledGames();
    void showAbout();
    // The size the player made stays; never below the minimum once logged in.
    void keepMinimumSize();
    // After the exit lottery (or without one): the close goes on, once a
    // running game client has quit.
    void finishClose();
    // The server learns the player left, the friends are saved, the window goes.
    void closeNow();
    // The player's friends: read after the login, written (and uploaded when changed) at the close.
    void loadFriends();
    void saveFriends();
    // The server, the own record and the room learn the player left the room.
    void leftRoom();
    void onDestroyFrame();
    void layoutViews();

    CuLobbyCore& m_core;
    std::string m_programFolder;
    CuViewStackMgr m_stack;
    std::unique_ptr<CuLoginDlg> m_login;
    std::unique_ptr<CuCityView> m_city;
    std::unique_ptr<CuMJRoomView> m_room;
    std::unique_ptr<CuMJMatchRoomView> m_matchRoom;
    std::unique_ptr<CuSysMsgView> m_sysMsg;
    std::unique_ptr<CuHallPanelView> m_panel;
    std::unique_ptr<CuExitLotteryDlg> m_lottery;
    uint32_t m_createStyle = 0;
    uint32_t m_viewId = 0;
    std::u16string m_title;
    // The login window keeps its outline, without a system frame; the other views have both back.
    void shapeForView(uint32_t viewId);
    bool m_shaped = false;
    bool m_closeRefused = false;
    bool m_closing = false;
};
