#include "pavilion/app/CMainFrame.h"

#include "cardgame/client/TableChrome.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "platform/controls/MessageBox.h"
#include "platform/ui/WindowResize.h"
#include "toolkit/flash/CuSetRecordListView.h"
#include "toolkit/flash/IuFlashView.h"
#include "toolkit/web/CuShortMsgDlg.h"
#include "platform/window/HotKeys.h"
#include "platform/window/ModalRun.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuAppModule.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "foundation/core/LogModules.h"

#include <algorithm>
#include <utility>

using namespace platform::window;

namespace {
constexpr int32_t kFrameWidth = 1028, kFrameHeight = 744;
// The side panel's width at the frame's right edge.
constexpr int32_t kSidePanelWidth = 51;
constexpr NzFoundation::CzLogCategory kFrameLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::MahjongFrame);
const NzFoundation::CzString kEmpty;
// Posted by the network thread when commands wait: it only wakes the loop.
constexpr uint32_t kMsgWorkArrived = MsgUser + 0x61;
// How often a frame has the windows' owner look at X.
constexpr uint32_t kWindowsRecheckMs = 1000;
}

CMainFrame::CMainFrame(const std::u16string& loginName, int pipeRead, int pipeWrite)
    : m_thread(pipeRead, pipeWrite),
      m_core(&m_table, {[this](uint32_t address, uint16_t port) { m_thread.setServer(address, port); },
                        [this] { m_thread.closeChannelQuietly(); },
                        [this](uint32_t ms, std::function<void()> then) { pauseWork(ms, std::move(then)); }})
{
    m_core.context().loginName = NzFoundation::CzString(loginName);
    m_table.attachContext(&m_core.context());
    m_view.setOverlay(&m_table.dialogs());
    m_table.dialogs().setNicknameHook(
        [this](const std::u16string& name) { m_panel.setNickname(NzFoundation::CzString(name)); });
    m_table.attachSide(*this, m_core.context(), m_core.request());
    m_view.setTileClickHandler([this](uint8_t slot) { playTile(slot); });
    platform::gfx::Vec3 eye, at;
    m_table.settings().startCamera(CuMJGameTableView::kDefaultEye, CuMJGameTableView::kDefaultLookAt, eye, at);
    m_view.placeCamera(eye, at);
    m_view.setCameraMovedHandler([this](const CuCamera& camera) { m_table.settings().setCamera(camera.eye(), camera.lookAt()); });
    m_shots.setLogin(NzFoundation::utf16ToUtf8(loginName));
    m_core.request().setLobbyPipe(m_thread.pipe());
}

CMainFrame::~CMainFrame()
{
    if (m_filterLoop)
        m_filterLoop->removeMessageFilter(this);
    m_thread.stop();
    m_thread.join();
    m_table.dialogs().detach();
}

bool CMainFrame::create(uint32_t style)
{
    // Made where it belongs, centred along the top of the screen: a window
    // made shown maps at once, and a window manager would show it wherever
    // it was made until a later move reached it.
    const WindowRect desktop = WindowSystem::desktopRect();
    const int32_t x = desktop.left + (desktop.width() - kFrameWidth) / 2;
    if (!createTopLevel("澄川麻将", {x, desktop.top, x + kFrameWidth, desktop.top + kFrameHeight}, style))
        return false;
    // The player may resize the table, but never below its full size: the
    // seats, the names and the button bar need all of it (headless frames
    // have no frame to drag).
    setWindowResizable(*this, true, kFrameWidth, kFrameHeight);
    if ((m_filterLoop = CuAppModule::instance().getMessageLoop()))
        m_filterLoop->addMessageFilter(this);
    const WindowId frameId = id();
    m_thread.setWake([frameId] { WindowSystem::postMessageTo(frameId, kMsgWorkArrived, 0, 0); });
    const WindowRect client = clientRect();
    m_view.create(*this, {0, 0, client.width() - kSidePanelWidth, client.height()});
    m_panel.create(*this, {client.width() - kSidePanelWidth, 0, client.width(), client.height()},
                   m_core.context().loginName);
    m_table.createSideViews(m_view);
    // The hands' history and the last hand's result go with the table.
    if (CuSetRecordListView* result = m_table.dialogs().resultPopup())
        m_table.windows().addPopup(*result);
    if (cardgame::TableHistoryPopup* history = m_table.dialogs().historyPopup())
        m_table.windows().addPopup(*history, [history] { history->ok(); });
    m_panel.setSettingsOpener([this] { m_table.openSettingsDialog(); });
    m_table.registerHotKey();
    // A change of what the table shows is followed by a frame: the bar's chat
    // buttons show it, and the windows' owner checks X again.
    m_table.windows().setChangeHook([this] {
        m_followUp = true;
        m_view.invalidate();
    });
    // Always minimised at first: the server's first start request shows the table.
    m_table.windows().minimise();
    return m_thread.start();
}

