// Moves between areas, rooms and chairs, quick join, and the presence pushes
// they cause.
#include "servers/lobbyd/LobbyServer.h"

#include "servers/lobbyd/LobbySession.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/locations/CgLocationMgr.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/users/UserLevel.h"
#include "platform/os/Net.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

namespace lobbyd {

namespace {
// The game a location's service number names (serviceType in the location files).
const char* gameOfService(int32_t serviceType)
{
    // The index is the service number. Zero and numbers outside the table give an empty name,
    // which callers take as "no game here"; a new entry also needs the bound below raised.
    static const char* const kGames[] = {"", "lord", "pig", "crest", "ladder", "dice", "mahjong"};
    return serviceType > 0 && serviceType < 7 ? kGames[serviceType] : "";
}
}

std::string LobbyServer::ticketFor(const Account& account, uint32_t location) const
{
    // The expiry is a point in wall-clock time: with the default of 600 seconds, a ticket issued
    // now runs out ten minutes from now.
    return m_key.issue(account.id, account.nickname, location,
                       static_cast<uint64_t>(std::time(nullptr)) + m_config.ticketSeconds);
}

// Leaving (target 0), areas and rooms are answered here; a chair is handed to seat() or
// enterMatch(), which send their own answer or refusal. Each refusal comes before moveTo(), so a
// refused player stays where he was.
void LobbyServer::handleMove(Connection& conn, Session& session, const CmLocationChange& move)
{
    uint32_t target = move.locationId;
    // Taken before moveTo() overwrites session.location, as the reply names both places.
    uint32_t old = session.location;
    if (target == 0) {
        // Leaving is allowed even while a hand runs: m_playing keeps the chair his, so he can come
        // back to it.
        moveTo(conn, session, 0);
        CmLocationChangeOp reply;
        reply.sourceId = move.requestId;
        reply.newLocationId = 0;
        reply.oldLocationId = old;
        m_frames.send(conn, reply);
        return;
    }
    switch (m_occupancy.kindOf(target)) {
    case Occupancy::Kind::Chair:
        // In a match room the chair asked for only tells which room is meant; enterMatch() picks
        // the real one.
        if (CgLocationMgr::isMatchRoom(m_occupancy.roomOf(target)))
            enterMatch(conn, session, target, move.requestId);
        else
            seat(conn, session, target, move.requestId);
        return;
    case Occupancy::Kind::Room:
    case Occupancy::Kind::Group:
        break;
    default:
        refuse(conn, move.requestId, kNoSuchPlace, "move to a place that is not an area, room or chair");
        return;
    }
    // While the player's hand runs, the only room open to him is the one it runs in.
    uint32_t playingChair = playingAt(conn.userId);
    // Areas stay open to him during a hand; only a different room is refused.
    if (playingChair != 0 && m_occupancy.kindOf(target) == Occupancy::Kind::Room
        && m_occupancy.roomOf(playingChair) != target) {
        refuse(conn, move.requestId, kGameNotOver, "another room while the player's hand runs");
        return;
    }
    // Someone standing up from a chair into its own room, or asking for the place he is in, is not
    // turned away because it is full.
    bool inside = old == target || (old != 0 && m_occupancy.roomOf(old) == target);
    if (!inside && m_occupancy.full(target)) {
        refuse(conn, move.requestId, kRoomFull, "move to a full place");
        return;
    }
    moveTo(conn, session, target);
    CmLocationChangeOp reply;
    reply.sourceId = move.requestId;
    reply.newLocationId = target;
    reply.oldLocationId = old;
    // Only rooms get a chat ticket. It is issued for the room's id times 10000, so room 12 gives
    // 120000, while a seat ticket carries the chair's id as it is.
    if (m_occupancy.kindOf(target) == Occupancy::Kind::Room)
        reply.m_chatTicket = NzFoundation::CzString(ticketFor(session.account, target * 10000).c_str());
    m_frames.send(conn, reply);
}

// Picks a chair and leaves the sitting down to seat(), which checks it again and answers. The
// player must already be in the room; enterMatch() also comes through here.
void LobbyServer::handleQuickJoin(Connection& conn, Session& session, const CmAutoEnterServiceLocation& ask)
{
    uint32_t room = ask.locationId;
    if (m_occupancy.kindOf(room) != Occupancy::Kind::Room) {
        refuse(conn, ask.requestId, kNoSuchPlace, "quick join outside a room");
        return;
    }
    if (m_occupancy.roomOf(session.location) != room) {
        refuse(conn, ask.requestId, kNotInRoom, "quick join in a room the player is not in");
        return;
    }
    // A player whose hand runs here goes back to its chair.
    if (uint32_t chair = playingAt(conn.userId); chair != 0 && m_occupancy.roomOf(chair) == room) {
        seat(conn, session, chair, ask.requestId);
        return;
    }
    // A table with players but a free chair first, so that people play together;
    // then the first empty table.
    uint32_t best = 0;
    size_t bestSeated = 0;
    for (const std::vector<uint32_t>& chairs : m_occupancy.tablesOf(room)) {
        uint32_t free = 0;
        size_t seated = 0;
        bool mine = false;
        for (uint32_t chair : chairs) {
            // A player who stood up while his hand runs still fills his chair, just as seat() will
            // judge it.
            uint32_t sitter = m_occupancy.oneUser(chair);
            if (sitter == 0)
                sitter = playingOn(chair);
            if (sitter == conn.userId)
                mine = true;
            if (sitter != 0)
                ++seated;
            else if (free == 0)
                free = chair;
        }
        // A hand of his in this room was dealt with above, so finding him here means he sits at
        // this table and session.location is his chair.
        if (mine) { // already seated here: the same chair again
            best = session.location;
            break;
        }
        // Full tables have no free chair and drop out. With 0, 2, 3 and 3 seated at tables of
        // four, best moves from the first table to the second, then the third; the fourth only
        // ties, so the earlier table keeps it.
        if (free != 0 && (best == 0 || seated > bestSeated)) {
            best = free;
            bestSeated = seated;
        }
    }
    if (best == 0) {
        refuse(conn, ask.requestId, kRoomFull, "quick join in a room without a free chair");
        return;
    }
    seat(conn, session, best, ask.requestId);
}

std::string LobbyServer::gameOf(uint32_t location) const
{
    uint32_t service = 0;
    CgLocationInfo info;
    if (!m_tree.getServiceAncestorId(location, service) || !m_tree.getInfo(service, info))
        return {};
    return gameOfService(info.serviceType);
}

// More than a look-up: hostLinkOf() may assign a table without a host to one of the game's links
// and remember it. Empty when the place has no game, when a required link is absent, or when no
// address is known.
std::optional<GamedEndpoint> LobbyServer::gameServerOf(uint32_t location)
{
    std::string game = gameOf(location);
    if (game.empty())
        return std::nullopt;
    Connection* host = hostLinkOf(location);
    if (m_config.requireLink && !host)
        return std::nullopt;
    // The configured address first, else the one the table's game server announced.
    auto it = m_gamed.find(game);
    if (it != m_gamed.end())
        return it->second;
    if (host) {
        auto announced = m_announced.find(static_cast<const Session*>(host->context)->linkSource);
        if (announced != m_announced.end())
            return announced->second;
    }
    return std::nullopt;
}

// The checks run before anything about the player changes, and 0 stands for "nobody" and "no
// chair" throughout. His own chair is allowed while his hand runs, which is how he returns to it.
void LobbyServer::seat(Connection& conn, Session& session, uint32_t chairId, uint32_t requestId)
{
    uint32_t room = m_occupancy.roomOf(chairId);
    if (room == 0 || m_occupancy.roomOf(session.location) != room) {
        refuse(conn, requestId, kNotInRoom, "sit down in a room the player is not in");
        return;
    }
    uint32_t playingChair = playingAt(conn.userId);
    if (playingChair != 0 && playingChair != chairId) {
        refuse(conn, requestId, kGameNotOver, "another chair while the player's hand runs");
        return;
    }
    // A chair stays its player's while his hand runs there, even if he stood up.
    uint32_t sitter = m_occupancy.oneUser(chairId);
    if (sitter == 0)
        sitter = playingOn(chairId);
    if (sitter != 0 && sitter != conn.userId) {
        refuse(conn, requestId, kChairTaken, "sit down on a taken chair");
        return;
    }
    std::optional<GamedEndpoint> server = gameServerOf(chairId);
    // resolveIPv4's result 0xFFFFFFFF is treated as failure, so the same value stands in when
    // there is no server at all.
    uint32_t address = server ? platform::net::resolveIPv4(server->host) : 0xFFFFFFFFu;
    if (!server || address == 0xFFFFFFFFu) {
        refuse(conn, requestId, kGameServerDown, "the table's game server cannot be reached");
        return;
    }
    // The move comes before the answer: when the game server asks about the ticket's holder,
    // linkUser() calls him seated only if the session is already on this chair.
    moveTo(conn, session, chairId);
    CmSrvInfo reply;
    reply.sourceId = requestId;
    reply.m_srvAddress = address;
    reply.srvPort = server->port;
    reply.chairId = chairId;
    reply.m_ticket = NzFoundation::CzString(ticketFor(session.account, chairId).c_str());
    answerSeat(conn, reply);
}

void LobbyServer::answerSeat(Connection& conn, CmSrvInfo& reply)
{
    // With an error code exists() does not throw; if the file cannot be checked it counts as
    // absent and the answer goes out at once.
    std::error_code error;
    if (m_config.seatAnswerHold.empty() || !std::filesystem::exists(m_config.seatAnswerHold, error)) {
        m_frames.send(conn, reply);
        return;
    }
    m_frames.logConnection(conn, "seat answer for chair %u held", reply.chairId);
    // The connection's id is kept, not its address, because the player may be gone before the hold
    // ends.
    m_heldSeats.push_back({conn.id, reply.sourceId, reply.m_srvAddress, reply.srvPort, reply.chairId,
                           reply.m_ticket.utf8()});
    // Only the first held answer starts the timer, which then renews itself, so later ones join
    // the list without starting a second.
    if (m_heldSeats.size() == 1)
        m_frames.schedule(20, [this] { sendHeldSeats(); });
}

void LobbyServer::sendHeldSeats()
{
    std::error_code error;
    if (std::filesystem::exists(m_config.seatAnswerHold, error)) {
        m_frames.schedule(20, [this] { sendHeldSeats(); });
        return;
    }
    // The list is emptied as it is taken, so the next answer held brings its size to 1 and starts
    // the timer again.
    for (const HeldSeat& held : std::exchange(m_heldSeats, {})) {
        auto found = m_connections.find(held.connectionId);
        if (found == m_connections.end())
            continue;
        CmSrvInfo reply;
        reply.sourceId = held.requestId;
        reply.m_srvAddress = held.address;
        reply.srvPort = held.port;
        reply.chairId = held.chairId;
        reply.m_ticket = NzFoundation::CzString(held.ticket.c_str());
        m_frames.send(*found->second, reply);
        m_frames.logConnection(*found->second, "seat answer for chair %u sent after its hold", held.chairId);
    }
}

// Checks nothing: callers decide whether the move is allowed. Staying in place returns early and
// pushes no presence.
void LobbyServer::moveTo(Connection&, Session& session, uint32_t location)
{
    uint32_t old = session.location;
    if (old == location)
        return;
    uint32_t user = session.account.id;
    uint32_t oldRoom = m_occupancy.roomOf(old);
    uint32_t newRoom = m_occupancy.roomOf(location);
    if (old != 0)
        m_occupancy.remove(user, old);
    if (location != 0)
        m_occupancy.place(user, location);
    // Must precede the pushes, since stateOf() reads the new location from the session.
    session.location = location;
    // The old room hears of him only if he left it; a move from room to chair within one room
    // causes a single push, with his new state.
    if (oldRoom != 0 && oldRoom != newRoom)
        pushPresence(oldRoom, session, session.closing ? kOffline : kOnline);
    if (newRoom != 0)
        pushPresence(newRoom, session, stateOf(session));
}

uint8_t LobbyServer::stateOf(const Session& session) const
{
    if (CgLocationMgr::isMatchRoom(m_occupancy.roomOf(session.location)))
        return matchStateOf(session);
    if (m_occupancy.kindOf(session.location) != Occupancy::Kind::Chair)
        return kOnline;
    // Sitting is not enough for kPlaying: the running hand must be on this very chair.
    return playingAt(session.account.id) == session.location ? kPlaying : kWaiting;
}

uint32_t LobbyServer::playingAt(uint32_t userId) const
{
    auto it = m_playing.find(userId);
    return it == m_playing.end() ? 0 : it->second.chairId;
}

// The reverse of playingAt(), from its own map; the link code updates both maps together.
uint32_t LobbyServer::playingOn(uint32_t chairId) const
{
    auto it = m_playingChairs.find(chairId);
    return it == m_playingChairs.end() ? 0 : it->second;
}

void LobbyServer::pushPresence(uint32_t roomId, const Session& subject, uint8_t state)
{
    const auto* members = m_occupancy.members(roomId);
    if (!members)
        return;
    CmUserInfoOp push;
    push.m_userId = subject.account.id;
    push.m_mask = CmUserInfoOp::Base | CmUserInfoOp::Group16;
    push.m_nikeName = NzFoundation::CzString(subject.account.nickname.c_str());
    push.m_sex = subject.account.sex;
    push.m_level = calcUserLevel(subject.account.experience);
    push.m_empiricalValue = subject.account.experience;
    push.m_modelId = subject.account.modelId;
    push.m_clothesId = subject.account.clothesId;
    push.m_group16 = state;
    // One encoding for the whole room; the list is reused so that a change
    // allocates nothing however many hear of it.
    m_fanout.clear();
    // The subject is left out, as are members without a connection. The pointers serve this one
    // call; the next push clears them first.
    for (uint32_t member : *members)
        if (member != subject.account.id)
            if (Connection* to = online(member))
                m_fanout.push_back(to);
    m_frames.sendToMany(m_fanout, push);
}

}
