#include "servers/gamed/GameServer.h"

#include "servers/common/MatchRounds.h"

#include "servers/gamed/Table.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"

#include <ctime>
#include <random>
#include <vector>

namespace gamed {

GameServer::GameServer(ServerConfig config, servers::TicketKey key)
    : m_config(std::move(config)), m_key(std::move(key)), m_users(m_config.startWealth),
      m_frames(*this, servers::FrameServerOptions{"gamed", m_config.maxFramesPerSecond, m_config.quiet, m_config.limits})
{
}

GameServer::~GameServer()
{
    // Both cancel their timers on m_frames, which is destroyed before them.
    // The link goes first: seats freed at shutdown are not news to the lobby.
    m_lobby.reset();
    m_tables.clear();
}

void GameServer::onCommand(Connection& conn, NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    if (conn.userId != 0 && headerUserId != conn.userId)
        m_frames.logRefusal(&conn, "frame header names another user; ignored");

    if (auto* join = dynamic_cast<CmJoinGameCmd*>(&command)) {
        handleJoin(conn, *join);
        return;
    }
    if (conn.userId == 0) {
        m_frames.logRefusal(&conn, "command before a verified join");
        m_frames.close(conn, "not joined");
        return;
    }
    if (auto* ask = dynamic_cast<CmUserInfo*>(&command)) {
        handleUserInfo(conn, *ask);
        return;
    }
    Table* table = tableOf(conn);
    if (dynamic_cast<CmUserLeaveGameServer*>(&command)) {
        // Leaving the server: the seat as on CmQuitGame, and the answer the
        // client waits for before it connects elsewhere.
        if (table)
            table->leave(conn, false);
        CmUserLeaveGameServerOp done;
        m_frames.send(conn, done);
        dropEmptyTables();
        return;
    }
    if (!table) {
        m_frames.logRefusal(&conn, (std::string("command without a seat: ") + command.getClassName()).c_str());
        m_frames.sendNotice(conn, kNoticeRefused);
        return;
    }
    if (dynamic_cast<CmQuitGame*>(&command)) {
        table->leave(conn, false);
        dropEmptyTables();
        return;
    }
    table->command(conn, command);
}

void GameServer::onClosed(Connection& conn)
{
    m_waitingJoins.erase(conn.id);
    if (Table* table = tableOf(conn))
        table->leave(conn, true);
    dropEmptyTables();
}

void GameServer::handleJoin(Connection& conn, CmJoinGameCmd& join)
{
    // The ticket names the chair, and the chair the one seat the join may take.
    auto claim = m_key.authentic(join.m_checkString.utf8());
    auto place = claim ? m_chairs.placeOf(claim->chairId) : std::nullopt;
    if (!claim || !place || claim->chairId != join.m_nChairId || join.seatIndex() != place->seat
        || (conn.userId != 0 && conn.userId != claim->userId)) {
        refuseJoin(conn, "join with an invalid seat ticket", Table::kBadSeat, join.requestId);
        return;
    }
    // A player outlives his ticket at a table (a long session, then a
    // restart of this server): the lobby server's word on the seating then
    // decides. Expiry alone bounds a ticket only when it cannot be asked.
    const bool expired = claim->expiry < static_cast<uint64_t>(std::time(nullptr));
    if (!m_lobby || !m_lobby->ready()) {
        if (!expired) {
            // Without the lobby server the ticket alone decides.
            seatVerified(conn, join, *claim, false);
        } else if (m_lobby && m_lobby->starting()) {
            refuseJoin(conn, "join with an expired ticket before the lobby server's link is made", Table::kJoinAgain,
                       join.requestId);
        } else {
            refuseJoin(conn, "join with an expired seat ticket", Table::kBadSeat, join.requestId);
        }
        return;
    }
    // A ticket outlives the seating it was given for: the lobby server, which
    // owns seatings and wealth, says whether the chair is the user's now.
    auto& waitingHere = m_waitingJoins[conn.id];
    waitingHere.first = &conn;
    ++waitingHere.second;
    m_lobby->askUser(claim->userId, claim->chairId,
                     [this, connId = conn.id, join, claim = *claim](const LobbyLink::UserWord& word) mutable {
                         if (word.known)
                             m_users.user(claim.userId).wealth = word.wealth;
                         auto waiting = m_waitingJoins.find(connId);
                         if (waiting == m_waitingJoins.end())
                             return; // gone meanwhile
                         Connection& again = *waiting->second.first;
                         if (--waiting->second.second == 0)
                             m_waitingJoins.erase(waiting);
                         if (!word.answered) {
                             // No word in time: the client asks again a moment later.
                             refuseJoin(again, "join while the lobby server does not answer", Table::kJoinAgain,
                                        join.requestId);
                             return;
                         }
                         if (!word.seated) {
                             refuseJoin(again, "join with a ticket of a seating that ended", Table::kBadSeat,
                                        join.requestId);
                             return;
                         }
                         seatVerified(again, join, claim, true);
                     });
}

void GameServer::refuseJoin(Connection& conn, const char* why, uint32_t code, uint32_t answering)
{
    m_frames.logRefusal(&conn, why);
    CmThrownMsg notice;
    notice.m_msgId = code;
    notice.sourceId = answering;
    m_frames.send(conn, notice);
}

void GameServer::seatVerified(Connection& conn, const CmJoinGameCmd& join, const servers::SeatClaim& claim,
                              bool lobbySeated)
{
    const uint32_t userId = claim.userId;
    auto place = m_chairs.placeOf(claim.chairId);
    if (!place)
        return;
    const uint32_t seat = place->seat;
    // A user in a running hand stays at its table until the hand ends.
    auto held = m_seatedAt.find(userId);
    Table& target = tableFor(place->table);
    if (held != m_seatedAt.end() && !held->second->holds(userId, target, seat) && held->second->handRunning()) {
        target.refuseJoin(conn, "join elsewhere while the user's hand runs", Table::kHandRunning, join.requestId);
        dropEmptyTables();
        return;
    }
    // The player the lobby seats on the chair gets it: whoever still holds
    // it here between hands sat on a seating that has ended.
    if (lobbySeated)
        target.releaseSeatFor(userId, seat);
    if (uint32_t refusal = target.refusalFor(userId, seat)) {
        target.refuseJoin(conn, refusal == Table::kSeatTaken ? "join to a taken seat" : "join refused", refusal,
                          join.requestId);
        dropEmptyTables();
        return;
    }
    // A join to another seat first gives up the one the user holds.
    held = m_seatedAt.find(userId);
    if (held != m_seatedAt.end() && !held->second->holds(userId, target, seat))
        held->second->release(userId);
    Table* current = tableOf(conn);
    if (current && !current->holds(userId, target, seat))
        current->leave(conn, false);
    conn.userId = userId;
    m_frames.settle(conn);
    if (!claim.nickname.empty())
        m_users.user(userId).nickname = NzFoundation::CzString(claim.nickname.c_str());
    target.join(conn, seat, join.requestId);
    dropEmptyTables();
}

bool GameServer::userInfo(uint32_t userId, uint32_t mask, CmUserInfoOp& out) const
{
    const UserRecord* record = m_users.find(userId);
    if (!record)
        return false;
    out.m_userId = userId;
    out.m_mask = mask & (CmUserInfoOp::Base | CmUserInfoOp::Wealth | CmUserInfoOp::Verify);
    out.m_nikeName = record->nickname;
    out.m_sex = 'M';
    out.m_goldCredit = static_cast<uint64_t>(record->wealth);
    return true;
}

void GameServer::useLobby(const std::string& host, uint16_t port, const std::string& caFile)
{
    std::string source = m_config.game + "@" + m_config.bindAddress + ":" + std::to_string(m_frames.port());
    m_lobby = std::make_unique<LobbyLink>(m_frames, m_key, source, host, port, caFile);
    m_lobby->start();
}

void GameServer::handStarted(const Table& table)
{
    if (!m_lobby)
        return;
    std::vector<CmLinkPlaying::Player> players;
    for (uint32_t s = 0; s < table.seatCount(); ++s) {
        uint32_t user = table.seatUser(s);
        if (user != 0 && !UserDirectory::isServerPlayer(user))
            players.push_back({user, m_chairs.chairOf(table.tableId(), s)});
    }
    m_lobby->reportPlaying(players, true);
}

void GameServer::handScored(const Table& table, const uint32_t* users, const int64_t* scores, uint32_t seats)
{
    if (!m_lobby)
        return;
    // Every seat's score decides the round, the server-side players' too.
    const std::vector<servers::RoundResult> results = servers::roundResults(std::vector<int64_t>(scores, scores + seats));
    // Experience: ten points a hand for everyone who played it.
    std::vector<CmLinkHandReport::Seat> report;
    std::vector<CmLinkPlaying::Player> ended;
    for (uint32_t s = 0; s < seats; ++s)
        if (users[s] != 0 && !UserDirectory::isServerPlayer(users[s])) {
            report.push_back({users[s], scores[s], 10, table.chairId(s), static_cast<uint8_t>(results[s])});
            ended.push_back({users[s], 0});
        }
    m_lobby->reportHand(report);
    m_lobby->reportPlaying(ended, false);
}

void GameServer::seatTaken(uint32_t userId, Table& table)
{
    if (!UserDirectory::isServerPlayer(userId))
        m_seatedAt[userId] = &table;
}

void GameServer::seatFreed(uint32_t userId, const Table& table, uint32_t seat)
{
    auto it = m_seatedAt.find(userId);
    if (it != m_seatedAt.end() && it->second == &table)
        m_seatedAt.erase(it);
    // A seat given up has no hand running, however the hand ended; and the
    // lobby stands its player up.
    if (m_lobby) {
        m_lobby->reportPlaying({{userId, 0}}, false);
        m_lobby->reportSeatLeft(userId, m_chairs.chairOf(table.tableId(), seat));
    }
}

void GameServer::handleUserInfo(Connection& conn, CmUserInfo& ask)
{
    CmUserInfoOp reply;
    if (!userInfo(ask.userId, ask.infoMask, reply)) {
        m_frames.logRefusal(&conn, "information on an unknown user");
        return;
    }
    m_frames.send(conn, reply);
}

Table& GameServer::tableFor(uint32_t tableId)
{
    auto it = m_tables.find(tableId);
    if (it != m_tables.end())
        return *it->second;
    uint32_t seed = m_config.seed ? static_cast<uint32_t>(m_config.seed + tableId)
                                  : static_cast<uint32_t>(std::random_device{}() ^ ++m_tableSeedCounter);
    auto table = std::make_unique<Table>(*this, tableId, m_config.game, seed);
    Table& ref = *table;
    m_tables.emplace(tableId, std::move(table));
    m_tableCount.store(m_tables.size(), std::memory_order_relaxed);
    // A join refused here leaves it empty.
    ref.reportIfIdle();
    return ref;
}

void GameServer::dropEmptyTables()
{
    // Only tables that went idle can be dropped: thousands of busy tables
    // are not looked at on every join and quit.
    m_checkedTables.swap(m_idleTables);
    for (uint32_t id : m_checkedTables) {
        auto it = m_tables.find(id);
        if (it == m_tables.end())
            continue;
        it->second->idleChecked();
        if (it->second->empty() && !it->second->busy())
            m_tables.erase(it);
    }
    m_checkedTables.clear();
    m_tableCount.store(m_tables.size(), std::memory_order_relaxed);
}

}
