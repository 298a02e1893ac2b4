#include "cardgame/client/CBaseDialog.h"

#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CElCockSurface.h"
#include "cardgame/client/TableChrome.h"

#include "cardgame/client/CVerifyExit.h"
#include "cardgame/client/CuTakeOverDlg.h"
#include "cardgame/client/CardFrameMessages.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/xml/CzXmlTree.h"
#include "platform/controls/MessageBox.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/window/Window.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowReport.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuFrameMoveHandler.h"
#include "toolkit/chat/CuChatView.h"
#include "toolkit/flash/CuRecordPopup.h"
#include "ui/controls/CuButton.h"
#include "foundation/core/LogModules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using namespace NzMessaging;
using platform::window::ShowState;

namespace cardgame {

namespace {
constexpr NzFoundation::CzLogCategory kLogCategory =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::TableConnection);
}

CBaseDialog::CBaseDialog(const CardGameParams& params)
    : seatCount(params.seatCount), autoPilot(autoPilotRequested()), m_params(params)
{
}

namespace {
bool g_autoPilot = false;
uint32_t g_chatPort = CuChatView::kDefaultPort;
}

void CBaseDialog::requestAutoPilot(bool on) { g_autoPilot = on; }

void CBaseDialog::setChatServerPort(uint32_t port) { g_chatPort = port; }

uint32_t CBaseDialog::chatServerPort() { return g_chatPort; }

bool CBaseDialog::autoPilotRequested() { return g_autoPilot; }

void CBaseDialog::showReadyButton()
{
    if (readyButton)
        readyButton->SetVisible(true);
    if (autoPilot)
        sendReady();
}

CBaseDialog::~CBaseDialog()
{
    for (CElCockSurface* clock : m_clocks)
        clock->tableGone();
    m_serverChannel.close();
}

void CBaseDialog::addClock(CElCockSurface* clock)
{
    if (clock && std::find(m_clocks.begin(), m_clocks.end(), clock) == m_clocks.end())
        m_clocks.push_back(clock);
}

void CBaseDialog::removeClock(CElCockSurface* clock) { std::erase(m_clocks, clock); }

void CBaseDialog::stopHandActivity()
{
    for (CElCockSurface* clock : m_clocks)
        clock->stop();
    std::vector<uint32_t> handTimers;
    for (size_t i = 0; i < kTimerCount; ++i)
        if (const DialogTimerSlot& slot = GetTimerSlot(i); slot.active && !timerOutlivesHand(slot.id))
            handTimers.push_back(slot.id);
    for (uint32_t id : handTimers)
        KillTimer(id);
    m_effects.hideAll();
    // A take-over ends with its hand.
    if (CuTakeOverDlg* overlay = takeOverOverlay(); overlay && overlay->GetVisible())
        overlay->closeWithSeat();
    m_changed = true;
}

bool CBaseDialog::MsgProc(platform::window::Window* window, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (platform::window::isInputMessage(msg) || msg == platform::window::MsgWindowPosChanged)
        m_changed = true;
    // A hand that has not begun is the player's to start, take-over or not:
    // the ready button takes the mouse through the overlay (and pressing it
    // ends the take-over, sendReady).
    if ((msg == platform::window::MsgLButtonDown || msg == platform::window::MsgLButtonUp
         || msg == platform::window::MsgMouseMove)
        && readyButton && readyButton->GetVisible() && gameRunning == 0) {
        CuTakeOverDlg* overlay = takeOverOverlay();
        CuPoint pt{platform::window::pointX(lParam) - GetX(), platform::window::pointY(lParam) - GetY()};
        if (overlay && overlay->isModal() && readyButton->ContainsPoint(pt))
            return CuDialog::MsgProc(window, msg, wParam, lParam);
    }
    return CUiDialog::MsgProc(window, msg, wParam, lParam);
}

