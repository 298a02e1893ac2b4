// The mahjong match rooms: every player of a match room asks for the room's
// first chair; the server seats him where the match needs players, and only
// while his stage gives him the right to play.
#include "servers/lobbyd/LobbyServer.h"

#include "servers/lobbyd/LobbySession.h"

#include "atrium/commands/LobbyCommands.h"

namespace lobbyd {

void LobbyServer::enterMatch(Connection& conn, Session& session, uint32_t chairId, uint32_t requestId)
{
    const uint32_t room = m_occupancy.roomOf(chairId);
    // Back to a running hand whatever the stage says now.
    if (uint32_t playing = playingAt(conn.userId); playing != 0 && m_occupancy.roomOf(playing) == room) {
        seat(conn, session, playing, requestId);
        return;
    }
    if (!mayPlayMatch(m_store->matchStage(conn.userId))) {
        refuse(conn, requestId, kNoMatchRight, "a match seat without the right to play");
        return;
    }
    // The match fills its tables one after the other, as the quick join does.
    CmAutoEnterServiceLocation ask;
    ask.locationId = room;
    ask.requestId = requestId;
    handleQuickJoin(conn, session, ask);
}

uint8_t LobbyServer::matchStateOf(const Session& session) const
{
    // In a match room: playing a match hand, seated for the next one, or
    // waiting in the room to be let in.
    if (m_occupancy.kindOf(session.location) != Occupancy::Kind::Chair)
        return kWaiting;
    return playingAt(session.account.id) == session.location ? kInMatch : kWaitingInMatch;
}

}