bool CMainFrame::tableInFront() { return platform::window::isForegroundWindow(*this) && !isMinimized(); }

bool CMainFrame::panelInFront()
{
    CuShortMsgDlg* shortMsg = m_panel.shortMsgWindow();
    return platform::window::isForegroundWindow(*this)
           || (shortMsg && shortMsg->isAlive() && platform::window::isForegroundWindow(*shortMsg));
}

bool CMainFrame::preTranslateMessage(Message& message)
{
    if (isInputMessage(message.id))
        m_followUp = true;
    return false;
}

uint32_t CMainFrame::msUntilWork()
{
    // While a handler pauses, what arrived waits for its end.
    const bool workWaits = m_thread.hasItems() && !m_afterPause;
    if (m_followUp || workWaits || m_view.needsDrawing() || tableInFront() != m_inFront
        || panelInFront() != m_panelInFront)
        return 0;
    // Whole-system tests picture the table: until the last picture, every frame looks.
    if (m_shots.enabled() && (m_shots.pending() || !m_shots.taken("result")))
        return 0;
    const uint32_t clock = m_table.dialogs().clock().MsUntilNextTimer();
    uint32_t next = clock == CuDialog::kNoTimerDue ? kIdle : clock;
    if (m_afterPause)
        next = std::min(next, pauseLeftMs());
    return next;
}

void CMainFrame::pauseWork(uint32_t ms, std::function<void()> then)
{
    m_pauseEnds = WindowSystem::tickCount() + ms;
    m_afterPause = std::move(then);
}

