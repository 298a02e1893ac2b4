/*
 * Runs a table's seats around a TableGame that knows the rules. Connections come in through join,
 * ready, command and leave; the game calls back through the TableHost methods to send, to arm its
 * timer and to report scores. A hand starts once all seats are taken and ready, and handOver()
 * leads through a pause to the next-hand notice, where readiness is collected again. One table
 * timer serves both the wait for server-side players and that pause, so the two never run
 * together. Seats are kept while a hand runs; freeing them waits for its end.
 */
#include "servers/gamed/Table.h"

#include "servers/gamed/GameServer.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"

#include <algorithm>
#include <span>

namespace gamed {

namespace {
constexpr uint32_t kNoticeRefused = GameServer::kNoticeRefused;
}

Table::Table(GameServer& server, uint32_t tableId, const std::string& game, uint64_t seed)
    : m_server(server), m_tableId(tableId), m_random(seed)
{
    m_game = makeTableGame(game, *this);
    // The seat count is capped at the size of m_seats. Without a game it is 0, so the seat loops
    // do nothing, but methods that ask m_game still need a real one.
    m_seatCount = m_game ? std::min(m_game->seatCount(), kMaxSeats) : 0;
}

Table::~Table()
{
    // The timer callbacks capture this table, so all of them are cancelled before it goes. The
    // server hears of each player's seat that is freed here, as it does from freeSeat().
    for (uint32_t s = 0; s < m_seatCount; ++s) {
        stopReadyWait(m_seats[s]);
        if (m_seats[s].userId != 0 && !m_seats[s].serverPlayer)
            m_server.seatFreed(m_seats[s].userId, *this, s);
    }
    m_server.frames().cancel(m_gameTimer);
    m_server.frames().cancel(m_tableTimer);
}

bool Table::empty() const
{
    return humanCount() == 0;
}

bool Table::busy() const
{
    return m_game->handRunning() || m_betweenHands;
}

void Table::reportIfIdle()
{
    if (m_idleReported || !empty() || busy())
        return;
    // Set before the call and cleared by idleChecked(), so repeated calls from the many paths that
    // end here make one report.
    m_idleReported = true;
    m_server.tableIdle(m_tableId);
}

uint32_t Table::humanCount() const
{
    uint32_t n = 0;
    // A player without a connection counts while a hand runs, because his seat is kept for his
    // return. With three players and one link lost, the count is 3 during the hand and 2 after it.
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].userId != 0 && !m_seats[s].serverPlayer && (m_seats[s].conn || m_game->handRunning()))
            ++n;
    return n;
}

bool Table::seatAbsent(uint32_t seat) const
{
    if (seat >= m_seatCount)
        return true;
    const Seat& s = m_seats[seat];
    return s.serverPlayer || !s.conn || s.leaving;
}

void Table::refuseJoin(Connection& conn, const char* why, uint32_t code, uint32_t answering)
{
    m_server.frames().logRefusal(&conn, why);
    CmThrownMsg notice;
    // kSeatTaken stands for whatever code the game uses for a taken seat; the other codes go out
    // as they are.
    notice.m_msgId = code == kSeatTaken ? m_game->seatTakenCode() : code;
    notice.sourceId = answering;
    m_server.frames().send(conn, notice);
}

uint32_t Table::refusalFor(uint32_t userId, uint32_t seat) const
{
    if (seat >= m_seatCount)
        return kBadSeat;
    const Seat& s = m_seats[seat];
    // Tested before wealth, so a player whose wealth fell below the minimum can still come back to
    // his own seat.
    if (s.userId == userId && !s.serverPlayer)
        return 0; // the user's own seat: a rejoin
    // A user without a record is judged by the start wealth: with a minimum of 500 and a start of
    // 10000 he passes.
    if (const UserRecord* record = m_server.users().find(userId);
        (record ? record->wealth : m_server.config().startWealth) < m_server.config().minWealth)
        return kNoWealth;
    // A server-side player gives way to a person between hands, but in a running hand it holds
    // cards and the seat counts as taken.
    bool replaceable = s.userId == 0 || (s.serverPlayer && !m_game->handRunning());
    return replaceable ? 0u : static_cast<uint32_t>(kSeatTaken);
}

bool Table::holds(uint32_t userId, const Table& table, uint32_t seat) const
{
    return &table == this && seat < m_seatCount && m_seats[seat].userId == userId && !m_seats[seat].serverPlayer;
}

