// The game servers' side of the lobby port: a link proves itself with the
// servers' shared key, asks for users' wealth, and reports hands.
#include "servers/lobbyd/LobbyServer.h"

#include "servers/lobbyd/LobbySession.h"
#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <cstdlib>
#include <ctime>

namespace lobbyd {

namespace {
constexpr NzFoundation::CzLogCategory kLinkLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Servers, NzFoundation::LogModule::LobbyGamedLink);
}

void LobbyServer::linkHello(Connection& conn, Session& session, const CmLinkHello& hello)
{
    auto claim = m_key.verify(hello.proof.utf8(), static_cast<uint64_t>(std::time(nullptr)));
    std::string source = hello.source.utf8();
    if (!claim || claim->userId != 0 || claim->chairId != 0 || source.empty() || source.size() > 64) {
        m_frames.logRefusal(&conn, "game server link without a valid proof");
        dropConnection(conn, "bad link proof");
        return;
    }
    // One link per game: a restarted game server takes over from its old link.
    std::string game = source.substr(0, source.find('@'));
    auto old = m_links.find(game);
    if (old != m_links.end() && old->second != &conn) {
        Connection* previous = old->second;
        m_links.erase(old);
        forgetPlaying(game); // the new one tells again what runs
        dropConnection(*previous, "replaced by a newer link");
    }
    session.role = Session::Role::Link;
    session.linkGame = game;
    session.linkSource = source;
    m_links[game] = &conn;
    // "game@host:port" announces where the game server takes its players.
    size_t at = source.find('@'), colon = source.rfind(':');
    if (at != std::string::npos && colon != std::string::npos && colon > at + 1) {
        unsigned long port = std::strtoul(source.c_str() + colon + 1, nullptr, 10);
        if (port > 0 && port <= 65535)
            m_announced[game] = GamedEndpoint{source.substr(at + 1, colon - at - 1), static_cast<uint16_t>(port)};
    }
    NZ_TRACE(kLinkLog, "lobbyd: connection %llu is the link of game server %s\n",
             static_cast<unsigned long long>(conn.id), source.c_str());
    CmLinkWelcome welcome;
    welcome.sourceId = hello.requestId;
    welcome.lastReport = m_store->lastReport(source);
    m_frames.send(conn, welcome);
}

void LobbyServer::handleLink(Connection& conn, Session& session, NzMessaging::CzCommand& command)
{
    if (auto* ask = dynamic_cast<CmLinkUserAsk*>(&command))
        linkUser(conn, *ask);
    else if (auto* report = dynamic_cast<CmLinkHandReport*>(&command))
        linkReport(conn, session, *report);
    else if (auto* playing = dynamic_cast<CmLinkPlaying*>(&command))
        linkPlaying(session, *playing);
    else if (auto* left = dynamic_cast<CmLinkSeatLeft*>(&command))
        linkSeatLeft(session, *left);
    else
        m_frames.logRefusal(&conn, "command a link does not send; ignored");
}

void LobbyServer::linkUser(Connection& conn, const CmLinkUserAsk& ask)
{
    std::optional<Account> account;
    if (Connection* theirs = online(ask.userId))
        account = static_cast<const Session*>(theirs->context)->account;
    else
        account = m_store->findById(ask.userId);
    CmLinkUser reply;
    reply.sourceId = ask.requestId;
    reply.userId = ask.userId;
    if (account) {
        reply.known = 1;
        reply.nickname = NzFoundation::CzString(account->nickname.c_str());
        reply.wealth = account->wealth;
    }
    m_frames.send(conn, reply);
}

void LobbyServer::linkReport(Connection& conn, const Session& session, const CmLinkHandReport& report)
{
    std::vector<ScoreChange> changes;
    for (const CmLinkHandReport::Seat& seat : report.seats)
        changes.push_back({seat.userId, seat.delta, seat.experience});
    bool again = false;
    if (!m_store->applyHand(session.linkSource, report.number, changes, &again) && !again) {
        m_frames.logRefusal(&conn, "hand report not stored; the game server sends it again");
        return;
    }
    // The match stages are stored before the acknowledgement, so what the
    // game server hears as done is done.
    if (!again)
        settleMatchRound(report);
    CmLinkHandAck ack;
    ack.sourceId = report.requestId;
    ack.number = report.number;
    m_frames.send(conn, ack);
    if (again)
        return;
    // Players online see their new wealth at once.
    for (const ScoreChange& change : changes) {
        Connection* player = online(change.userId);
        if (!player)
            continue;
        Session& theirs = *static_cast<Session*>(player->context);
        theirs.account.wealth += change.delta;
        theirs.account.experience += change.experience;
        CmUserInfoOp push;
        push.m_userId = change.userId;
        push.m_mask = CmUserInfoOp::Wealth;
        push.m_goldCredit = static_cast<uint64_t>(std::max<int64_t>(0, theirs.account.wealth));
        push.m_wealth2 = static_cast<uint64_t>(std::max<int64_t>(0, theirs.account.coupons));
        m_frames.send(*player, push);
    }
}

void LobbyServer::linkPlaying(const Session& session, const CmLinkPlaying& playing)
{
    for (const CmLinkPlaying::Player& player : playing.players) {
        if (player.userId == 0)
            continue;
        auto it = m_playing.find(player.userId);
        if (it != m_playing.end()) {
            // Only the link that said a hand runs may say it ended.
            if (it->second.game != session.linkGame)
                continue;
            m_playingChairs.erase(it->second.chairId);
            m_playing.erase(it);
        }
        if (playing.running) {
            // A chair of this game's tables, or the link names what is not its own.
            if (m_occupancy.kindOf(player.chairId) != Occupancy::Kind::Chair || gameOf(player.chairId) != session.linkGame)
                continue;
            m_playing[player.userId] = Playing{player.chairId, session.linkGame};
            m_playingChairs[player.chairId] = player.userId;
        }
        // Those in the room see the player's new state.
        if (Connection* theirs = online(player.userId)) {
            const Session& their = *static_cast<const Session*>(theirs->context);
            if (uint32_t room = m_occupancy.roomOf(their.location); room != 0 && their.location == player.chairId)
                pushPresence(room, their, stateOf(their));
        }
    }
}

void LobbyServer::linkSeatLeft(const Session& session, const CmLinkSeatLeft& left)
{
    // Only a player who still sits on that chair of this game, with no hand
    // running there, is stood up; he hears of it as a move the server made.
    Connection* theirs = online(left.userId);
    if (!theirs)
        return;
    Session& their = *static_cast<Session*>(theirs->context);
    if (their.location != left.chairId || gameOf(left.chairId) != session.linkGame
        || playingAt(left.userId) == left.chairId)
        return;
    uint32_t room = m_occupancy.roomOf(left.chairId);
    moveTo(*theirs, their, room);
    CmLocationChangeOp moved;
    moved.newLocationId = room;
    moved.oldLocationId = left.chairId;
    m_frames.send(*theirs, moved);
}

void LobbyServer::forgetPlaying(const std::string& game)
{
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        if (it->second.game == game) {
            m_playingChairs.erase(it->second.chairId);
            it = m_playing.erase(it);
        } else {
            ++it;
        }
    }
}

}
