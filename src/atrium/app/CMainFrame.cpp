/*
 * Runs the lobby's main window from login to quit. After login, enterAfterLogin picks the city
 * view or the room the player still sits in, and showView makes the change: it leaves the old
 * room, reshapes the window, lays out the side bar, switches the view stack and writes the title.
 * The frame owns the views and lends plain pointers to them through the hall context, so these are
 * cleared when the window goes. Closing runs in stages, from onClose through finishClose to
 * closeNow, with a timer bridging the wait for a running game client.
 */
#include "atrium/app/CMainFrame.h"

#include "atrium/app/CuCityView.h"
#include "atrium/app/CuExitLotteryDlg.h"
#include "atrium/app/CuHallPanelView.h"
#include "atrium/app/CuLoginDlg.h"
#include "atrium/app/CuMJMatchRoomView.h"
#include "atrium/app/CuMJRoomView.h"
#include "atrium/app/CuSysMsgView.h"
#include "atrium/app/GameClientPath.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/core/CuUiQueueWake.h"
#include "atrium/core/LobbyTexts.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "atrium/core/CuCommunityForms.h"
#include "platform/controls/MessageBox.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/WindowResize.h"
#include "platform/ui/WindowShape.h"
#include "platform/web/CommunitySite.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowSystem.h"
#include "foundation/core/LogModules.h"

using NzFoundation::CzString;
using namespace platform::window;
namespace controls = platform::controls;

namespace {
const char16_t kLoginTitle[] = u"Orvane社区登录";
constexpr NzFoundation::CzLogCategory kFrameLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::MainFrame);
const char16_t kAboutText[] = u"Orvane社区大厅\n\n在这里找到牌桌与麻将桌，和朋友一起游戏。";
}

CMainFrame::CMainFrame(CuLobbyCore& core, std::string programFolder)
    : m_core(core), m_programFolder(std::move(programFolder))
{
}

CMainFrame::~CMainFrame()
{
    // The hook captures this and the hall holds plain pointers into the frame, so both are cleared
    // first. Destroying the window here, and not in a base destructor, lets its last messages
    // still reach this class with its members alive.
    m_core.onClosedHook = nullptr;
    m_core.hall().views = CuHallViews();
    destroy();
}

// Builds the window, then the views, then the side bar, and shows the login last. A false return
// can leave the window and some views made; the destructor clears them up.
bool CMainFrame::create(uint32_t style)
{
    const WindowRect desk = WindowSystem::desktopRect();
    const int32_t x = desk.left + (desk.width() - kLoginWidth) / 2;
    const int32_t y = desk.top + (desk.height() - kLoginHeight) / 2;
    m_createStyle = style;
    if (!createTopLevel(NzFoundation::utf16ToUtf8(kLoginTitle), {x, y, x + kLoginWidth, y + kLoginHeight}, style))
        return false;
    m_core.hall().views.mainFrame = this;
    // The lobby is where the player comes back to from a table, a box or a
    // pane that goes: it takes the keyboard when nobody else does.
    takeKeyboardLeftNowhere(*this);
    // Needs the window's id, so it comes after createTopLevel. From here on handleMessage receives
    // the queue's wake messages.
    wakeThroughWindow(m_core.ui(), id());
    m_core.onClosedHook = [this] { onServerClosed(); };
    markUninstalledGames();

    m_login = std::make_unique<CuLoginDlg>(*this);
    m_city = std::make_unique<CuCityView>(*this);
    m_room = std::make_unique<CuMJRoomView>(*this);
    m_matchRoom = std::make_unique<CuMJMatchRoomView>(*this);
    if (!m_login->create() || !m_city->create() || !m_room->create() || !m_matchRoom->create())
        return false;
    m_sysMsg = std::make_unique<CuSysMsgView>();
    m_sysMsg->create(style, this);
    m_panel = std::make_unique<CuHallPanelView>(*this);
    const WindowRect client = clientRect();
    if (!m_panel->create(*this, {client.width() - CuHallPanelView::getWidth(), 0, client.width(), client.height()}))
        return false;
    // The views are lent to the hall once all of them have been created; the unique_ptr members
    // keep ownership.
    m_core.hall().views.cityView = m_city.get();
    m_core.hall().views.roomView = m_room.get();
    m_core.hall().views.matchRoomView = m_matchRoom.get();
    m_stack.setListener(this);
    m_stack.addView(*m_login);
    m_stack.addView(*m_city);
    m_stack.addView(*m_room);
    m_stack.addView(*m_matchRoom);
    // Called here because showView lays out only when the side bar comes or goes: with m_viewId
    // still 0, going to the login counts as no change.
    layoutViews();
    showView(LoginView);
    return true;
}