void Table::release(uint32_t userId)
{
    // Does nothing during a hand, so the caller cannot count on the seat being free afterwards.
    if (m_game->handRunning())
        return;
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].userId == userId && !m_seats[s].serverPlayer)
            freeSeat(s, 0);
    dropServerPlayersIfAlone();
    reportIfIdle();
}

void Table::releaseSeatFor(uint32_t userId, uint32_t seat)
{
    if (seat >= m_seatCount || m_game->handRunning())
        return;
    const Seat& s = m_seats[seat];
    // An empty seat, the user's own or a server-side player's needs no freeing: join() can take it
    // as it stands.
    if (s.userId == 0 || s.userId == userId || s.serverPlayer)
        return;
    freeSeat(seat, 0);
    reportIfIdle();
}

void Table::join(Connection& conn, uint32_t seat, uint32_t answering)
{
    if (uint32_t refusal = refusalFor(conn.userId, seat)) {
        refuseJoin(conn, refusal == kSeatTaken ? "join to a taken seat" : "join refused", refusal, answering);
        return;
    }
    Seat& s = m_seats[seat];
    // Returning means the seat is still his, whether his old connection is gone or still attached.
    // Otherwise the seat is reset and the server told of its new holder.
    bool returning = s.userId == conn.userId && !s.serverPlayer;
    if (!returning) {
        if (s.serverPlayer)
            m_server.users().forget(s.userId);
        // The timer's id lives in the seat, so it must be cancelled before the reset, or the wait
        // would run on against the new player.
        stopReadyWait(s);
        s = Seat{};
        s.userId = conn.userId;
        m_server.seatTaken(conn.userId, *this);
    } else if (s.conn && s.conn != &conn) {
        // The same user from a new connection: the old one is told that it
        // is off the server, and closed.
        Connection& old = *s.conn;
        // Unlinked before the close, so that a leave() for the old connection finds another
        // context and does not touch the seat its player now holds from the new one.
        old.context = nullptr;
        old.slot = Connection::kNoSlot;
        CmUserLeaveGameServer gone;
        m_server.frames().send(old, gone);
        m_server.frames().close(old, "the player joined from another connection");
    }
    s.conn = &conn;
    s.leaving = false;
    conn.context = this;
    conn.slot = seat;
    m_server.users().user(conn.userId);

    if (m_game->handRunning()) {
        // The game may answer a rejoin itself. If it does not, the player gets the join reply
        // first and the snapshot of the hand after it.
        if (!returning || !m_game->answerRejoin(seat, answering)) {
            if (returning)
                welcomeBack(seat, answering);
            else
                sendSeatList(conn.userId, answering);
            m_game->sendSnapshot(seat);
        }
        m_game->onPresenceChanged(seat);
    } else {
        sendSeatList(conn.userId, answering);
        // Ready marks are broadcast when they happen, so the newcomer has missed the earlier ones
        // and gets them here, after the seat list that names the users.
        for (uint32_t other = 0; other < m_seatCount; ++other)
            if (m_seats[other].ready && m_seats[other].userId != 0)
                m_game->sendReadyMark(*this, m_seats[other].userId, seat);
        m_game->onSeated(seat);
        scheduleServerPlayers();
        // Matters when this join filled the last seat: the waits of the unready players start now.
        awaitReadiness();
    }
    reportIfIdle();
}

uint32_t Table::chairId(uint32_t seat) const
{
    return m_server.chairIdOf(m_tableId, seat);
}

void Table::sendSeatList(uint32_t joinedUser, uint32_t answering)
{
    CmJoinGameCmdOp reply;
    for (uint32_t s = 0; s < m_seatCount; ++s)
        reply.m_seats[s] = m_seats[s].userId;
    reply.m_userId = joinedUser;
    // The chair of the player who joined (a client rejoins with it).
    reply.m_chairId = chairId(0);
    // joinedUser is 0 when server-side players were filled in. The test for 0 keeps that from
    // matching an empty seat, whose user id is 0 too.
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (joinedUser != 0 && m_seats[s].userId == joinedUser)
            reply.m_chairId = chairId(s);
    reply.m_chatRoomId = m_tableId;
    // The joining player's copy answers its join.
    for (uint32_t s = 0; s < m_seatCount; ++s) {
        // The request number differs by receiver, which is why the reply is sent seat by seat and
        // not broadcast.
        reply.sourceId = m_seats[s].userId == joinedUser && joinedUser != 0 ? answering : 0;
        sendTo(s, reply);
    }
}