void CBaseDialog::OnTimer(uint32_t timerId)
{
    if (!timerIsQuiet(timerId))
        m_changed = true;
    switch (timerId) {
    case kPollTimer:
        pollChannels();
        break;
    case kRejoinTimer:
        KillTimer(kRejoinTimer);
        sendJoin(ownSeat < 0 ? 0 : static_cast<uint32_t>(ownSeat));
        break;
    case kInFrontTimer:
        bringFrameInFrontOnceUp();
        break;
    case kRefreshTimer:
        KillTimer(kRefreshTimer);
        for (uint32_t s = 0; s < kMaxSeats; ++s)
            if (seatUserIds[s] != 0) {
                CmUserInfo ask;
                ask.userId = seatUserIds[s];
                ask.infoMask = 1;
                sendToGameSrv(ask);
            }
        break;
    default:
        break;
    }
}

// The command alone in a message from the player, sent with the short time-out.
template <class Channel>
static bool sendAlone(Channel& channel, uint32_t userId, CzCommand& command)
{
    CzMessage message;
    message.userId = userId;
    message.setCommand(command);
    return channel.send(message, CBaseDialog::kSendTimeoutMs) == 0;
}

bool CBaseDialog::sendToGameSrv(CzCommand& command)
{
    if (!m_serverChannel.isValid())
        return false;
    if (sendAlone(m_serverChannel, ownUserId, command))
        return true;
    NZ_WARN(kLogCategory, "[Warning] CBaseDialog::sendToGameSrv: send failed, connection taken as broken");
    m_serverBroken = true;
    return false;
}

bool CBaseDialog::sendToLobby(CzCommand& command)
{
    if (m_lobbyChannel.writeHandle() == 0)
        return false;
    if (sendAlone(m_lobbyChannel, ownUserId, command))
        return true;
    NZ_WARN(kLogCategory, "[Warning] CBaseDialog::sendToLobby: send failed");
    return false;
}

void CBaseDialog::sendThrownToLobby(uint32_t code)
{
    CmThrownMsg notice;
    notice.m_msgId = code;
    sendToLobby(notice);
}

int CBaseDialog::messageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags)
{
    if (m_frame) {
        if (!m_frame->isVisible())
            m_frame->showWindow(ShowState::Minimized);
        m_frame->showWindow(ShowState::Normal);
        platform::window::bringToForeground(*m_frame);
    }
    const int answer = platform::controls::MessageBox::show(m_frame, text, caption, flags);
    // The window went while the box was open: no timer of the table runs on
    // it any more (the one that asked may be among those due this frame).
    if (frameGone())
        for (size_t i = 0; i < kTimerCount; ++i)
            if (const DialogTimerSlot& t = GetTimerSlot(i); t.active)
                KillTimer(t.id);
    return answer;
}

void CBaseDialog::setFrameTitle(const std::u16string& text)
{
    if (m_frame)
        m_frame->setTitle(NzFoundation::CzString(text).utf8());
}

void CBaseDialog::openRechargePage()
{
    std::string url = platform::web::communityUrl("/recharge.html");
    if (!platform::web::openInBrowserOrTell(m_frame, url))
        NZ_WARN(kLogCategory, "[Warning] CBaseDialog::openRechargePage: [%s] could not be opened", url.c_str());
}

void CBaseDialog::flashFrame()
{
    if (m_frame && m_frame->isAlive())
        platform::window::flashWindow(*m_frame, platform::window::FlashMode::Briefly);
}

int32_t CBaseDialog::seatOfUser(uint32_t userId) const
{
    for (uint32_t s = 0; s < kMaxSeats; ++s)
        if (seatUserIds[s] == userId)
            return static_cast<int32_t>(s);
    return -1;
}

IgUserInfo* CBaseDialog::findUserInfo(uint32_t userId) const
{
    auto it = m_users.find(userId);
    return it == m_users.end() ? nullptr : it->second.get();
}

uint32_t CBaseDialog::countSeatedUsers() const
{
    uint32_t n = 0;
    for (uint32_t s = 0; s < kMaxSeats; ++s)
        n += seatUserIds[s] != 0;
    return n;
}

void CBaseDialog::setLobbyPipe(int readHandle, int writeHandle)
{
    m_pipeRead = readHandle;
    m_pipeWrite = writeHandle;
    // One channel for the life of the dialog: a frame that arrives in pieces
    // is completed by a later poll.
    if (readHandle != 0 && writeHandle != 0)
        m_lobbyChannel = CzPipeChannel(readHandle, writeHandle);
    SetTimer(kPollTimer, 10);
    // A table that waits sleeps until a channel has something (its frame is woken).
    if (m_frame && m_frame->isAlive() && m_watch.start(m_frame->id(), kMsgChannelReady))
        m_watch.arm(watchedPipe(), watchedSocket());
}

