#pragma once
// The chat server of the game clients' chat panes: connections enter a room
// (by room id) or a table (by room id and table id) and each CmChat a member
// sends goes to every member of that room or table, the sender included (a
// pane shows only the lines that come back from the server). A connection is
// in at most one room and one table; a lost connection leaves both.
//
// Who speaks is taken from the connection, never from the command: the user
// id is the frame header's user id of the connection's first frame (a first
// frame without one closes the connection) and never changes afterwards; the
// name is the nickname of its seat ticket (without a key: the one its first
// accepted line gave), cut to a length cap. Every
// relayed line carries that user id, the room and table it was said in, and
// that name in place of what the sender wrote; the other words and the text
// pass unchanged (the receiving pane escapes the text).
//
// With a ticket key (the one the lobby and game servers share), entering
// takes proof: the enter command must carry a ticket of the connection's user
// for that room (the lobby's room ticket, whose chair id / 10000 is the room
// id) or for a chair of that table (the seat ticket; the chair's table comes
// from the same chair layout the game servers use), so nobody can enter as
// someone else or listen where he has no seat. Without a key the identity is bound to the connection but not proven.
//
// Refused lines are answered with CmChatError (codes below): a line before
// entering, a text over the length cap, a line beyond the connection's
// budget. Other odd input (an empty line, entering id 0, leaving what was not
// entered, a command that is not a chat command) is logged and ignored;
// bytes that are not frames, and too many refusals, close the connection.
//
// Threads: everything runs on the loop thread of run(), except stop().

#include "servers/chatd/ChatConfig.h"
#include "servers/common/LineBudget.h"
#include "servers/common/ChairLayout.h"
#include "servers/common/FrameServer.h"
#include "servers/common/SeatTicket.h"

#include "foundation/core/CzString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CmChat;

namespace chatd {

using Connection = servers::FrameConnection;

class ChatServer : public servers::FrameServerHandler {
public:
    // Codes of the CmChatError the server answers a refused line with.
    static constexpr uint32_t kErrorNotEntered = 1; // no room or table entered
    static constexpr uint32_t kErrorTooLong = 2;    // text over the length cap
    static constexpr uint32_t kErrorTooFast = 3;    // line budget used up
    static constexpr uint32_t kErrorNoTicket = 4;   // enter without a valid ticket
    // A connection refused this often is closed: each refusal is a log line,
    // and one frame may carry thousands of commands.
    static constexpr uint32_t kMaxRefusals = 64;

    // key: when given, entering a room or table needs a ticket signed with it.
    explicit ChatServer(ChatConfig config, std::optional<servers::TicketKey> key = std::nullopt);
    ~ChatServer() override;
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    bool listen() { return m_frames.listen(m_config.bindAddress, m_config.port); }
    // Chairs named by the lobby's location tree; false when the file does not load.
    bool useLocations(const std::string& path) { return m_chairs.load(path); }
    uint16_t port() const { return m_frames.port(); }
    void run() { m_frames.run(); }
    // Any thread, or a signal handler.
    void stop() { m_frames.stop(); }

    // servers::FrameServerHandler
    void onCommand(Connection& conn, NzMessaging::CzCommand& command, uint32_t headerUserId) override;
    void onClosed(Connection& conn) override;

private:
    // A room is {roomId, 0}; a table is {roomId, tableId} with tableId != 0.
    struct GroupKey {
        uint32_t roomId = 0;
        uint32_t tableId = 0;
        auto operator<=>(const GroupKey&) const = default;
    };
    struct Member {
        bool hasRoom = false;
        bool hasTable = false;
        GroupKey room;
        GroupKey table;
        uint32_t refusals = 0;
        bool named = false;
        NzFoundation::CzString name;
        servers::LineBudget budget;
    };

    bool bindIdentity(Connection& conn, uint32_t headerUserId);
    void handleEnter(Connection& conn, bool table, GroupKey key, const NzFoundation::CzString& ticket);
    // True when the ticket admits the connection; names the member from it.
    bool admitted(Connection& conn, bool table, GroupKey key, const NzFoundation::CzString& ticket);
    void cutName(NzFoundation::CzString& name) const;
    void handleExit(Connection& conn, bool table, GroupKey key);
    void handleLine(Connection& conn, CmChat& line);
    void refuse(Connection& conn, const char* why);
    void refuseLine(Connection& conn, uint32_t code, const char* why);
    void join(Connection& conn, GroupKey key);
    void leave(Connection& conn, GroupKey key);
    static Member& memberOf(Connection& conn) { return *static_cast<Member*>(conn.context); }

    ChatConfig m_config;
    std::optional<servers::TicketKey> m_key;
    servers::ChairLayout m_chairs;
    servers::FrameServer m_frames;
    std::unordered_map<uint64_t, std::unique_ptr<Member>> m_members; // by connection id
    std::map<GroupKey, std::vector<Connection*>> m_groups;            // in order of entry
};

}