void Table::welcomeBack(uint32_t seat, uint32_t answering)
{
    const uint32_t user = m_seats[seat].userId;
    CmJoinGameCmdOp reply;
    for (uint32_t s = 0; s < m_seatCount; ++s)
        reply.m_seats[s] = m_seats[s].userId;
    reply.m_userId = user;
    reply.m_chairId = chairId(seat);
    reply.m_chatRoomId = m_tableId;
    reply.sourceId = answering;
    sendTo(seat, reply);
    // The others only refresh the player's record; a seat list would close
    // their take-over.
    CmUserInfoOp back;
    if (!m_server.userInfo(user, CmUserInfoOp::Base | CmUserInfoOp::Wealth, back))
        return;
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (s != seat)
            sendTo(s, back);
}

void Table::ready(Connection& conn)
{
    if (conn.slot >= m_seatCount || m_game->handRunning())
        return;
    Seat& s = m_seats[conn.slot];
    // A repeated ready is dropped, so the others see one mark per hand. One sent in the pause
    // between hands is kept: startIfAllReady() holds back then, and nextHandNotice() tries again.
    if (s.ready)
        return;
    s.ready = true;
    s.entrustedAtEnd = false;
    stopReadyWait(s);
    announceReady(conn.slot);
    startIfAllReady();
}

void Table::announceReady(uint32_t seat)
{
    m_game->sendReadyMark(*this, m_seats[seat].userId, TableGame::kAllSeats);
}

void Table::startIfAllReady()
{
    if (m_game->handRunning() || m_betweenHands)
        return;
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].userId == 0 || !m_seats[s].ready)
            return;
    // The table may have filled up while the wait for server-side players was still pending; that
    // wait must not fire into the hand.
    m_server.frames().cancel(m_tableTimer);
    m_tableTimer = 0;
    for (uint32_t s = 0; s < m_seatCount; ++s) {
        stopReadyWait(m_seats[s]);
        m_seats[s].entrustedAtEnd = false;
    }
    m_game->startHand();
    m_server.handStarted(*this);
}

void Table::leave(Connection& conn, bool connectionLost)
{
    if (conn.context != this || conn.slot >= m_seatCount) {
        conn.context = nullptr;
        return;
    }
    uint32_t seat = conn.slot;
    // The game hears of the wish to leave while the seat still has its connection, since the lines
    // below may detach it.
    if (!connectionLost && m_seats[seat].conn == &conn)
        m_game->onLeaving(seat);
    conn.context = nullptr;
    conn.slot = Connection::kNoSlot;
    Seat& s = m_seats[seat];
    // The seat already belongs to a newer connection of the player, so the old one going away
    // changes nothing.
    if (s.conn != &conn)
        return;
    if (m_game->handRunning()) {
        // The server plays the seat until its player returns or the hand ends.
        s.conn = nullptr;
        s.leaving = !connectionLost;
        m_game->onPresenceChanged(seat);
        return;
    }
    // A player who asked to leave hears the notice too: his table goes from
    // his screen on it. A lost connection hears nothing.
    if (connectionLost)
        s.conn = nullptr;
    freeSeat(seat, 0);
    dropServerPlayersIfAlone();
    reportIfIdle();
}

// Empties a seat in a fixed order: the notice goes out while the seat still has its user and
// connection, then the connection is unlinked, the user given back, the wait cancelled and the
// seat reset. An empty seat is left alone, so no notice names user 0.
void Table::freeSeat(uint32_t seat, uint8_t reason)
{
    Seat& s = m_seats[seat];
    uint32_t userId = s.userId;
    if (userId == 0)
        return;
    CmUserLeaveThisTable notice;
    notice.m_userId = userId;
    notice.m_chairId = chairId(seat);
    notice.m_leaveReason = reason;
    broadcast(notice);
    if (s.conn) {
        s.conn->context = nullptr;
        s.conn->slot = Connection::kNoSlot;
    }
    if (s.serverPlayer)
        m_server.users().forget(userId);
    else
        m_server.seatFreed(userId, *this, seat);
    stopReadyWait(s);
    s = Seat{};
}