bool CBaseDialog::pollNeeded() const
{
    return !m_watch.running() || m_watch.signalled() || (dispatchEnabled && !m_messageQueue.empty())
           || !m_watch.watches(watchedPipe(), watchedSocket());
}

uint32_t CBaseDialog::msUntilWork() const
{
    bool poll = pollNeeded();
    uint32_t wait = MsUntilNextTimer(
        [&](uint32_t id) { return id == kPollTimer ? !poll : timerHasNoWork(id); });
    return wait == kNoTimerDue ? CuFrameMoveHandler::kIdle : wait;
}

void CBaseDialog::dispatchMessage(CzMessage& message, bool fromServer)
{
    while (CzCommandPtr command = message.takeCommand()) {
        if (frameGone())
            return;
        if (fromServer && answersReplacedJoin(*command))
            continue;
        m_changed = true;
        OnCommand(message.userId, *command);
    }
}

bool CBaseDialog::answersReplacedJoin(const CzCommand& command)
{
    // Only the answers to the player's own joins name a request. One for an
    // earlier join, which a newer seat from the lobby replaced before it was
    // answered, is no news: the seat it took or refused is not the player's
    // choice any more, and the newer join's answer follows.
    const bool notice = dynamic_cast<const CmThrownMsg*>(&command) != nullptr;
    if ((notice || dynamic_cast<const CmJoinGameCmdOp*>(&command)) && command.sourceId != 0
        && command.sourceId != m_joinRequest) {
        NZ_TRACE(kLogCategory, "CBaseDialog: the answer to a replaced join (%s) is dropped\n", command.getClassName());
        return true;
    }
    // But for its notices, the server speaks only to a connection whose join it took.
    if (!notice)
        m_serverJoined = true;
    return false;
}

void CBaseDialog::pollChannels()
{
    int last = 0;
    if (m_serverChannel.isValid()) {
        for (;;) {
            auto message = std::make_unique<CzMessage>();
            last = m_serverChannel.receive(*message);
            if (last != 0)
                break;
            m_messageQueue.push_back(std::move(message));
        }
        while (!m_messageQueue.empty() && dispatchEnabled && !frameGone()) {
            std::unique_ptr<CzMessage> front = std::move(m_messageQueue.front());
            m_messageQueue.pop_front();
            dispatchMessage(*front, true);
        }
        if (m_serverChannel.isValid() && !frameGone() && (m_serverBroken || last == kChannelClosed || last == kChannelError
                                          || m_serverChannel.isClosed())) {
            m_serverChannel.close();
            m_serverBroken = false;
            OnDisconnect();
        }
    }
    if (m_pipeRead != 0 && m_pipeWrite != 0) {
        CzMessage message;
        int r;
        while (!frameGone() && (r = m_lobbyChannel.receive(message)) == 0) {
            dispatchMessage(message, false);
            message.reset();
        }
        // A lobby that has gone reads as ready for ever: it is watched no more.
        m_lobbyGone = r == -1;
    }
    if (m_watch.running())
        m_watch.arm(watchedPipe(), watchedSocket());
}

void CBaseDialog::OnCommand(uint32_t userId, CzCommand& command)
{
    if (auto* join = dynamic_cast<CmJoinGameCmd*>(&command)) {
        onJoin(userId, *join);
    } else if (auto* info = dynamic_cast<CmSrvInfo*>(&command)) {
        uint16_t port = static_cast<uint16_t>(info->srvPort & 0xFFFF);
        if (info->m_srvAddress == serverAddress && port == serverPort && m_serverChannel.isValid())
            return;
        if (m_serverChannel.isValid())
            m_serverChannel.close();
        serverAddress = info->m_srvAddress;
        serverPort = port;
        if (!info->m_ticket.empty())
            m_ticket = info->m_ticket;
    } else if (dynamic_cast<CmQuitGame*>(&command)) {
        if (gameRunning == 1) {
            sendThrownToLobby(kCodeLeftDuringHand);
            if (m_frame)
                m_frame->postMessage(platform::window::MsgClose);
        } else {
            sendToGameSrv(command);
        }
    } else if (dynamic_cast<CmNeedReconnect*>(&command)) {
        CmReconnect again;
        sendToGameSrv(again);
        sendToLobby(command);
    } else if (dynamic_cast<CmNextGameCanStart*>(&command)) {
        OnNextGameCanStart();
    } else if (auto* leave = dynamic_cast<CmUserLeaveThisTable*>(&command)) {
        onUserLeave(*leave);
    } else if (dynamic_cast<CmUserLeaveGameServer*>(&command)) {
        if (gameRunning == 1)
            sendThrownToLobby(kCodeLeftDuringHand);
        if (m_frame)
            m_frame->postMessage(platform::window::MsgClose);
    }
}