// Gives the view stack and the side bar their places. Runs on each change of the window's position
// or size, and from showView when the bar comes or goes.
void CMainFrame::layoutViews()
{
    // The views to the left of the side bar, which keeps its width at any size.
    const WindowRect r = clientRect();
    const int32_t p = CuHallPanelView::getWidth();
    // The login has the whole window, without the bar.
    const bool bar = m_panel && m_viewId != LoginView && m_viewId != 0;
    // The visibility is compared first, so a plain resize doesn't show or hide the bar again.
    if (m_panel && m_panel->isVisible() != bar)
        m_panel->showWindow(bar ? ShowState::Normal : ShowState::Hidden);
    if (!bar) {
        m_stack.setRect(r);
        return;
    }
    // The clamp keeps widths from going negative: with a bar of 200 in a client area of 100, the
    // views get width 0 and the bar spans 0 to 100.
    m_stack.setRect({0, 0, std::max(0, r.width() - p), r.height()});
    m_panel->moveWindow({std::max(0, r.width() - p), 0, r.width(), r.height()});
}

// Marks games whose client can't be found from their path and the program folder. It sets the
// state but doesn't clear it, so a game installed later stays marked until something else resets
// it.
void CMainFrame::markUninstalledGames()
{
    for (CuGameRecord& game : m_core.hall().gameList.games())
        if (findGameClient(NzFoundation::utf16ToUtf8(game.clientPath.text()), m_programFolder).empty())
            game.state = CuGameRecord::NotInstalled;
}

// Called through the core's hook. If the login view takes the drop as its own, the core is
// restarted and the window stays; otherwise the player is told and the lobby closes.
void CMainFrame::onServerClosed()
{
    NZ_WARN(kFrameLog, "[Warning] CMainFrame::onServerClosed(); the lobby server's connection is lost\n");
    // Closed after wrong passwords: the player stays at the login and the lobby connects again.
    if (m_viewId == LoginView && m_login && m_login->onConnectionDropped()) {
        m_core.stop();
        m_core.start();
        return;
    }
    controls::MessageBox::show(this, kServerLostText, u"");
    // Posted, not called, so that onClose runs from the message loop after this hook has returned.
    postMessage(MsgClose);
}

void CMainFrame::showAbout()
{
    controls::MessageBox::show(this, kAboutText, u"About");
}

// Grows a frame that is too small, to the right and downwards, with its top left corner in place.
// The login, which is smaller, and a minimized window are left alone. Should the resize bring
// another position message, that pass finds the size sufficient and returns.
void CMainFrame::keepMinimumSize()
{
    if (m_viewId == LoginView || m_viewId == 0 || showState() == ShowState::Minimized)
        return;
    const WindowRect r = windowRect();
    if (r.width() >= kMinWidth && r.height() >= kMinHeight)
        return;
    setWindowPos({r.left, r.top, r.left + std::max(r.width(), kMinWidth), r.top + std::max(r.height(), kMinHeight)},
                 PosNoMove);
}

void CMainFrame::openShortMessage(const std::u16string& recipient)
{
    if (m_room)
        m_room->openShortMessage(recipient);
}

void CMainFrame::onShortMessageCount(int32_t count)
{
    if (m_room)
        m_room->ctrlBar().setShortMessageCount(count);
}

uint32_t CMainFrame::shortMessageInterval()
{
    return platform::window::isForegroundWindow(*this) ? kActiveShortMsgMs : kIdleShortMsgMs;
}