uint32_t CMainFrame::pauseLeftMs() const
{
    const int32_t left = static_cast<int32_t>(m_pauseEnds - WindowSystem::tickCount());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

// What runs while a box of the table is open (the exit question, the broken
// link's question, a message box, the match page): the message loop lends
// its frames to the box, so this handler goes on inside it, and the picture,
// the clocks and the dialogs' timers with it. The work that arrived runs one
// item at a time in arrival order:
// - while a box the player opened is up (the exit question), all of it runs,
//   as it would without the box; the question's words follow the hand;
// - while a handler itself waits in a box (its message, the broken link's
//   question), what came after it waits for the answer: the handler goes on
//   afterwards with the table it left;
// - an order that ends the table (CuMJClientCore::endsTable) waits for no
//   box: wherever it stands in the queue, it first ends every open box (each
//   answers as closed, and whoever opened it does nothing of its own with
//   that answer), then runs in its turn once they are gone; a close it asks
//   for then asks no question, since the player had one open or the order
//   answered it.
bool CMainFrame::runArrivedWork()
{
    bool ran = false;
    for (;;) {
        if (platform::window::ModalRun::open() > 0
            && m_thread.anyItem([this](const CuMJWorkItem& item) { return m_core.endsTable(item); })) {
            m_orderEndedBoxes = true;
            platform::window::ModalRun::endAll();
            return ran;
        }
        if (m_handling > 0)
            return ran;
        // A handler's pause: the rest of it runs once the pause is over, then what came after.
        if (m_afterPause) {
            if (pauseLeftMs() > 0)
                return ran;
            const std::function<void()> then = std::exchange(m_afterPause, nullptr);
            ++m_handling;
            then();
            --m_handling;
            ran = true;
            continue;
        }
        CuMJWorkItem item;
        if (!m_thread.takeOne(item))
            return ran;
        const bool ends = m_core.endsTable(item);
        m_table.setCloseUnasked(ends && std::exchange(m_orderEndedBoxes, false));
        ++m_handling;
        if (item.kind == CuMJWorkItem::Kind::Closed) {
            m_linkLost = true;
            m_thread.allowReconnect(m_core.onClosed());
        }
        else
            m_core.process(item);
        --m_handling;
        m_table.setCloseUnasked(false);
        ran = true;
    }
}

void CMainFrame::onFrameMove(uint32_t)
{
    m_followUp = false;
    const bool changed = runArrivedWork();
    automaticPlay();
    // The windows on the screen, now and then: what the window manager did
    // shows in the windows' own messages too, and while they differ from what
    // the table wants their owner's timer brings a look.
    // Off the table, what arrived is looked at at once: an answer still on
    // its way when the table left (the history's rows) shows its popup again.
    const uint32_t now = WindowSystem::tickCount();
    const bool offTable = m_table.windows().wanted() == CuMJTableWindows::Frame::Waiting;
    if (now - m_windowsChecked >= kWindowsRecheckMs || (changed && offTable)) {
        m_windowsChecked = now;
        m_table.followFrame();
    }
    m_table.dialogs().onFrame();
    // The side bar checks for short messages more often while the player is here.
    m_panelInFront = panelInFront();
    m_panel.setActive(m_panelInFront);
    // Sounds only while the player looks at the table.
    m_inFront = tableInFront();
    m_table.followFocus(m_inFront);
    if (changed) {
        m_view.invalidate();
        m_followUp = true; // what the commands set in motion (a start press, a take-over) is done next frame
    }
    m_view.tick();
    if (m_shots.enabled())
        requestPictures();
    m_shots.onFrame();
}

void CMainFrame::requestPictures()
{
    // The table once the deal lies on it and every rival's information (asked
    // for at the join, answered on its own) is on his panel.
    if (m_table.hand().heldCount() >= 13 && m_table.wall().presentCount() < 136 && m_table.dialogs().seatedRivalsShown())
        m_shots.request("table", {this});
    // Then the side views once every seated player has a row, while no
    // effect lies over a panel (the server's players may pung at any time).
    if (m_shots.taken("table") && m_table.sideViewsFilled() && !m_table.dialogs().effectShown())
        m_shots.request("side", {this, &m_table.chatWindow(), &m_table.listWindow()});
    // The table at another width than it was made with, laid out again.
    if (m_shots.taken("side") && clientRect().width() != kFrameWidth && !isMinimized())
        m_shots.request("resized", {this});
    // And the result of the first hand played to its end, once its movie holds the rows.
    CuSetRecordListView* result = m_table.dialogs().resultPopup();
    if (m_shots.taken("table") && !m_shots.taken("result") && !m_shots.pending() && m_table.dialogs().resultShown()) {
        m_shots.request("result", {result}, {CuSetRecordListView::recordsDrawn()});
        NZ_TRACE(kFrameLog, "CMainFrame::onFrameMove()-> the result popup is pictured \n");
    }
    // After a lost link: the table seated again, and the next hand's doubling choice.
    const CuMJGameContext& context = m_core.context();
    if (m_linkLost && context.waitingVerify && !context.gameInProgress)
        m_shots.request("rejoined", {this});
    if (m_linkLost && m_shots.taken("rejoined") && m_table.dialogs().doublingDialog().GetVisible())
        m_shots.request("doubling", {this});
}

void CMainFrame::playTile(uint8_t slot)
{
    m_table.discardSlot(slot, "CuMJGameTableView::OnLButtonDown()->PlayingCard fail,playingBack.  \n");
    m_view.invalidate();
}

void CMainFrame::layOutView()
{
    // A minimised frame keeps the table's size for when it comes back.
    const WindowRect client = clientRect();
    if (!isMinimized() && client.width() > kSidePanelWidth && client.height() > 0) {
        m_view.moveWindow({0, 0, client.width() - kSidePanelWidth, client.height()});
        if (m_panel.isAlive())
            m_panel.moveWindow({client.width() - kSidePanelWidth, 0, client.width(), client.height()});
    }
}

void CMainFrame::automaticPlay()
{
    if (m_table.takeStartPress())
        m_core.request().confirmVerifyGame(nullptr, 10);
    if (!m_table.autoPlay())
        return;
    CuMJGameContext& context = m_core.context();
    if (context.gameInProgress && !context.takeOverActive && !m_takeOverAsked) {
        m_takeOverAsked = true;
        m_core.request().takeOver();
    }
    if (!context.gameInProgress)
        m_takeOverAsked = false;
}

void CMainFrame::onClose()
{
    CuMJGameContext& context = m_core.context();
    // One question at most: a close asked for while it is open (the broken
    // link's 退出) leaves the answer to the question already up.
    if (m_exitAsked)
        return;
    // The card clients' question plate, with this table's own words.
    if (context.gameInProgress) {
        m_exitAsked = true;
        // Its words follow the hand while it is open.
        const uint64_t endings = platform::window::ModalRun::endings();
        const bool confirmed = cardgame::askQuitQuestion(
            this, 100, 217, 218,
            [&context] {
                return context.gameInProgress ? std::u16string(u"牌局尚未结束。是否强行退出？")
                                              : std::u16string(u"您确认要退出并关闭澄川麻将么？");
            },
            u"确认");
        m_exitAsked = false;
        // A question the end of the session closed: the player has left
        // already. One an order ended: the order does what follows.
        if (m_left || platform::window::ModalRun::endings() != endings)
            return;
        if (!confirmed) {
            m_core.request().toAtrium_thrownMsg(2104, kEmpty, kEmpty);
            return;
        }
    }
    leave();
}

void CMainFrame::leave()
{
    if (m_left)
        return;
    m_left = true;
    CuMJGameContext& context = m_core.context();
    if (context.gameInProgress) {
        m_core.request().QuitGame();
        m_core.request().leaveGameSever();
        context.locationId = 0;
    }
    m_core.request().toAtrium_quit();
    destroy();
}

intptr_t CMainFrame::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled)
{
    switch (msg) {
    case MsgClose:
        onClose();
        handled = true;
        return 0;
    case CuMJFrameTable::kMsgCloseUnasked: // an order that answered the question closes
        leave();
        handled = true;
        return 0;
    case MsgEndSession: // SIGTERM: as a confirmed close, unasked
        leave();
        handled = true;
        return 0;
    case MsgWindowPosChanged:
        layOutView();
        return 0;
    case MsgSize:
    case MsgShowWindow:
        // What the window manager did (or the program asked) is checked against what the table wants.
        m_table.followFrame();
        return 0;
    case platform::window::MsgHotKey:
        m_table.onHotKey(wParam);
        handled = true;
        return 0;
    case kMsgWorkArrived:
        handled = true;
        return 0;
    case MsgTimer:
        if (wParam != CuMJTableWindows::kRecheckTimer)
            return 0;
        m_table.followFrame();
        handled = true;
        return 0;
    case MsgDestroy:
        m_table.unregisterHotKey();
        m_thread.stop();
        WindowSystem::postQuitMessage(0);
        handled = true;
        return 0;
    default:
        return 0;
    }
}
