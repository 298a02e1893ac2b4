#pragma once
// The chat server of the game clients' chat panes: connections enter a room
// (by room id) or a table (by room id and table id) and each CmChat a member
// sends goes to every member of that room or table, the sender included (a
// pane shows only the lines that come back from the server).
//
// Who speaks is taken from the connection, never from the command: the user
// id is the frame header's user id of the connection's first frame and never
// changes afterwards; the name is the one its first accepted line gave. Every
// relayed line carries those two in place of what the sender wrote. The text
// is passed on unchanged (the receiving pane escapes it) but its length is
// capped, and each connection has a line budget.
//
// Threads: everything runs on the loop thread of run(), except stop().

#include "servers/chatd/ChatConfig.h"
#include "servers/chatd/LineBudget.h"
#include "servers/common/FrameServer.h"

#include "foundation/core/CzString.h"

#include <cstdint>
#include <map>
#include <memory>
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
    static constexpr uint32_t kErrorBadName = 4;    // name over the length cap

    explicit ChatServer(ChatConfig config);
    ~ChatServer() override;
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    bool listen() { return m_frames.listen(m_config.bindAddress, m_config.port); }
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
        bool named = false;
        NzFoundation::CzString name;
        LineBudget budget;
    };

    bool bindIdentity(Connection& conn, uint32_t headerUserId);
    void enter(Connection& conn, bool table, GroupKey key);
    void exit(Connection& conn, bool table, GroupKey key);
    void chat(Connection& conn, CmChat& line);
    void refuseLine(Connection& conn, uint32_t code, const char* why);
    void join(Connection& conn, GroupKey key);
    void leave(Connection& conn, GroupKey key);
    static Member& memberOf(Connection& conn) { return *static_cast<Member*>(conn.context); }

    ChatConfig m_config;
    servers::FrameServer m_frames;
    std::unordered_map<uint64_t, std::unique_ptr<Member>> m_members; // by connection id
    std::map<GroupKey, std::vector<Connection*>> m_groups;            // in order of entry
};

}
