#pragma once
// The 3D room: the floor, the walls and the room's tables with their chairs
// and seated players, seen through a camera that flies in when the room is
// entered and then moves with the arrow keys, the wheel, a drag, the move
// buttons and clicks on the mini map. A press on a chair asks the server for
// that seat; the answer starts the table's game client over the pipe pair.
// Timers ask the server who sits at the tables on screen (1.5 s), at the
// others (3 s), and for the records of newly seen players (0.4 s, while any
// wait); slower while the lobby is in the background.
//
// Draws only when something changed: a camera move, the fly-in, a seat that
// changed, a resize. The room's clock (fly-in, mouse polling, drawing) runs at
// the frame rate only while something moves or a button is held; an idle
// room wakes for input messages and server answers, and otherwise only for
// its occupancy timers. UI thread only (the lobby core runs replies there).
//
// Sources: CuMJRoomView.cpp (the room, its device, drawing, the room's clock
// and messages), CuMJRoomViewCamera.cpp (the camera and the mini map's
// outline), CuMJRoomViewInput.cpp (the mouse and picking),
// CuMJRoomViewOccupancy.cpp (who sits where, the own seat, the game client),
// CuMJRoomViewPanes.cpp (the panes and the control bar's commands).

#include "atrium/app/CuHallCtrlBarDlg.h"
#include "atrium/app/CuLobbyChatView.h"
#include "atrium/app/CuMJRoomMiniMapView.h"
#include "atrium/app/CuUserListView.h"
#include "atrium/app/CuViewStackMgr.h"
#include "atrium/core/IuHallViews.h"
#include "atrium/room/CuProgModelCache.h"
#include "atrium/room/CuRoomBatches.h"
#include "atrium/room/CuRoomLayout.h"
#include "atrium/room/CuTableSet.h"
#include "foundation/messaging/CzRequestTable.h"
#include "platform/controls/PushButton.h"
#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/CuToolWindow.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CuDxInput;
class IuFlashView;
class CuShortMsgDlg;