void CBaseDialog::leaveOldTable()
{
    // A connection whose join the server has not answered yet holds no
    // table, and the server hears nothing else from it before that answer.
    if (m_serverJoined) {
        CmQuitGame quit;
        sendToGameSrv(quit);
    }
    closeTablePopups();
    if (m_chatPane)
        m_chatPane->exitTable();
    resetTable();
    resetGame();
    stopHandActivity();
}

void CBaseDialog::onJoin(uint32_t userId, const CmJoinGameCmd& join)
{
    if (m_serverChannel.isValid()) {
        if (gameRunning == 1) {
            sendThrownToLobby(kCodeLeftDuringHand);
            return;
        }
        leaveOldTable();
    }
    ownUserId = userId;
    m_lobbySeated = true;
    m_seatedChair = join.m_nChairId;
    m_handLeft = false;
    chairId = join.m_nChairId;
    ownSeat = static_cast<int32_t>(join.m_index & 0xFF);
    if (!join.m_checkString.empty())
        m_ticket = join.m_checkString;
    if (!m_serverChannel.isValid()) {
        m_serverChannel = CzMsgChannel();
        m_serverJoined = false;
        if (m_serverChannel.connect(serverAddress, serverPort) == -1) {
            setFrameTitle(u"连接服务器失败");
            readySent = 0;
            return;
        }
    }
    sendJoin(static_cast<uint32_t>(ownSeat));
    readySent = 0;
}

void CBaseDialog::sendJoin(uint32_t seat)
{
    CmJoinGameCmd join;
    join.m_nChairId = chairId;
    join.m_index = seat & 0xFF;
    join.m_checkString = m_ticket;
    join.requestId = m_joinRequest = m_joinRequest % 0xFFFFFFFEu + 1;
    sendToGameSrv(join);
}

void CBaseDialog::computeSeats()
{
    if (ownSeat < 0 || seatCount == 0)
        return;
    int32_t n = static_cast<int32_t>(seatCount);
    nextSeat = (ownSeat + 1) % n;
    previousSeat = (ownSeat + n - 1) % n;
    oppositeSeat = (ownSeat + n + 2) % n;
}

void CBaseDialog::showFrameForSeats()
{
    if (!m_frame)
        return;
    if (countSeatedUsers() == seatCount) {
        if (!m_frame->isVisible())
            m_frame->showWindow(ShowState::Minimized);
        m_frame->showWindow(ShowState::Normal);
        // Shown here, minimised on the screen by the player (a move while he
        // looked at the room): the window manager is asked to restore it.
        if (platform::window::reportOf(*m_frame).iconic)
            platform::window::askNativeAgain(*m_frame, ShowState::Normal);
        NZ_TRACE(kLogCategory, "CBaseDialog: every seat taken, the table is shown\n");
        // The first seat, the next after a leave and a move to another table
        // alike: the player chose the table in the lobby, which lies over it.
        if (std::exchange(m_seatWantsFront, false))
            bringFrameInFront();
    } else if (!m_frame->isVisible()) {
        m_frame->showWindow(ShowState::Minimized);
    }
}

void CBaseDialog::bringFrameInFront()
{
    m_inFrontSince = platform::window::WindowSystem::tickCount() | 1;
    m_inFrontMark = platform::window::keyboardMark();
    bringFrameInFrontOnceUp();
}

