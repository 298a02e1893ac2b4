#pragma once
// A chat pane reduced to its wire traffic: connects to chatd on loopback,
// sends the enter, exit and chat commands with a frame user id of its choice,
// and collects what comes back.

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"

#include <cstdint>
#include <deque>
#include <vector>

class ChatTestClient {
public:
    ChatTestClient(uint16_t port, uint32_t userId, NzFoundation::CzString name);
    ~ChatTestClient();
    ChatTestClient(const ChatTestClient&) = delete;
    ChatTestClient& operator=(const ChatTestClient&) = delete;

    bool connect();
    void disconnect();

    int send(NzMessaging::CzCommand& command, uint32_t headerUserId);
    int send(NzMessaging::CzCommand& command) { return send(command, m_userId); }
    int sendMessage(NzMessaging::CzMessage& message);
    int sendRaw(const std::vector<uint8_t>& bytes);

    void enterRoom(uint32_t roomId);
    void exitRoom(uint32_t roomId);
    void enterTable(uint32_t roomId, uint32_t tableId);
    void exitTable(uint32_t roomId, uint32_t tableId);
    // A line as the pane builds it.
    void say(const NzFoundation::CzString& text);

    // The next command the server sent, or null when none came within the
    // wait or the connection is gone.
    NzMessaging::CzCommandPtr next(int timeoutMs = 10000);
    // Reads until a chat line with this text arrives; false when none came.
    bool waitForLine(const NzFoundation::CzString& text);
    // True once the server has closed the connection (within the wait).
    bool waitClosed(int timeoutMs = 10000);

    uint32_t userId() const { return m_userId; }
    const NzFoundation::CzString& name() const { return m_name; }

    // The room and table ids the pane writes into its lines.
    uint32_t roomId = 0;
    uint32_t tableId = 0;

private:
    bool pump(int timeoutMs);

    uint16_t m_port;
    uint32_t m_userId;
    NzFoundation::CzString m_name;
    NzMessaging::CzMsgChannel m_channel;
    bool m_closed = false;
    std::deque<NzMessaging::CzCommandPtr> m_received;
};
