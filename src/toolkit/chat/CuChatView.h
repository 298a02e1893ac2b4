#pragma once
// The chat pane of the game clients: a child window with a line log (a page
// view), an input box of 100 characters and a send button. It keeps its own
// TCP connection to the chat server, enters the room or table its owner
// names, sends typed lines as CmChat and shows the lines that come back.
// Everything runs from window timers on the UI thread:
//   timer 1 (1000 ms)   connection check; reconnects after a failure
//   timer 2 (200 ms)    send throttle: the input box comes back after a line
//   timer 3000 (100 ms) receive poll, one frame per tick
// States: disconnected (input disabled) -> connecting (timer 1) -> connected
// (timer 3000, input enabled, room or table entered again) -> back to
// connecting when a receive fails.
//
// Every text from the network is escaped before it reaches the page
// (CuChatLineLog). A line that arrives while the pane is hidden is shown all
// the same and the owner (IuChatOwner) is told.
//
// The owner registers the pane as a message filter of its loop, so Enter in
// the input box sends. UI thread only.

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/controls/ControlImage.h"
#include "platform/controls/EditBox.h"
#include "platform/controls/PushButton.h"
#include "platform/window/Window.h"
#include "toolkit/CuMessageLoop.h"
#include "toolkit/web/CuChatLineLog.h"

#include <cstdint>
#include <deque>
#include <string>

class IuChatOwner;
class IuHtmlContentView;

namespace NzMessaging {
class CzCommand;
}

class CuChatView : public platform::window::Window, public IuMessageFilter {
public:
    static constexpr uint32_t kSendButtonId = 10;
    static constexpr uint32_t kInputId = 20;
    static constexpr uint32_t kConnectTimer = 1;
    static constexpr uint32_t kSendTimer = 2;
    static constexpr uint32_t kReceiveTimer = 3000;
    static constexpr uint32_t kConnectMs = 1000;
    static constexpr uint32_t kSendMs = 200;
    static constexpr uint32_t kReceiveMs = 100;
    static constexpr uint32_t kInputLimit = 100;
    static constexpr size_t kMaxRead = 2000;
    static constexpr uint32_t kDefaultPort = 20000;
    static constexpr size_t kRecentLines = 50;

    CuChatView();
    ~CuChatView() override;

    // Creates the pane and its three children (send button, input box, log).
    bool create(platform::window::Window& parent, const platform::window::WindowRect& rect,
                uint32_t style = platform::window::StyleChild | platform::window::StyleVisible);

    // What the owner fills in.
    void setOwner(IuChatOwner* owner) { m_owner = owner; }
    void setNickName(const NzFoundation::CzString& name) { m_nickName = name; }
    void setUserId(uint32_t id) { m_userId = id; }
    void setExtraValue(uint32_t value) { m_extra = value; }
    // The send button's picture; without one it shows its text.
    void setSendImage(platform::controls::ControlImage image);

    // Closes an open channel, keeps address and port and, once the window
    // exists, starts connecting (timer 1) with the input box disabled.
    void connectChatSrv(const NzFoundation::CzString& address, uint32_t port);
    void setTableId(uint32_t id) { m_tableId = id; }
    // The seat ticket the pane presents when it enters (a chat server that
    // shares the servers' key admits only its holder, to the place it names).
    void setTicket(const NzFoundation::CzString& ticket) { m_ticket = ticket; }
    // Keeps the room and, connected, enters it; a name shows "进入<name>".
    void enterRoom(uint32_t roomId, const NzFoundation::CzString& roomName);
    // A table id other than 0 is kept and, connected, entered.
    void enterTable(uint32_t tableId);
    // Leaves the table when one is set (the id stays).
    void exitTable();
    // The input box has the keyboard focus (table views leave keys to it).
    bool hasFocus() const;
    void appendLine(const NzFoundation::CzString& sender, const NzFoundation::CzString& text);
    // Empties the line log.
    void clearLines();
    // The last lines shown, "sender：text" (for owners that watch the talk, and tests).
    const std::deque<std::u16string>& recentLines() const { return m_recent; }
    // Sends the command in a frame with the own user id. True when it was
    // sent; false without a channel or command, or when the send failed (a
    // failed send also starts a new connection).
    bool sendChatCommand(NzMessaging::CzCommand* command);
    // Sends the input box's line, empties it and holds it for timer 2.
    void onSend();

    // Enter in the input box clicks the send button.
    bool preTranslateMessage(platform::window::Message& message) override;
    // Typing on the table writes into the chat: while the pane shows, a
    // character the input box does not get itself goes to it and Return sends.
    void takeTableKeys(const platform::window::Message& message);

    // For owners and tests.
    platform::controls::EditBox& input() { return m_input; }
    platform::controls::PushButton& sendButton() { return m_send; }
    IuHtmlContentView* logView() const { return m_view; }
    bool isConnected() const { return m_connected; }
    uint32_t roomId() const { return m_roomId; }
    uint32_t tableId() const { return m_tableId; }
    const NzFoundation::CzString& address() const { return m_address; }
    uint32_t port() const { return m_port; }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void layout();
    void startConnect();
    void onConnectTimer();
    void onReceiveTimer();
    void handleCommand(NzMessaging::CzCommand& command);
    void destroyChildren();

    platform::controls::PushButton m_send;
    platform::controls::EditBox m_input;
    IuHtmlContentView* m_view = nullptr;
    CuChatLineLog m_log;
    IuChatOwner* m_owner = nullptr;

    NzFoundation::CzString m_address;
    NzFoundation::CzString m_nickName;
    NzFoundation::CzString m_roomName;
    NzFoundation::CzString m_ticket;
    uint32_t m_port = kDefaultPort;
    uint32_t m_roomId = 0;
    uint32_t m_tableId = 0;
    uint32_t m_extra = 0;
    uint32_t m_userId = 0;
    NzMessaging::CzMsgChannel m_channel;
    bool m_connected = false;
    platform::controls::ControlImage m_sendImage;
    std::deque<std::u16string> m_recent;
};