void CBaseDialog::bringFrameInFrontOnceUp()
{
    if (m_inFrontSince == 0 || !m_frame || frameGone())
        return stopBringingInFront();
    if (platform::window::bringInFrontOnceUp(*m_frame, m_inFrontMark)) {
        NZ_TRACE(kLogCategory, "CBaseDialog: the table is up, brought in front\n");
        return stopBringingInFront();
    }
    if (platform::window::WindowSystem::tickCount() - m_inFrontSince > kInFrontWaitMs)
        return stopBringingInFront();
    SetTimer(kInFrontTimer, kInFrontLookMs);
}

void CBaseDialog::stopBringingInFront()
{
    m_inFrontSince = 0;
    KillTimer(kInFrontTimer);
}

void CBaseDialog::addTablePopup(platform::window::Window* popup, std::function<void()> close)
{
    if (popup)
        m_popups.push_back({popup, std::move(close)});
}

void CBaseDialog::closeTablePopups()
{
    for (TablePopup& p : m_popups) {
        if (!p.window->isAlive())
            continue;
        // Told even when hidden already: a game's own clearing may have hidden
        // the history without giving its button back.
        if (p.close)
            p.close();
        else
            p.window->showWindow(ShowState::Hidden);
    }
}

void CBaseDialog::hideFrame()
{
    m_seatWantsFront = false;
    stopBringingInFront();
    closeTablePopups();
    if (!m_frame)
        return;
    m_frame->showWindow(ShowState::Minimized);
    m_frame->showWindow(ShowState::Hidden);
}

void CBaseDialog::OnJoinGameCmdOp(const CmJoinGameCmdOp& reply)
{
    chatRoomId = reply.m_chatRoomId;
    uint32_t seats = std::min(seatCount, std::min(reply.m_seatCount, kMaxSeats));
    for (uint32_t i = 0; i < seats; ++i) {
        seatUserIds[i] = reply.m_seats[i];
        if (reply.m_seats[i] == ownUserId)
            ownSeat = static_cast<int32_t>(i);
    }
    for (uint32_t i = 0; i < seats; ++i)
        if (seatUserIds[i] != 0) {
            CmUserInfo ask;
            ask.userId = seatUserIds[i];
            ask.infoMask = 13;
            sendToGameSrv(ask);
        }
    computeSeats();
    if (reply.m_userId == ownUserId) {
        m_seatWantsFront = true;
        CmJoinGameCmdOp copy;
        copy.m_seatCount = reply.m_seatCount;
        std::copy(std::begin(reply.m_seats), std::end(reply.m_seats), copy.m_seats);
        copy.m_userId = reply.m_userId;
        copy.m_chairId = reply.m_chairId;
        copy.m_chatRoomId = reply.m_chatRoomId;
        sendToLobby(copy);
    }
    showFrameForSeats();
}

void CBaseDialog::applyUserInfo(IgUserInfo& record, const CmUserInfoOp& reply)
{
    CgUserData& d = record.data;
    if (reply.m_mask & 0x01) {
        d.nickname = reply.m_nikeName;
        d.sex = static_cast<char16_t>(reply.m_sex);
        d.empiricalValue = reply.m_empiricalValue;
        d.modelId = reply.m_modelId;
        d.clothesId = reply.m_clothesId;
        d.word4 = reply.m_picture;
        d.word5 = reply.m_level;
    }
    if (reply.m_mask & 0x04) {
        d.goldCredit = static_cast<int64_t>(reply.m_goldCredit);
        d.word6 = static_cast<uint32_t>(reply.m_wealth2);
    }
    if (reply.m_mask & 0x20) {
        d.entries.clear();
        for (uint32_t i = 0; i < reply.m_itemCount; ++i) {
            CgUserEntry e;
            for (int k = 0; k < 3; ++k)
                e.values[k] = reply.m_items[k][i];
            if (i < reply.m_itemTexts.size())
                e.text = reply.m_itemTexts[i];
            d.entries.push_back(e);
        }
    }
}

