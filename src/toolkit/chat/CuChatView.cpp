/*
 * Runs the chat pane as a small state machine driven by window messages. handleMessage sends timer
 * ticks to onConnectTimer and onReceiveTimer and the button's command to onSend; received commands
 * pass through handleCommand to appendLine and the log. m_connected, m_channel and the timers
 * describe one state together, so code that changes one has to bring the others along, as
 * startConnect does. create() starts no connection: connectChatSrv has to be called once the
 * window exists.
 */
#include "toolkit/chat/CuChatView.h"

#include "toolkit/flash/CuPopupSysCommand.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "platform/controls/ControlMessages.h"
#include "platform/window/WindowSystem.h"
#include "foundation/core/CzLog.h"
#include "toolkit/chat/IuChatOwner.h"
#include "toolkit/web/CuHtmlContentView.h"
#include "foundation/core/LogModules.h"

using namespace platform::window;
using namespace platform::controls;
using NzFoundation::CzString;

namespace {
inline constexpr NzFoundation::CzLogCategory kChatLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Toolkit, NzFoundation::LogModule::ChatView);
constexpr int kSendTimeoutMs = 100;
// Height of the strip kept free below the log. In a pane 200 high the log ends at 173 and the
// input box and button run from 174 to 199, which leaves one pixel row above and below them.
constexpr int32_t kBarHeight = 27;
}

CuChatView::CuChatView() = default;

CuChatView::~CuChatView()
{
    // Closing the channel is all: the server drops the membership with it.
    m_channel.close();
    destroy();
    // MsgDestroy may have run this already; m_view is null then, so the view is not destroyed
    // twice.
    destroyChildren();
}

bool CuChatView::create(Window& parent, const WindowRect& rect, uint32_t style)
{
    if (!createChild(parent, rect, style))
        return false;
    int32_t w = rect.width(), h = rect.height();
    // Right-aligned, 50 wide: in a pane of 300 by 200 it covers x 249 to 299 and y 174 to 199, and
    // the input box ends where it begins.
    m_send.create(*this, {w - 51, h - 26, w - 1, h - 1}, kSendButtonId);
    m_send.setText(u"发送");
    m_send.setDefault(true);
    m_send.setImage(m_sendImage);
    m_input.create(*this, {1, h - 26, w - 51, h - 1}, kInputId);
    m_input.sendMessage(MsgLimitText, kInputLimit, 0);
    CuHtmlContentView* view = CuHtmlContentView::create();
    if (view && view->createWindow(*this, {0, 0, w, std::max(0, h - kBarHeight)})) {
        m_view = view;
    } else if (view) {
        view->destroy();
        NZ_ERROR(kChatLog, "[Error] CuChatView::create(); the line log's view could not be made\n");
    }
    // A view that could not be made costs only the log: m_view stays null and create() still
    // succeeds, so code that uses m_view has to test it.
    m_log.setView(m_view);
    layout();
    return true;
}

void CuChatView::setSendImage(ControlImage image)
{
    // A copy is kept because the picture may be set before the button exists; create() applies it
    // then.
    m_sendImage = image;
    m_send.setImage(std::move(image));
}

void CuChatView::destroyChildren()
{
    if (m_view) {
        // The log lets go of the view and m_view is cleared before the view is destroyed, so
        // nothing that runs during its destruction, layout() for instance, can reach it.
        m_log.setView(nullptr);
        IuHtmlContentView* view = m_view;
        m_view = nullptr;
        view->destroy();
    }
    m_input.destroy();
    m_send.destroy();
}

void CuChatView::layout()
{
    int32_t w = windowRect().width(), h = windowRect().height();
    if (w <= 0 || h <= 0)
        return;
    if (m_view)
        m_view->window().moveWindow({0, 0, w, std::max(0, h - kBarHeight)});
    // The inner max keeps the width from going negative: a pane 40 wide gives a right edge of 1,
    // an empty box, while one 300 wide gives 249.
    m_input.moveWindow({1, h - 26, 1 + std::max(0, w - 52), h - 1});
    m_send.moveWindow({w - 51, h - 26, w - 1, h - 1});
}