// The single way to change views. The steps that compare the old view with the new one come before
// m_viewId is overwritten.
void CMainFrame::showView(uint32_t viewId)
{
    // leftRoom reads m_viewId to tell which kind of room is being left, so it must run while the
    // old id is still set.
    if ((m_viewId == RoomView || m_viewId == MatchRoomView) && viewId == CityView)
        leftRoom(); // however the room was left (its back button, the quit of its table)
    // True when exactly one side is without the bar: login to city gives true, city to room gives
    // false. An id of 0, no view yet, counts as the login.
    const bool barChanges = (m_viewId == LoginView || m_viewId == 0) != (viewId == LoginView);
    m_viewId = viewId;
    shapeForView(viewId);
    if (barChanges)
        layoutViews();
    if (viewId == CityView && (windowRect().width() < kMinWidth || windowRect().height() < kMinHeight)) {
        // Out of the login: the frame at its size; a size the player made stays.
        const WindowRect desk = WindowSystem::desktopRect();
        const int32_t x = desk.left + (desk.width() - kWidth) / 2;
        setWindowPos({x, desk.top, x + kWidth, desk.top + kHeight}, 0);
        showWindow(ShowState::Normal);
        setFocus();
    }
    if (!(m_createStyle & StyleHeadless))
        setWindowResizable(*this, viewId != LoginView, viewId != LoginView ? kMinWidth : 0,
                           viewId != LoginView ? kMinHeight : 0);
    // Other ids never reach the stack, though they still change m_viewId and the title.
    if (viewId == LoginView || viewId == CityView || viewId == RoomView || viewId == MatchRoomView)
        m_stack.switchView(viewId, 0);

    if (viewId == LoginView) {
        m_title = kLoginTitle;
    } else {
        CgUser own;
        std::u16string nickname;
        if (m_core.hall().users.getUser(m_core.hall().ownUserId, own))
            nickname = own.data.nickname.text();
        std::u16string place;
        uint32_t ownPlace = 0;
        if (auto* user = dynamic_cast<CuHallUser*>(m_core.hall().users.findUser(m_core.hall().ownUserId)))
            ownPlace = user->locationId;
        // The player's own location names the place, and the room's id stands in while that
        // location is 0. In the match room a negative id means no room, and the place stays empty.
        if (viewId == RoomView)
            place = locationPathText(m_core.hall().locations, ownPlace ? ownPlace : m_room->roomId()).text();
        else if (viewId == MatchRoomView && m_matchRoom->roomId() >= 0)
            place = locationPathText(m_core.hall().locations, static_cast<uint32_t>(m_matchRoom->roomId())).text();
        m_title = nickname + u" Orvane社区 " + place;
    }
    setTitle(NzFoundation::utf16ToUtf8(m_title));
    invalidate();
}

// m_shaped remembers whether the login's outline is applied, so repeated calls for the same view
// change nothing. The headless style skips the border calls but still gets the shape.
void CMainFrame::shapeForView(uint32_t viewId)
{
    const bool native = !(m_createStyle & StyleHeadless);
    if (viewId == LoginView && !m_shaped && m_login && !m_login->outline().empty()) {
        if (native)
            setWindowBorderless(*this, true);
        m_shaped = setWindowShape(*this, m_login->outline());
    } else if (viewId != LoginView && m_shaped) {
        clearWindowShape(*this);
        if (native)
            setWindowBorderless(*this, false);
        m_shaped = false;
    }
}

// Runs once the login is through: loads the friends, starts the side bar, then chooses the first
// view from the location the server still holds for the player.
void CMainFrame::enterAfterLogin()
{
    CuHallContext& hall = m_core.hall();
    loadFriends();
    // The side bar names the player and counts his short messages.
    CgUser me;
    if (hall.users.getUser(hall.ownUserId, me)) {
        m_panel->setLoginName(me.data.nickname);
        m_panel->startCheckShortMsg(static_cast<int32_t>(kActiveShortMsgMs)); // the player is here now
    }
    uint32_t own = 0;
    if (auto* user = dynamic_cast<CuHallUser*>(hall.users.findUser(hall.ownUserId)))
        own = user->locationId;
    CgLocationInfo info;
    uint32_t table = 0, room = 0;
    // Climbs from chair to table to room. The second lookup uses the table the first one filled
    // in, so the order of the conditions matters.
    if (own && hall.locations.getInfo(own, info) && info.isKind(u"chair") && hall.locations.getParentId(own, table)
        && hall.locations.getParentId(table, room)) {
        // Still seated from an earlier login: back into that room, at that chair.
        hall.reconnectRoomId = room;
        // The city comes first even on the way to a room: its branch in showView brings the frame
        // from the login's size to its full size.
        showView(CityView);
        if (CgLocationMgr::isMatchRoom(room)) {
            enterRoom(room);
            m_matchRoom->sitAtChair(own);
            return;
        }
        enterRoom(room);
        m_room->focusTable(own);
        // The seat is asked for again: the answer restarts the table's game client.
        m_room->sitAtChair(own);
        return;
    }
    // No chair to return to: the location is forgotten locally, with no request sent to the
    // server.
    if (auto* user = dynamic_cast<CuHallUser*>(hall.users.findUser(hall.ownUserId)))
        user->locationId = 0;
    showView(CityView);
}