class CuMJRoomView : public CuD3dView, public IuStackView, public IuRoomView, public IuMessageFilter,
                     private NzMessaging::IzCmdCallBack, private IuCtrlBarListener {
public:
    enum Timer : uint32_t { VisibleChairs = 1, HiddenChairs = 2, UserInfo = 3, Occupancy = 4, ChatBlink = 12, QuickJoinRearm = 20,
                            FrameTimer = 100 };
    enum Button : uint32_t { MoveUp = 1, MoveDown = 2, MoveLeft = 3, MoveRight = 4 };
    // The floating panes: tool windows of the main window with the window
    // manager's caption, first placed along the room's top edge, the player
    // list 298 pixels from its right edge, the chat 2 from its left; then the
    // player moves them and sizes the list (the chat keeps its size).
    static constexpr int32_t kListWidth = 300, kListHeight = 490, kListFromRight = 298, kChatLeft = 2;
    // The move buttons: up and down kMoveLong wide, left and right kMoveLong high.
    static constexpr int32_t kMoveLong = 55, kMoveShort = 25;
    static constexpr uint32_t kFrameMs = 50; // the lobby's 20 frames a second
    static constexpr float kFov = 0.6108653f;
    static constexpr size_t kMaxIdsPerRequest = 100;
    static constexpr size_t kMaxUsersPerRequest = 10;

    explicit CuMJRoomView(CMainFrame& frame);
    ~CuMJRoomView() override;

    bool create();
    // Enters the room: its tables as its configuration says, the fly-in, the timers.
    void setRoom(uint32_t roomId);
    uint32_t roomId() const { return m_roomId; }
    std::u16string roomName() const;
    size_t tableCount() const { return m_tableIds.size(); }
    CuTableSet& tableSet(size_t k) { return m_tables[k]; }
    CuMJRoomMiniMapView& miniMap() { return m_miniMap; }
    CuCamera& camera() { return m_camera; }
    uint32_t ownChair() const { return m_ownChair; }
    // The chair asked for and not answered yet (0 none).
    uint32_t pendingChair() const { return m_pendingChair; }
    bool gameStarted() const { return m_gameStarted; }
    bool isFlyingIn() const { return m_flyIn; }
    uint32_t framesDrawn() const { return m_framesDrawn; }
    const std::vector<int>& visibleTables() const { return m_visible; }
    CuHallCtrlBarDlg& ctrlBar() { return m_ctrlBar; }
    CuUserListView& userList() { return m_userList; }
    // A floating pane: tells onChange when it moves, is sized, shown, hidden or
    // minimised. The window manager offers no maximise, and one done anyway is undone.
    class Pane : public CuToolWindow {
    public:
        std::function<void()> onChange;

    protected:
        intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    };
    CuToolWindow& listPane() { return m_listPane; }
    CuToolWindow& chatFrame() { return m_chatPane; }
    CuLobbyChatView& chatPane() { return m_chat; }
    // Move button 1 (up) to 4 (right). A held button moves the camera one
    // step every frame (the room's clock reads it); a click shorter than a
    // frame, or the space key, moves it one step.
    class MoveButton : public platform::controls::PushButton {
    public:
        std::function<void()> onPress;

    protected:
        intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    };
    MoveButton& moveButton(uint32_t id) { return m_moveButtons[id - MoveUp]; }
    // The bulletin bar above the right end of the control bar.
    IuFlashView* bulletinBar() const { return m_bulletin; }
    static constexpr int32_t kBulletinWidth = 433, kBulletinHeight = 24, kBulletinAboveBottom = 84;
    std::deque<uint32_t>& userInfoQueue() { return m_userQueue; }
    // Queues a player's record to be asked for (the records timer runs while any wait).
    void queueUserInfo(uint32_t userId);
    bool isPlayerListVisible() const { return m_userList.isVisible(); }
    bool isChatVisible() const { return m_chat.chat().isVisible(); }
    // The player list and the chat window, each shown or hidden (the control bar's buttons).
    void setPlayerListVisible(bool visible) override;
    void setChatVisible(bool visible) override;
    // The server and the player's name for the room chat (after the login).
    void setChatServerAddress(const NzFoundation::CzString& address);
    // The control bar shows the short messages the side bar counted.
    void startShortMessageCount();
    // The short-message window addressed to the recipient (a nickname, which an
    // invitation follows with "&title=..."); an open window is left as it is.
    void openShortMessage(const std::u16string& recipient);

    // Asks the server for the chair (false when not in this room or a seat is being asked for).
    bool sitAtChair(uint32_t chairId);
    // Asks the server for any free seat; the button rests 10 s.
    bool quickJoin();
    int ownTableIndex() const;
    // The chair under a client point: table index and chair index, false for none.
    bool pickChair(int32_t x, int32_t y, int& table, int& chair);
    // A client point over the middle of a chair's seat (for the test script); false when off screen.
    bool chairScreenPoint(size_t table, uint32_t chair, int32_t& x, int32_t& y);
    // Pixel of a world point as the room projects it (what the table culling uses).
    void worldToScreen(const platform::gfx::Vec3& p, int32_t& x, int32_t& y) const;
    // One frame of the room's own clock: fly-in, input; draws when due.
    void onFrameMove(uint32_t elapsedMs);
    // Input came that the polled devices will show (a press, a scripted
    // hand): the room's clock runs until nothing moves again.
    void onInput() { wakeClock(); }
    // Whether the room's clock runs (false while the room idles).
    bool isClockRunning() const { return m_clockRunning; }
    // Moves eye and look-at by the vector, clamped to the room.
    void moveCamera(const platform::gfx::Vec3& by, bool clamp = true);
    // Who sits where, on the mini map and in the title (every two seconds).
    void refreshOccupancy();
    // The lobby's loop offers every message here before it is dispatched.
    // While the room shows, a character typed anywhere in the lobby but the
    // chat's input box goes to that box when the chat shows, and Return in the
    // box sends the line; the short-message window, while active, keeps its keys.
    bool preTranslateMessage(platform::window::Message& message) override;

    // IuStackView.
    void show(uint32_t) override;
    void hide() override;
    platform::window::Window& window() override { return *this; }
    uint32_t viewId() const override { return 5; }
    // IuRoomView.
    bool isQuickJoinEnabled() const override { return m_ctrlBar.quickJoinButton().isEnabled(); }
    void enableQuickJoin() override { m_ctrlBar.quickJoinButton().setEnabled(true); }
    void focusTable(uint32_t chairId) override;
    void onUserLocationChanged(uint32_t chairId) override;

    // CuD3dView.
    void setRenderStates() override;
    void OnDeviceCreated() override;
    void OnDeviceReset() override;
    bool drawScene() override;
    bool isAnimating() override { return m_flyIn; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    // The answers to a sit: the seat and the game client, or a refusal.
    class SitReplies : public NzMessaging::IzCmdCallBack {
    public:
        explicit SitReplies(CuMJRoomView& view) : m_view(view) {}
        bool cmdCallBack(uint32_t, NzMessaging::CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                         bool timedOut) override;

    private:
        CuMJRoomView& m_view;
    };

    // IuCtrlBarListener.
    void quickJoinPressed() override { quickJoin(); }
    void rechargePressed() override;
    void exitPressed() override;
    void stopChatBlink() override;

    // Occupancy, user records and the quick join's seat.
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    void onSitReply(NzMessaging::CzCommand* command, bool timedOut);
    void takeOccupancy(NzMessaging::CzCommand& command);
    void launchFor(uint32_t chairId, uint32_t serverAddress, uint16_t port, const NzFoundation::CzString& ticket);
    void onTimer(uint32_t timerId);
    void askChairs(std::deque<uint32_t>& queue, const std::vector<int>& tables);
    void startTimers(bool foreground);
    void handleMouse();
    // A press on the room: read at once, then every frame while held.
    void onPress();
    void onMoveButtonPress();
    // The cursor's shape for a client point while no button is held.
    void showIdleCursor(int32_t x, int32_t y);
    void wakeClock();
    // Stops the clock once nothing moves, nothing is held and nothing waits to be drawn.
    void restClockWhenIdle();
    // The occupancy timers' pace follows whether the lobby is in front.
    void checkForeground();
    bool isOverPane(int32_t x, int32_t y);
    // The move button under a client point (MoveUp to MoveRight), 0 for none.
    uint32_t moveButtonAt(int32_t x, int32_t y) const;
    void moveByButton(uint32_t id);
    bool keyMove(uint32_t key);
    void clampCamera();
    void setCamera(const platform::gfx::Vec3& eye, const platform::gfx::Vec3& at);
    void updateMiniMapFrame();
    void layoutPanes();
    // The move buttons at the edges, the right one beside the player list while the list covers its place.
    void layoutMoveButtons();
    // The bar's show and hide buttons as the panes are.
    void syncPaneButtons() { m_ctrlBar.syncPaneButtons(isChatVisible(), isPlayerListVisible()); }
    // Whether the pane shows on the screen (neither hidden nor minimised).
    static bool paneShows(Pane& pane);
    // The room's rectangle on the screen, and a pane's rectangle in the room's client coordinates.
    platform::window::WindowRect roomOnScreen() const;
    platform::window::WindowRect paneRectInRoom(const platform::window::Window& pane) const;
    void cullTables();
    int tableIndexOf(uint32_t tableId) const;
    // The seats of table k as (user, figure shown) pairs, to see whether an answer changed them.
    std::vector<uint64_t> seatPicture(size_t k);
    void showTitle();
    // Merges the tables, chairs, floor and walls for drawing (once the room and the device are there).
    void buildBatches();

    CMainFrame& m_frame;
    SitReplies m_sitReplies{*this};
    CuProgModelCache m_models;
    std::array<CuTableSet, roomlayout::kTables> m_tables;
    std::array<CuProgModel3D, roomlayout::kBlocks> m_floor;
    std::array<CuProgModel3D, roomlayout::kWalls> m_walls;
    CuRoomBatches m_batches;
    std::vector<uint32_t> m_tableIds;
    std::vector<int> m_visible;
    std::vector<int> m_hidden;
    std::deque<uint32_t> m_visibleQueue, m_hiddenQueue, m_userQueue;
    CuMJRoomMiniMapView m_miniMap;
    CuCamera m_camera;
    platform::gfx::Vec3 m_eye{0, 4.0f, -8.0f}, m_at{0, 0, 0};
    platform::gfx::Vec3 m_flyEye{0, 4.0f, -8.55f}, m_flyAt{0, 0, 0.7f};
    CuHallCtrlBarDlg m_ctrlBar;
    Pane m_listPane, m_chatPane;
    CuUserListView m_userList;
    CuLobbyChatView m_chat;
    std::unique_ptr<CuShortMsgDlg> m_shortMsg;
    NzFoundation::CzString m_chatServer;
    std::array<MoveButton, 4> m_moveButtons;
    CuDxInput* m_input = nullptr;
    IuFlashView* m_bulletin = nullptr;
    uint32_t m_roomId = 0;
    uint32_t m_ownChair = 0;
    uint32_t m_pendingChair = 0;
    // A chair pressed while m_pendingChair is asked for (0: none).
    uint32_t m_nextChair = 0;
    uint32_t m_framesDrawn = 0;
    uint32_t m_chairsPerTable = 4;
    bool m_flyIn = false;
    bool m_fastTimers = true;
    bool m_clockRunning = false;
    bool m_mouseWasDown = false;
    bool m_moveRepeated = false; // the held move button already moved this press
    bool m_moveHeld = false;     // a move button is held: the clock keeps running
    bool m_gameStarted = false;
    bool m_tablesReady = false;
    bool m_chatBlink = false;
    bool m_panesPlaced = false;
};
