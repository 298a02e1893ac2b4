// The game servers' side of the lobby port: a link proves itself by signing
// its connection's challenge with the servers' shared key, asks for users'
// wealth and seating, and reports hands.
#include "servers/lobbyd/LobbyServer.h"

#include "servers/lobbyd/LobbySession.h"
#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <cstdlib>
#include <sodium.h>

namespace lobbyd {

namespace {
constexpr NzFoundation::CzLogCategory kLinkLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Servers, NzFoundation::LogModule::LobbyGamedLink);
// A link's frames a second: a game server catching up after the lobby server
// was away sends hundreds of reports at once.
constexpr uint32_t kLinkFramesPerSecond = 20000;
}

void LobbyServer::linkHello(Connection& conn, Session& session, const CmLinkHello& hello)
{
    std::string source = hello.source.utf8();
    std::string proof = hello.proof.utf8();
    if (source.empty() || source.size() > 64 || source.find(' ') != std::string::npos) {
        m_frames.logRefusal(&conn, "game server link without a valid name");
        dropConnection(conn, "bad link name");
        return;
    }
    if (proof.empty()) {
        // The first hello: a challenge of this connection, which the proof signs.
        if (!session.linkChallenge.empty()) {
            m_frames.logRefusal(&conn, "game server link asks for a second challenge");
            dropConnection(conn, "bad link hello");
            return;
        }
        uint8_t nonce[32];
        randombytes_buf(nonce, sizeof nonce);
        char hex[sizeof nonce * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, nonce, sizeof nonce);
        session.linkChallenge = hex;
        CmLinkChallenge challenge;
        challenge.sourceId = hello.requestId;
        challenge.challenge = NzFoundation::CzString(hex);
        m_frames.send(conn, challenge);
        return;
    }
    // A challenge is good for one proof, right or wrong.
    std::string challenge = std::move(session.linkChallenge);
    session.linkChallenge.clear();
    if (challenge.empty() || !m_key.matches(linkProofText(source, challenge), proof)) {
        m_frames.logRefusal(&conn, "game server link without a valid proof");
        dropConnection(conn, "bad link proof");
        return;
    }
    linkWithoutProof(conn, source);
    CmLinkWelcome welcome;
    welcome.sourceId = hello.requestId;
    welcome.lastReport = m_store->lastReport(source);
    m_frames.send(conn, welcome);
}

void LobbyServer::linkWithoutProof(Connection& conn, const std::string& source)
{
    Session& session = sessionOf(conn);
    // A game server restarted at the same address takes over from its old
    // link; other game servers of the same game keep theirs.
    auto old = m_links.find(source);
    if (old != m_links.end() && old->second != &conn) {
        Connection* previous = old->second;
        linkClosed(*previous, sessionOf(*previous));
        dropConnection(*previous, "replaced by a newer link");
    }
    std::string game = source.substr(0, source.find('@'));
    session.role = Session::Role::Link;
    session.linkGame = game;
    session.linkSource = source;
    m_links[source] = &conn;
    // A trusted peer: it catches up on its backlog at its own pace, not at a player's.
    conn.maxFramesPerSecond = kLinkFramesPerSecond;
    // "game@host:port" announces where the game server takes its players.
    size_t at = source.find('@'), colon = source.rfind(':');
    if (at != std::string::npos && colon != std::string::npos && colon > at + 1) {
        unsigned long port = std::strtoul(source.c_str() + colon + 1, nullptr, 10);
        if (port > 0 && port <= 65535)
            m_announced[source] = GamedEndpoint{source.substr(at + 1, colon - at - 1), static_cast<uint16_t>(port)};
    }
    NZ_TRACE(kLinkLog, "lobbyd: connection %llu is the link of game server %s\n",
             static_cast<unsigned long long>(conn.id), source.c_str());
}

void LobbyServer::linkClosed(Connection& conn, const Session& session)
{
    auto it = m_links.find(session.linkSource);
    if (it == m_links.end() || it->second != &conn)
        return;
    m_links.erase(it);
    m_announced.erase(session.linkSource);
    // Hands it told of are no longer known to run, and its tables go to
    // whichever game server takes them next; a successor tells again.
    forgetPlaying(session.linkSource);
    for (auto host = m_tableHosts.begin(); host != m_tableHosts.end();)
        host = host->second == session.linkSource ? m_tableHosts.erase(host) : std::next(host);
}

Connection* LobbyServer::hostLinkOf(uint32_t chairId)
{
    uint32_t table = m_occupancy.tableOf(chairId);
    std::string game = gameOf(chairId);
    if (table == 0 || game.empty())
        return nullptr;
    if (auto host = m_tableHosts.find(table); host != m_tableHosts.end())
        if (auto link = m_links.find(host->second); link != m_links.end())
            return link->second;
    // A table without a host goes to the game's server that hosts the fewest.
    std::map<std::string, size_t> load;
    for (const auto& [source, conn] : m_links)
        if (static_cast<const Session*>(conn->context)->linkGame == game)
            load[source] = 0;
    if (load.empty())
        return nullptr;
    for (const auto& [t, source] : m_tableHosts)
        if (auto l = load.find(source); l != load.end())
            ++l->second;
    auto least = load.begin();
    for (auto l = load.begin(); l != load.end(); ++l)
        if (l->second < least->second)
            least = l;
    m_tableHosts[table] = least->first;
    return m_links[least->first];
}

bool LobbyServer::seatedAt(uint32_t userId, uint32_t chairId) const
{
    if (chairId == 0)
        return false;
    if (playingAt(userId) == chairId)
        return true;
    const Connection* theirs = online(userId);
    return theirs && static_cast<const Session*>(theirs->context)->location == chairId;
}

void LobbyServer::handleLink(Connection& conn, Session& session, NzMessaging::CzCommand& command)
{
    if (auto* ask = dynamic_cast<CmLinkUserAsk*>(&command))
        linkUser(conn, *ask);
    else if (auto* hello = dynamic_cast<CmLinkHello*>(&command))
        linkHello(conn, session, *hello); // proven again only against a fresh challenge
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
    // A seat ticket outlives the seating it was given for; the game server
    // seats only the player the lobby seats there now.
    reply.seated = seatedAt(ask.userId, ask.chairId) ? 1 : 0;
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
            if (it->second.source != session.linkSource)
                continue;
            m_playingChairs.erase(it->second.chairId);
            m_playing.erase(it);
        }
        if (playing.running) {
            // A chair of this game's tables, or the link names what is not its own.
            if (m_occupancy.kindOf(player.chairId) != Occupancy::Kind::Chair || gameOf(player.chairId) != session.linkGame)
                continue;
            m_playing[player.userId] = Playing{player.chairId, session.linkSource};
            m_playingChairs[player.chairId] = player.userId;
            m_tableHosts[m_occupancy.tableOf(player.chairId)] = session.linkSource; // it hosts the table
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

void LobbyServer::forgetPlaying(const std::string& source)
{
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        if (it->second.source == source) {
            m_playingChairs.erase(it->second.chairId);
            it = m_playing.erase(it);
        } else {
            ++it;
        }
    }
}

}