// The room is set before the view is shown, because showView may read the room's id for the title.
void CMainFrame::enterRoom(uint32_t roomId)
{
    if (CgLocationMgr::isMatchRoom(roomId)) {
        m_matchRoom->setLocationObj(roomId);
        showView(MatchRoomView);
        return;
    }
    m_room->setRoom(roomId);
    showView(RoomView);
}

void CMainFrame::onRoomState(uint32_t state)
{
    if (state == kRoomStateLeft)
        leaveRoom();
}

// Returns false outside a room. The leaving itself happens in showView, which calls leftRoom on
// the way to the city.
bool CMainFrame::leaveRoom()
{
    if (m_viewId != RoomView && m_viewId != MatchRoomView)
        return false;
    showView(CityView);
    return true;
}

// Tells the game client, the server and the room view that the player is gone. Called from
// showView, with m_viewId still naming the room.
void CMainFrame::leftRoom()
{
    CuHallContext& hall = m_core.hall();
    // The table's game client leaves its table with the player (the match room tells its own).
    if (m_viewId == RoomView)
        m_core.quitGame();
    m_core.request().locationChange(0, nullptr, 10);
    if (auto* user = dynamic_cast<CuHallUser*>(hall.users.findUser(hall.ownUserId)))
        user->locationId = 0;
    // The pointer is null once the window has been destroyed or the frame is being torn down.
    if (hall.views.roomView)
        hall.views.roomView->onUserLocationChanged(0);
}

bool CMainFrame::quickJoin() { return m_viewId == RoomView && m_room->isQuickJoinEnabled() && m_room->quickJoin(); }

// Ends what the pending callbacks began: the arrow pointer returns and the timer that drove
// continuePending stops.
bool CMainFrame::onSwitched(CuViewStackMgr&, int32_t, uint32_t)
{
    WindowSystem::setCursor(PointerShape::Arrow);
    killTimer(kPendingSwitchTimer);
    return false;
}

void CMainFrame::onHidePending(CuViewStackMgr&, int32_t, uint32_t) { setTimer(kPendingSwitchTimer, kPendingSwitchMs); }

void CMainFrame::onShowPending(CuViewStackMgr&, int32_t, uint32_t)
{
    WindowSystem::setCursor(PointerShape::Wait);
    setTimer(kPendingSwitchTimer, kPendingSwitchMs);
}

// Serves two waits: the game client's quit during a close, and a view switch that isn't finished
// yet.
void CMainFrame::onTimer(uint32_t timerId)
{
    if (timerId == kCloseRetryTimer) {
        if (!m_core.game().isAlive()) {
            NZ_TRACE(kFrameLog, "CMainFrame::OnTimer()->the game client has quit; the lobby closes\n");
            killTimer(kCloseRetryTimer);
            // closeNow destroys the window, so nothing below may run after it.
            closeNow();
            return;
        }
        if (m_closeRefused) {
            NZ_TRACE(kFrameLog, "CMainFrame::OnTimer()->the player stays at the table; the lobby stays open\n");
            // Its player stays at the table: so does the lobby.
            showWindow(ShowState::Normal);
            killTimer(kCloseRetryTimer);
        }
    }
    // Ticks of the close timer also push a pending view switch on.
    if (timerId == kPendingSwitchTimer || timerId == kCloseRetryTimer)
        m_stack.continuePending();
}

void CMainFrame::showSystemMessage(const CzString& text)
{
    if (m_sysMsg) {
        m_sysMsg->addMessage(text.text());
        m_sysMsg->showPane(true);
    }
}

void CMainFrame::showMessage(const CzString& text, const CzString& title, bool owned)
{
    controls::MessageBox::show(owned ? this : nullptr, text.text(), title.text());
}

// The dialog object outlives its window, so a closed one is reported as null.
CuExitLotteryDlg* CMainFrame::exitLottery() const { return m_lottery && m_lottery->isOpen() ? m_lottery.get() : nullptr; }

