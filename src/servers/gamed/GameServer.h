#pragma once
// The game server of one game: many tables on one port, one loop thread.
// A join is verified by its seat ticket, which binds the user id to the
// connection; user ids in frame headers and command fields are not trusted
// after that. The connection's context is its table, its slot the seat.

#include "servers/common/ChairLayout.h"
#include "servers/common/FrameServer.h"
#include "servers/common/SeatTicket.h"
#include "servers/gamed/LobbyLink.h"
#include "servers/gamed/ServerConfig.h"
#include "servers/gamed/UserDirectory.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CmJoinGameCmd;
class CmUserInfo;
class CmUserInfoOp;

namespace gamed {

class Table;
using Connection = servers::FrameConnection;

class GameServer : public servers::FrameServerHandler {
public:
    // A move or request the server did not accept.
    static constexpr uint32_t kNoticeRefused = 3090;

    GameServer(ServerConfig config, servers::TicketKey key);
    ~GameServer() override;

    bool listen() { return m_frames.listen(m_config.bindAddress, m_config.port); }
    uint16_t port() const { return m_frames.port(); }
    void run() { m_frames.run(); }
    void stop() { m_frames.stop(); }

    // Used by tables.
    servers::FrameServer& frames() { return m_frames; }
    // A user holds at most one seat in the whole server: tables report every
    // seat a player takes or gives up.
    void seatTaken(uint32_t userId, Table& table);
    void seatFreed(uint32_t userId, const Table& table, uint32_t seat);
    UserDirectory& users() { return m_users; }
    // Chairs named by the lobby's location tree; false when the file does not load.
    bool useLocations(const std::string& path) { return m_chairs.load(path); }
    uint32_t chairIdOf(uint32_t table, uint32_t seat) const { return m_chairs.chairOf(table, seat); }
    // Wealth comes from the lobby server and hands are reported to it.
    void useLobby(const std::string& host, uint16_t port, const std::string& caFile = {});
    // A table's hand began: the lobby server keeps its players at their chairs.
    void handStarted(const Table& table);
    // A table's hand ended with these score changes (seats with user 0 are
    // empty). The report names each player's chair and his result of the
    // hand as a match round, which the lobby server applies at match tables.
    void handScored(const Table& table, const uint32_t* users, const int64_t* scores, uint32_t seats);
    const ServerConfig& config() const { return m_config; }
    // The user's record as a CmUserInfoOp of the groups asked for; false for an unknown user.
    bool userInfo(uint32_t userId, uint32_t mask, CmUserInfoOp& out) const;
    static Table* tableOf(const Connection& conn) { return static_cast<Table*>(conn.context); }

    // Tables held now; any thread.
    size_t tableCount() const { return m_tableCount.load(std::memory_order_relaxed); }
    // The table has no player left and no hand running: it is dropped at the
    // next join or quit unless someone sits down before then.
    void tableIdle(uint32_t tableId) { m_idleTables.push_back(tableId); }

    // servers::FrameServerHandler
    void onCommand(Connection& conn, NzMessaging::CzCommand& command, uint32_t headerUserId) override;
    void onClosed(Connection& conn) override;

private:
    void handleJoin(Connection& conn, CmJoinGameCmd& join);
    // A join whose ticket holds; lobbySeated: the lobby server seats the user there now.
    void seatVerified(Connection& conn, const CmJoinGameCmd& join, const servers::SeatClaim& claim, bool lobbySeated);
    void refuseJoin(Connection& conn, const char* why, uint32_t code, uint32_t answering);
    void handleUserInfo(Connection& conn, CmUserInfo& ask);
    Table& tableFor(uint32_t tableId);
    // Drops the tables reported idle that still are.
    void dropEmptyTables();

    // The table of each user who holds a seat (server-side players not counted).
    std::unordered_map<uint32_t, Table*> m_seatedAt;
    servers::ChairLayout m_chairs;
    std::unique_ptr<LobbyLink> m_lobby;
    // Joins waiting for the lobby server's word on their user, by connection
    // id: the connection and how many of its joins wait (a client may join
    // again, for another chair, before the first is answered).
    std::unordered_map<uint64_t, std::pair<Connection*, uint32_t>> m_waitingJoins;
    ServerConfig m_config;
    servers::TicketKey m_key;
    UserDirectory m_users;
    servers::FrameServer m_frames;
    std::map<uint32_t, std::unique_ptr<Table>> m_tables;
    std::atomic<size_t> m_tableCount{0};
    // Tables reported idle since the last drop, and the list being checked
    // (both kept for reuse).
    std::vector<uint32_t> m_idleTables;
    std::vector<uint32_t> m_checkedTables;
    uint64_t m_tableSeedCounter = 0;
};

}