void Table::dropServerPlayersIfAlone()
{
    if (humanCount() > 0 || m_game->handRunning())
        return;
    // With no hand running, a count of 0 means no player here is connected, so whatever seats are
    // still taken can be cleared.
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].userId != 0)
            freeSeat(s, 0);
    m_server.frames().cancel(m_tableTimer);
    m_tableTimer = 0;
    // Between hands that timer was the next-hand notice, which nobody is left
    // to hear: the pause ends with it, and whoever sits here next finds the
    // table waiting for its players.
    m_betweenHands = false;
}

void Table::scheduleServerPlayers()
{
    // A pending timer is left as it is, so later joins do not prolong the wait: with 3000 ms,
    // joins at 0 and 2000 ms are both followed by the fill at 3000. In the pause between hands the
    // timer is the notice's, and nextHandNotice() calls here again.
    if (m_tableTimer != 0 || m_game->handRunning())
        return;
    m_tableTimer = m_server.frames().schedule(m_server.config().botWaitMs, [this] {
        m_tableTimer = 0;
        fillWithServerPlayers();
        reportIfIdle();
    });
}

void Table::fillWithServerPlayers()
{
    // The players may have gone since the wait began; server-side players do not play among
    // themselves.
    if (humanCount() == 0 || m_game->handRunning())
        return;
    bool added = false;
    for (uint32_t s = 0; s < m_seatCount; ++s) {
        if (m_seats[s].userId != 0)
            continue;
        m_seats[s] = Seat{};
        m_seats[s].userId = m_server.users().newServerPlayer();
        m_seats[s].serverPlayer = true;
        added = true;
    }
    if (added)
        sendSeatList(0);
    // Marked ready after the seat list, so clients know the new users before their marks arrive.
    // If the people are ready too the hand starts below, else their waits begin.
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].serverPlayer && !m_seats[s].ready) {
            m_seats[s].ready = true;
            announceReady(s);
        }
    startIfAllReady();
    awaitReadiness();
}

void Table::awaitReadiness()
{
    if (m_game->timesReadiness() || m_game->handRunning() || m_betweenHands)
        return;
    // Nobody is held up before every seat is taken.
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].userId == 0)
            return;
    for (uint32_t s = 0; s < m_seatCount; ++s) {
        Seat& seat = m_seats[s];
        // A wait already running is not restarted, so calling this again gives nobody more time.
        if (seat.serverPlayer || seat.ready || !seat.conn || seat.readyTimer != 0)
            continue;
        uint32_t waitMs = verifyMs();
        // A player the server played for to the hand's end is likely away.
        if (seat.entrustedAtEnd)
            waitMs = std::min(waitMs, turnMs());
        seat.readyTimer = m_server.frames().schedule(waitMs, [this, s] {
            m_seats[s].readyTimer = 0;
            readyTimeUp(s);
            reportIfIdle();
        });
    }
}

void Table::stopReadyWait(Seat& seat)
{
    if (seat.readyTimer != 0)
        m_server.frames().cancel(seat.readyTimer);
    seat.readyTimer = 0;
}

void Table::readyTimeUp(uint32_t seat)
{
    const Seat& s = m_seats[seat];
    if (m_game->handRunning() || m_betweenHands || s.userId == 0 || s.serverPlayer || s.ready)
        return;
    unseat(seat, kLeaveNotPlaying);
}

void Table::command(Connection& conn, NzMessaging::CzCommand& command)
{
    if (conn.slot >= m_seatCount)
        return;
    // The game recognises its own form of the ready request and names the user in it, who must be
    // the sender. Anything else goes to onCommand(), and what that does not accept is logged and
    // answered with a notice.
    if (auto readyUser = m_game->readyRequestUser(command, conn.userId)) {
        if (*readyUser != conn.userId) {
            refuse(conn.slot, "ready for another user");
            return;
        }
        this->ready(conn);
        return;
    }
    if (!m_game->onCommand(conn.slot, command)) {
        m_server.frames().logRefusal(&conn, command.getClassName());
        m_server.frames().sendNotice(conn, kNoticeRefused);
    }
    reportIfIdle();
}

void Table::sendTo(uint32_t seat, NzMessaging::CzCommand& command)
{
    if (seat < m_seatCount && m_seats[seat].conn)
        m_server.frames().send(*m_seats[seat].conn, command);
}

void Table::broadcast(NzMessaging::CzCommand& command)
{
    // Encoded once for every seat.
    std::array<Connection*, kMaxSeats> to{};
    size_t n = 0;
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].conn)
            to[n++] = m_seats[s].conn;
    m_server.frames().sendToMany(std::span<Connection* const>(to.data(), n), command);
}

