#pragma once
// A chat pane reduced to its wire traffic: connects to chatd on loopback,
// sends the enter, exit and chat commands with a frame user id of its choice,
// and collects what comes back.

#include "FrameTestClient.h"

#include "foundation/core/CzString.h"

#include <cstdint>
#include <vector>

class ChatTestClient : public FrameTestClient {
public:
    ChatTestClient(uint16_t port, uint32_t userId, NzFoundation::CzString name);

    int send(NzMessaging::CzCommand& command, uint32_t headerUserId);
    int send(NzMessaging::CzCommand& command) { return send(command, m_userId); }

    void enterRoom(uint32_t roomId);
    void exitRoom(uint32_t roomId);
    void enterTable(uint32_t roomId, uint32_t tableId);
    void exitTable(uint32_t roomId, uint32_t tableId);
    // A line as the pane builds it.
    void say(const NzFoundation::CzString& text);

    // Reads until a chat line with this text arrives; false when none came.
    bool waitForLine(const NzFoundation::CzString& text);

    uint32_t userId() const { return m_userId; }
    const NzFoundation::CzString& name() const { return m_name; }

    // The room and table ids the pane writes into its lines.
    uint32_t roomId = 0;
    uint32_t tableId = 0;

private:
    uint32_t m_userId;
    NzFoundation::CzString m_name;
};