// First stage of closing. m_closing makes further close messages do nothing while the lottery
// dialog is open. Without a known own user there is no lottery, and closing goes straight on.
void CMainFrame::onClose()
{
    if (m_closing)
        return;
    m_closing = true;
    CuHallContext& hall = m_core.hall();
    CgUser own;
    if (!hall.users.getUser(hall.ownUserId, own)) {
        finishClose();
        return;
    }
    // The exit lottery first; the player may stay after all.
    showWindow(ShowState::Minimized);
    m_lottery = std::make_unique<CuExitLotteryDlg>();
    m_lottery->setMinutes(CuExitLotteryDlg::minutesOf(hall.playSeconds));
    m_lottery->setLoginName(own.data.nickname.text());
    // Modal to the lobby and above it, titled as it.
    const bool shown = m_lottery->open(m_createStyle, [this](int32_t result) {
        // Staying resets the play time, so the next dialog counts its minutes from zero, and
        // clears m_closing so that the lobby can be closed later.
        if (result == CuExitLotteryDlg::Stay) {
            m_core.hall().playSeconds = 0;
            showWindow(ShowState::Normal);
            m_closing = false;
            return;
        }
        finishClose();
    }, this);
    // If the dialog can't open, its callback can't be relied on to continue, so the close goes on
    // here.
    if (!shown)
        finishClose();
}

// Second stage: closes at once without a live game client, otherwise asks it to quit and leaves
// the rest to onTimer, which closes when the client has gone or restores the window when it
// refuses.
void CMainFrame::finishClose()
{
    m_closing = false; // a second close may start over while the game client quits
    if (m_core.game().isAlive()) {
        // Our game client is asked to quit and given the time it needs; its
        // refusal (2104) keeps the lobby open.
        m_closeRefused = false;
        m_core.sendLeaveToGameClient();
        setTimer(kCloseRetryTimer, kCloseRetryMs);
        NZ_TRACE(kFrameLog, "CMainFrame::OnClose()->the game client is asked to quit\n");
        return;
    }
    closeNow();
}

// Last stage, also reached directly when the session ends. Requests and saving come before
// destroy(), whose MsgDestroy leads to onDestroyFrame and the quit message.
void CMainFrame::closeNow()
{
    // The server learns that the player left every location.
    m_core.request().locationChange(0, nullptr, 10);
    m_core.request().setExiting(1);
    m_core.endGame(3000); // gone already: its pipe ends are closed
    saveFriends();
    m_core.saveRecentRooms();
    destroy();
}

void CMainFrame::loadFriends()
{
    CuBuddyList& friends = m_core.hall().buddyList;
    // Starts from an empty list, so friends from an earlier login don't mix with this player's.
    friends = CuBuddyList();
    friends.setOwner(m_core.hall().loginName);
    platform::settings::SettingsStore store;
    store.load();
    friends.load(store);
}

void CMainFrame::saveFriends()
{
    CuHallContext& hall = m_core.hall();
    // Without a login name no friends were loaded for anyone, and saving would store a list
    // without an owner.
    if (hall.loginName.empty())
        return;
    platform::settings::SettingsStore store;
    store.load(); // what the login view wrote stays
    CuCommunityServer server;
    server.host = platform::web::communityHost();
    server.port = platform::web::communityPort();
    CuCommunityForms forms(server);
    hall.buddyList.saveAndUpload(store, hall.users, hall.ownUserId, forms, hall.loginPassword);
    if (hall.buddyList.uploadFailed())
        controls::MessageBox::show(nullptr, u"好友列表上传失败，请检查网络连接后再试", u"信息");
}

void CMainFrame::onDestroyFrame()
{
    m_core.hall().views = CuHallViews();
    // The wake goes through this window, so it is removed before the window is gone.
    m_core.ui().setWake({});
    WindowSystem::postQuitMessage(0);
}

// Queue wake-ups are taken out first; the rest is handled here or passed to CuControlView.
intptr_t CMainFrame::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    if (handleUiQueueMessage(m_core.ui(), msg)) {
        handled = true;
        return 0;
    }
    switch (msg) {
    case MsgEraseBkgnd:
        handled = true;
        // Reports the background as erased, so it isn't cleared before the views paint over it.
        return 1;
    case MsgWindowPosChanged:
        // The size is corrected before the layout, so the views are placed in the final client
        // area. handled stays false to let the default processing run too.
        keepMinimumSize();
        layoutViews();
        handled = false;
        return 0;
    case MsgCommand:
        if (wParam == kCommandAbout) {
            handled = true;
            showAbout();
            return 0;
        }
        if (wParam == kCommandExit) {
            handled = true;
            // Takes the same path as the window's close button, lottery included.
            postMessage(MsgClose);
            return 0;
        }
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    case MsgClose:
        handled = true;
        onClose();
        return 0;
    case MsgEndSession: // SIGTERM: ends now, as the close does after the lottery
        handled = true;
        closeNow();
        return 0;
    case MsgDestroy:
        onDestroyFrame();
        handled = false;
        return 0;
    default:
        return CuControlView::handleMessage(msg, wParam, lParam, handled);
    }
}