void CBaseDialog::OnUserInfoOp(const CmUserInfoOp& reply)
{
    auto it = m_users.find(reply.m_userId);
    if (it != m_users.end()) {
        applyUserInfo(*it->second, reply);
        return;
    }
    auto record = std::make_unique<CgUser>();
    applyUserInfo(*record, reply);
    m_users.emplace(reply.m_userId, std::move(record));
    if (seatOfUser(reply.m_userId) != ownSeat || !m_chatPane)
        return;
    NzFoundation::CzXmlTree config;
    NzFoundation::CzString address;
    if (config.load("AtriumConfig.xml"))
        address = config.textAt("config/chatSrv/ip");
    m_chatPane->setOwner(&m_chatOwner);
    m_chatPane->setNickName(reply.m_nikeName);
    m_chatPane->setUserId(ownUserId);
    m_chatPane->setTicket(m_ticket);
    if (!address.empty())
        m_chatPane->connectChatSrv(address, chatServerPort());
    m_chatPane->setTableId(chatRoomId);
}

void CBaseDialog::OnThrownMsg(const CmThrownMsg& notice)
{
    if (notice.m_msgId == 3016)
        SetTimer(kRejoinTimer, 100);
    else if (notice.m_msgId == 3006)
        messageBox(u"财富不足,无法加入游戏!", u"", 0x30);
}

void CBaseDialog::OnUserLeaveThisTable(const CmUserLeaveThisTable& notice)
{
    uint32_t userId = notice.m_userId;
    NZ_TRACE(kLogCategory, "CBaseDialog: user %u left seat %d of the table\n", userId, seatOfUser(userId));
    for (uint32_t s = 0; s < kMaxSeats; ++s)
        if (seatUserIds[s] == userId)
            seatUserIds[s] = 0;
    m_users.erase(userId);
    if (userId == ownUserId)
        hideFrame();
}

void CBaseDialog::onUserLeave(const CmUserLeaveThisTable& notice)
{
    // The player's own leave counts for the chair he sits on: one he left
    // himself, or before the lobby seated him elsewhere on this server (its
    // notice comes after the new join), is left already.
    const bool own = notice.m_userId == ownUserId;
    if (own && (m_seatedChair == 0 || notice.m_chairId != m_seatedChair)) {
        NZ_TRACE(kLogCategory, "CBaseDialog: the leave of chair %u, which the player sits on no more, changes nothing\n",
                 notice.m_chairId);
        return;
    }
    CElCockSurface* clock = turnClock();
    if (clock)
        clock->stop();
    seatLeaving();
    if (own) {
        m_seatedChair = 0;
        showLeaveReason(notice.m_leaveReason);
        resetGame();
        clearOwnSeat();
        resetTable();
        stopHandActivity();
        closeChatPane();
    } else if (findUserInfo(notice.m_userId)) {
        clearRivalSeat(notice.m_userId);
    }
    // The message box's loop may have run the table's timers.
    if (clock)
        clock->stop();
    OnUserLeaveThisTable(notice);
}

void CBaseDialog::showLeaveReason(uint8_t reason)
{
    if (std::u16string text = leaveReasonText(reason); !text.empty())
        messageBox(text, u"", 0);
}

void CBaseDialog::resetTable()
{
    gameRunning = 0;
    entrusted = 0;
    dispatchEnabled = 1;
    readySent = 0;
    ownSeat = nextSeat = previousSeat = -1;
    std::fill(std::begin(seatUserIds), std::end(seatUserIds), 0u);
    std::fill(std::begin(scoreChanges), std::end(scoreChanges), int64_t{0});
    std::fill(std::begin(scoreExtras), std::end(scoreExtras), 0u);
    m_users.clear();
}

void CBaseDialog::sendReady()
{
    // Ready for the next hand, the player plays it himself.
    if (CuTakeOverDlg* overlay = takeOverOverlay(); overlay && overlay->isModal())
        overlay->closeModal();
    if (readySent == 1) {
        if (readyButton)
            readyButton->SetVisible(false);
        return;
    }
    CmGameReady ready;
    ready.setUserId(ownUserId);
    sendToGameSrv(ready);
    if (readyButton)
        readyButton->SetVisible(false);
    readySent = 1;
}

void CBaseDialog::OnNextGameCanStart()
{
    // A take-over ends with its hand: its overlay would keep the ready button
    // from the player (closing it gives the play back to the player).
    if (CuTakeOverDlg* overlay = takeOverOverlay(); overlay && overlay->isModal())
        overlay->closeModal();
    resetForNextHand();
    showReadyButton();
    SetTimer(kRefreshTimer, 3000);
}