void CuChatView::startConnect()
{
    // Back to the connecting state: polling stops before the channel is closed and reused, and
    // timer 1 then runs until onConnectTimer sees the connection stand.
    m_connected = false;
    killTimer(kReceiveTimer);
    m_channel.close();
    // A refused start (a name that does not resolve) is noticed by timer 1.
    m_channel.nonBlockConnect(m_address.utf8().c_str(), static_cast<uint16_t>(m_port));
    setTimer(kConnectTimer, kConnectMs);
    m_input.setEnabled(false);
}

void CuChatView::connectChatSrv(const CzString& address, uint32_t port)
{
    m_channel.close();
    m_connected = false;
    // address can be m_address itself, since sendChatCommand reconnects with the pane's own
    // values.
    m_address = address;
    m_port = port;
    if (isAlive())
        startConnect();
}

void CuChatView::enterRoom(uint32_t roomId, const CzString& roomName)
{
    m_roomId = roomId;
    m_roomName = roomName;
    // While connecting the room is only kept: the connect enters it.
    if (!m_connected)
        return;
    CmChatEnterRoom enter;
    enter.m_value = roomId;
    enter.m_ticket = m_ticket;
    // The "entered" line is written only after a successful send; a failed one has already started
    // a reconnection, which enters the kept room again.
    if (sendChatCommand(&enter) && !roomName.empty())
        m_log.appendRoomEntered(roomName);
}

void CuChatView::enterTable(uint32_t tableId)
{
    // 0 stands for no table, so it neither replaces the kept id nor is sent.
    if (tableId == 0)
        return;
    m_tableId = tableId;
    if (!m_connected)
        return;
    CmChatEnterTable enter;
    enter.m_first = m_roomId;
    enter.m_second = tableId;
    enter.m_ticket = m_ticket;
    sendChatCommand(&enter);
}

void CuChatView::exitTable()
{
    if (m_tableId == 0)
        return;
    CmChatExitTable exit;
    exit.m_first = m_roomId;
    exit.m_second = m_tableId;
    // m_connected is not asked here; sendChatCommand drops the command when the channel is not
    // valid.
    sendChatCommand(&exit);
}

bool CuChatView::hasFocus() const { return m_input.hasFocus(); }

void CuChatView::appendLine(const CzString& sender, const CzString& text)
{
    if (!isVisible() && m_owner)
        m_owner->notifyChatActivity();
    m_log.appendLine(sender, text);
    m_recent.push_back(sender.text() + u"：" + text.text());
    // One line is added per call, so dropping one is enough to hold the limit: the 51st line
    // pushes out the first.
    if (m_recent.size() > kRecentLines)
        m_recent.pop_front();
}

void CuChatView::clearLines()
{
    m_recent.clear();
    if (m_view)
        m_view->navigate(CzString(u"about:blank"));
}

bool CuChatView::sendChatCommand(NzMessaging::CzCommand* command)
{
    if (!command || !m_channel.isValid())
        return false;
    NzMessaging::CzMessage message;
    message.userId = m_userId;
    message.setCommand(*command);
    if (m_channel.send(message, kSendTimeoutMs) == NzMessaging::kChannelOk)
        return true;
    // The line is lost; the connection is made anew.
    connectChatSrv(m_address, m_port);
    return false;
}

void CuChatView::onSend()
{
    std::u16string text = m_input.getText(kMaxRead);
    if (text.empty())
        return;
    CmChat line;
    line.m_words[0] = m_userId;
    line.m_words[1] = m_roomId;
    line.m_words[2] = m_tableId;
    line.m_name = m_nickName;
    line.m_text = CzString(text);
    line.m_tail = m_extra;
    sendChatCommand(&line);
    // The box is emptied and held for 200 ms whatever the send returned, which also keeps two
    // lines at least that far apart.
    m_input.setText(u"");
    m_input.setFocus();
    m_input.setEnabled(false);
    setTimer(kSendTimer, kSendMs);
}

bool CuChatView::preTranslateMessage(Message& message)
{
    if (message.id == MsgKeyDown && message.wParam == KeyReturn && m_input.isAlive() &&
        message.window == m_input.id()) {
        // The click goes through the button, so Enter and the mouse share one path: MsgCommand,
        // then onSend.
        m_send.sendMessage(MsgButtonClick);
        return true;
    }
    return false;
}