void Table::armTimer(uint32_t delayMs)
{
    // The game has a single timer: arming it again replaces the pending one.
    m_server.frames().cancel(m_gameTimer);
    m_gameTimer = m_server.frames().schedule(delayMs, [this] {
        // Cleared before onTimer(), which may arm the timer again; clearing it afterwards would
        // lose the new id, and cancelTimer() could not reach it.
        m_gameTimer = 0;
        m_game->onTimer();
        reportIfIdle();
    });
}

void Table::cancelTimer()
{
    m_server.frames().cancel(m_gameTimer);
    m_gameTimer = 0;
}

void Table::refuse(uint32_t seat, const char* what) { refuseWith(seat, what, kNoticeRefused); }

void Table::refuseWith(uint32_t seat, const char* what, uint32_t code)
{
    Connection* conn = seat < m_seatCount ? m_seats[seat].conn : nullptr;
    m_server.frames().logRefusal(conn, what);
    if (conn)
        m_server.frames().sendNotice(*conn, code);
}

// Settles a finished hand. Wealth is updated before the scores go out, and users and scores are
// reported while the seats still hold everyone who played. Only then are seats freed, or the
// report would carry 0 for a player who left.
void Table::handOver(const std::array<int64_t, 10>& scores, int64_t baseScore)
{
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].userId != 0)
            m_server.users().user(m_seats[s].userId).wealth += scores[s];
    m_game->sendHandScores(*this, scores, baseScore);
    uint32_t users[kMaxSeats] = {};
    for (uint32_t s = 0; s < m_seatCount; ++s)
        users[s] = m_seats[s].userId;
    m_server.handScored(*this, users, scores.data(), m_seatCount);

    // Players who left during the hand give up their seats now.
    for (uint32_t s = 0; s < m_seatCount; ++s) {
        m_seats[s].ready = false;
        // Asked for connected players alone; the others lose their seats in the next lines. The
        // flag shortens the wait in awaitReadiness().
        m_seats[s].entrustedAtEnd = m_seats[s].conn && m_game->seatEntrusted(s);
        if (m_seats[s].userId != 0 && !m_seats[s].serverPlayer && !m_seats[s].conn)
            freeSeat(s, 0);
    }
    // Holds off startIfAllReady() and awaitReadiness() until the notice, even if everybody readies
    // at once.
    m_betweenHands = true;
    m_server.frames().cancel(m_tableTimer);
    m_tableTimer = m_server.frames().schedule(m_server.config().nextHandDelayMs, [this] {
        m_tableTimer = 0;
        nextHandNotice();
        reportIfIdle();
    });
}

void Table::nextHandNotice()
{
    // Cleared first, because the start and the waits below refuse to run while it is set.
    m_betweenHands = false;
    dropServerPlayersIfAlone();
    if (humanCount() == 0)
        return;
    m_game->sendNextHandNotice(*this);
    for (uint32_t s = 0; s < m_seatCount; ++s)
        if (m_seats[s].serverPlayer) {
            m_seats[s].ready = true;
            announceReady(s);
        }
    // Seats freed at the hand's end get their server-side players after the usual wait. If all
    // seats are taken and ready, the start that follows cancels it.
    scheduleServerPlayers();
    startIfAllReady();
    awaitReadiness();
}

uint32_t Table::turnMs() const
{
    return m_server.config().turnSeconds * 1000;
}

uint32_t Table::verifyMs() const
{
    return m_server.config().verifySeconds * 1000;
}

void Table::unseat(uint32_t seat, uint8_t reason)
{
    // The game may call this at any time, but a running hand keeps its seats, and server-side
    // players are removed by other paths.
    if (seat >= m_seatCount || m_game->handRunning() || m_seats[seat].serverPlayer)
        return;
    // Idleness is not reported here: the timer callbacks and command() do so once the work that
    // led here is done.
    freeSeat(seat, reason);
    dropServerPlayersIfAlone();
    // The players who answered get their hand, with a server-side player in the seat.
    if (humanCount() > 0)
        scheduleServerPlayers();
}

uint32_t Table::serverPlayerMs() const
{
    return m_server.config().botActMs;
}

uint32_t Table::ruleMode() const
{
    return m_server.config().ruleMode;
}

uint32_t Table::trickPauseMs() const
{
    return m_server.config().trickPauseMs;
}

}
