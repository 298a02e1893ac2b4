// Questions a logged-in player asks: how many users a location holds, one
// user of each location, a page of a location's users, and who somebody is.
#include "servers/lobbyd/LobbyServer.h"

#include "servers/lobbyd/LobbySession.h"

#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/users/UserLevel.h"

#include <algorithm>

namespace lobbyd {

// Last stop of onCommand() for a logged-in player: the cast chain picks the reply by the command's
// type, and each reply carries the asker's requestId as sourceId so that he can match it to his
// question.
void LobbyServer::handleQuery(Connection& conn, Session& session, NzMessaging::CzCommand& command)
{
    using NzMessaging::kMaxListEntries;
    if (auto* ask = dynamic_cast<CmGetUserSizeFromLocationId*>(&command)) {
        CmGetUserSizeFromLocationIdOp reply;
        reply.sourceId = ask->requestId;
        // The count comes from the client, so it is cut to the list capacity before it bounds the
        // loop; entries past that get no answer, and a count of 0 sends an empty list.
        reply.count = std::min(ask->count, kMaxListEntries);
        for (uint32_t i = 0; i < reply.count; ++i) {
            reply.locationIds[i] = ask->locationIds[i];
            reply.values[i] = m_occupancy.count(ask->locationIds[i]);
        }
        m_frames.send(conn, reply);
    } else if (auto* ask = dynamic_cast<CmGetOneUserIdFormLocations*>(&command)) {
        CmGetOneUserIdFormLocationsOp reply;
        reply.sourceId = ask->requestId;
        reply.count = std::min(ask->count, kMaxListEntries);
        for (uint32_t i = 0; i < reply.count; ++i) {
            reply.locationIds[i] = ask->locationIds[i];
            reply.values[i] = m_occupancy.oneUser(ask->locationIds[i]);
        }
        m_frames.send(conn, reply);
    } else if (auto* ask = dynamic_cast<CmGetUserIdsFormOneLocations*>(&command)) {
        // Pages count from 1; a page is the lobby's list capacity.
        uint32_t page = std::max<uint32_t>(ask->pageNo, 1);
        // pageNo 0 and 1 both give index 0, and pageNo 3 gives index 2. The reply repeats the
        // number as asked, so a 0 goes back as 0.
        std::vector<uint32_t> users = m_occupancy.roomPage(ask->locationId, page - 1, kMaxListEntries);
        CmGetUserIdsFormOneLocationsOp reply;
        reply.sourceId = ask->requestId;
        reply.locationId = ask->locationId;
        reply.pageNo = ask->pageNo;
        reply.count = static_cast<uint32_t>(users.size());
        // The limit handed to roomPage() is what keeps this copy within userIds.
        std::copy(users.begin(), users.end(), reply.userIds);
        m_frames.send(conn, reply);
    } else if (auto* ask = dynamic_cast<CmUserInfo*>(&command)) {
        answerUserInfo(conn, session, *ask);
    } else {
        m_frames.logRefusal(&conn, "command the lobby server does not take; ignored");
        // The counter is shared with onCommand() and handleLogin(): the 64th refusal still passes,
        // the 65th drops the connection. The 64 repeats kMaxRefusals, which is local to
        // LobbyServer.cpp, so change both together.
        if (++session.refusals > 64)
            dropConnection(conn, "too many refusals");
    }
}

void LobbyServer::answerUserInfo(Connection& conn, const Session& session, const CmUserInfo& ask)
{
    CmUserInfoOp reply;
    reply.sourceId = ask.requestId;
    reply.m_userId = ask.userId;
    // Online players come from their sessions (wealth kept current), the rest from the store.
    std::optional<Account> account;
    Connection* theirs = online(ask.userId);
    // A connection in m_online has a session: finishLogin() adds it after sessionOf(), and
    // onClosed() takes it out before clearing the context.
    if (theirs)
        account = static_cast<const Session*>(theirs->context)->account;
    else if (ask.userId != 0) {
        // Only a store lookup is charged; an online player is answered from memory. A refused
        // charge ends here without a reply.
        if (!m_frames.charge(conn, kStoreLookupCost))
            return;
        account = m_store->findById(ask.userId);
    }
    // User id 0 also ends here, without a store lookup.
    if (!account) {
        m_frames.send(conn, reply); // mask 0: nobody by that id
        return;
    }
    const uint32_t known = CmUserInfoOp::Base | CmUserInfoOp::Group2 | CmUserInfoOp::Wealth | CmUserInfoOp::Verify
        | CmUserInfoOp::Group16 | CmUserInfoOp::Items;
    // Only groups both asked for and known here stay in the mask.
    reply.m_mask = ask.infoMask & known;
    reply.m_nikeName = NzFoundation::CzString(account->nickname.c_str());
    reply.m_sex = account->sex;
    reply.m_level = calcUserLevel(account->experience);
    reply.m_empiricalValue = account->experience;
    reply.m_modelId = account->modelId;
    reply.m_clothesId = account->clothesId;
    // A negative balance is sent as 0; cast straight to unsigned, -50 would become
    // 18446744073709551566.
    reply.m_goldCredit = static_cast<uint64_t>(std::max<int64_t>(0, account->wealth));
    reply.m_wealth2 = static_cast<uint64_t>(std::max<int64_t>(0, account->coupons));
    if (theirs) {
        reply.m_group16 = stateOf(*static_cast<const Session*>(theirs->context));
        // Group 2: where he is now (the friends list shows it).
        reply.m_group2 = static_cast<const Session*>(theirs->context)->location;
    } else {
        reply.m_group16 = kOffline;
    }
    // Items: a player's own match stage (entry 101), as the match pages set it.
    if ((reply.m_mask & CmUserInfoOp::Items) && ask.userId == session.account.id) {
        // An asker looking at himself was found online above, so this is the one lookup he pays
        // for.
        if (!m_frames.charge(conn, kStoreLookupCost))
            return;
        reply.m_itemCount = 1;
        reply.m_items[0][0] = 101;
        reply.m_items[1][0] = m_store->matchStage(ask.userId);
    }
    m_frames.send(conn, reply);
}

}