void CuChatView::takeTableKeys(const Message& message)
{
    if (!isAlive() || !isVisible())
        return;
    // A character the input box does not get itself: the focus it keeps in
    // the pane's own window does not take keys typed on the table.
    if (message.id == MsgChar && message.window != m_input.id())
        m_input.sendMessage(MsgChar, message.wParam, message.lParam);
    // Return in the input box itself is preTranslateMessage's.
    if (message.id == MsgKeyDown && message.wParam == KeyReturn && message.window != m_input.id())
        m_send.click();
}

void CuChatView::onConnectTimer()
{
    // 0 means connected. -1 and -5 lead to a new attempt below; with another result timer 1 simply
    // asks again a second later.
    int r = m_channel.isConnected(0);
    if (r == 0) {
        // Killed before the room is entered: if that send fails, startConnect sets timer 1 again,
        // and a later kill would stop the reconnection.
        killTimer(kConnectTimer);
        setTimer(kReceiveTimer, kReceiveMs);
        // Has to be set before enterRoom or enterTable, which otherwise only keep their ids. A
        // room goes before a table: with both set, only the room is entered here.
        m_connected = true;
        m_log.appendSpacer();
        m_input.setEnabled(true);
        if (m_roomId != 0)
            enterRoom(m_roomId, m_roomName);
        else if (m_tableId != 0)
            enterTable(m_tableId);
        return;
    }
    if (r == -1 || r == -5)
        startConnect(); // closes the failed channel; timer 1 keeps running
}

void CuChatView::onReceiveTimer()
{
    if (!m_channel.isValid())
        return;
    NzMessaging::CzMessage message;
    int r = m_channel.receive(message);
    if (r == NzMessaging::kChannelOk) {
        // One frame can carry several commands; they are handled in order until none is left.
        while (NzMessaging::CzCommandPtr command = message.takeCommand())
            handleCommand(*command);
        return;
    }
    // Results other than these two leave the connection as it is until the next poll.
    if (r == NzMessaging::kChannelClosed || r == NzMessaging::kChannelError) {
        m_channel.close();
        m_connected = false;
        killTimer(kReceiveTimer);
        m_input.setEnabled(false);
        // No new connection is begun here; onConnectTimer looks at the channel after 1000 ms and
        // decides.
        setTimer(kConnectTimer, kConnectMs);
    }
}

void CuChatView::handleCommand(NzMessaging::CzCommand& command)
{
    // Commands of other types are ignored.
    if (auto* line = dynamic_cast<CmChat*>(&command))
        appendLine(line->m_name, line->m_text);
    else if (dynamic_cast<CmChatError*>(&command))
        m_log.appendBlocked();
}

intptr_t CuChatView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled)
{
    handled = true;
    switch (msg) {
    case MsgWindowPosChanged:
        handled = false; // the default sends MsgMove and MsgSize
        layout();
        return 0;
    case MsgSetFocus:
        m_input.setFocus();
        return 0;
    case MsgSysCommand:
        // As the other popups: the close box minimises, the maximise box restores.
        handled = handlePopupSysCommand(*this, static_cast<uint32_t>(wParam));
        return 0;
    case MsgDestroy:
        destroyChildren();
        return 0;
    case MsgCommand:
        if (commandId(wParam) == kSendButtonId && commandCode(wParam) == NotifyButtonClicked)
            onSend();
        return 0;
    case MsgTimer:
        switch (wParam) {
        case kConnectTimer: onConnectTimer(); break;
        case kSendTimer:
            // A window timer repeats until it is killed, and the hold is to end once.
            killTimer(kSendTimer);
            // Only a connected pane takes input again; a failed send has
            // started a reconnection that enables it when it is through.
            if (m_connected) {
                m_input.setEnabled(true);
                m_input.setFocus();
            }
            break;
        case kReceiveTimer: onReceiveTimer(); break;
        default: break;
        }
        return 0;
    default:
        handled = false;
        return 0;
    }
}