void CBaseDialog::takeOverReleased()
{
    if (gameRunning != 0 && ownTurnOpen())
        resumeOwnTurn();
}

void CBaseDialog::notifyQuitDeclined()
{
    // A question the end of the session closed: the player has left already.
    if (!m_handLeft)
        sendThrownToLobby(kCodeQuitDeclined);
}

void CBaseDialog::tellLobbyLeft()
{
    if (!m_lobbySeated)
        return;
    CmQuitGame quit;
    sendToLobby(quit);
    m_lobbySeated = false;
}

void CBaseDialog::leaveRunningHand()
{
    tellLobbyLeft();
    m_handLeft = true;
}

void CBaseDialog::leaveForGood()
{
    if (gameRunning == 1)
        leaveRunningHand();
    else
        tellLobbyLeft();
}

bool CBaseDialog::frameGone() const { return m_frame && !m_frame->isAlive(); }

void CBaseDialog::quitTable()
{
    if (gameRunning == 1) {
        if (!confirmQuit()) {
            notifyQuitDeclined();
            return;
        }
        leaveRunningHand();
        if (m_frame)
            m_frame->postMessage(kMsgDestroyFrame);
        return;
    }
    CmQuitGame quit;
    sendToGameSrv(quit);
    m_seatedChair = 0;
    if (m_chatPane)
        m_chatPane->exitTable();
    resetTable();
    resetGame();
    stopHandActivity();
    m_lobbySeated = true; // each quit is told, even a repeated one
    tellLobbyLeft();
    hideFrame();
}

void CBaseDialog::OnDisconnect()
{
    NZ_TRACE(kLogCategory, "CBaseDialog::OnDisconnect: the reconnect question is open\n");
    int answer = messageBox(u"与服务器的连接断开，是否重连？", u"提示", platform::controls::BoxYesNo);
    // The window went while the question was open (closed, or the session
    // ended): the program ends, and its end told the lobby.
    if (frameGone())
        return;
    if (answer != platform::controls::ResultYes) {
        quitTable();
        return;
    }
    // The lost hand is over: its table is cleared (with all the hand had
    // running: its dealing, clocks and movies), and what the old
    // connection left undispatched goes with it, before the new connection
    // exists, so that the join is the first thing the server hears (a server
    // that restarted knows no one until then).
    int32_t kept = ownSeat;
    m_messageQueue.clear();
    resetTable();
    resetGame();
    resetTableView();
    stopHandActivity();
    ownSeat = kept;
    m_serverChannel = CzMsgChannel();
    m_serverJoined = false;
    if (m_serverChannel.connect(serverAddress, serverPort) == -1) {
        messageBox(u"连接不上服务器", u"", platform::controls::BoxOk);
        return;
    }
    sendJoin(kept < 0 ? 0 : static_cast<uint32_t>(kept));
}

}

namespace cardgame {

bool CBaseDialog::askQuitQuestion(uint32_t dialogId, uint32_t bitmapId, uint32_t pressedBitmapId)
{
    return cardgame::askQuitQuestion(m_frame, dialogId, bitmapId, pressedBitmapId);
}

void CBaseDialog::takePicture(const std::string& name, std::vector<platform::window::Window*> windows,
                              std::vector<std::vector<toolkit::ShotPixels>> expected)
{
    if (!m_view)
        return;
    m_view->shots().request(name, std::move(windows), std::move(expected));
    // The picture is taken from a drawn frame: one is drawn even if nothing else changes.
    m_view->requestFrame();
}

void CBaseDialog::pictureHandEnd(CuRecordPopup* resultPopup)
{
    if (!m_view)
        return;
    takePicture("handend", {m_frame, resultPopup}, {{}, CuRecordPopup::recordsDrawn()});
}

void CBaseDialog::offerAutoPilot(uint32_t timerId, uint32_t ms)
{
    if (!autoPilot || entrusted)
        return;
    takePicture("midhand", {m_frame});
    SetTimer(timerId, ms);
}

void CBaseDialog::onAutoPilotTimer(uint32_t timerId)
{
    if (m_view && m_view->shots().pending())
        return;
    KillTimer(timerId);
    autoPilotMove();
}

}
