// The mahjong match rooms: every player of a match room asks for the room's
// first chair; the server seats him where the match needs players, and only
// while his stage gives him the right to play.
#include "servers/lobbyd/LobbyServer.h"

#include "servers/lobbyd/LobbySession.h"

#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/locations/CgLocationMgr.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

namespace lobbyd {

namespace {
constexpr NzFoundation::CzLogCategory kMatchLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Servers, NzFoundation::LogModule::LobbyMatches);
}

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

void LobbyServer::settleMatchRound(const CmLinkHandReport& report)
{
    for (const CmLinkHandReport::Seat& seat : report.seats) {
        if (seat.chairId == 0 || !CgLocationMgr::isMatchRoom(m_occupancy.roomOf(seat.chairId)))
            continue;
        const uint32_t stage = m_store->matchStage(seat.userId);
        const uint32_t next = servers::stageAfterRound(stage, static_cast<servers::RoundResult>(seat.result));
        if (next == stage || !m_store->setMatchStage(seat.userId, next))
            continue;
        NZ_TRACE(kMatchLog, "lobbyd: user %u goes from match stage %u to %u\n", seat.userId,
                 stage, next);
        // His lobby shows the new stage at once (the items group, as asked for).
        if (Connection* player = online(seat.userId)) {
            CmUserInfoOp push;
            push.m_userId = seat.userId;
            push.m_mask = CmUserInfoOp::Items;
            push.m_itemCount = 1;
            push.m_items[0][0] = 101;
            push.m_items[1][0] = next;
            m_frames.send(*player, push);
        }
    }
}

}
