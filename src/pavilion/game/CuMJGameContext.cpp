/*
 * Translates the four-seat array into positions relative to the player, and keeps that array, the
 * player records and the table's labels in step. A new array goes through
 * updataPlayersArrayInfo(), which adds only the newcomers; removePlayer() undoes this for one
 * user, or empties all seats when the player himself goes.
 */
#include "pavilion/game/CuMJGameContext.h"

#include "pavilion/game/CuMJRequest.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

namespace {
constexpr NzFoundation::CzLogCategory kContextLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::GameContext);
}

uint8_t CuMJGameContext::seatIndexOf(uint32_t userId) const
{
    // Empty seats hold 0, so a search for user 0 finds the first empty seat.
    for (uint8_t s = 0; s < 4; ++s)
        if (seatUserIds[s] == userId)
            return s;
    return kNoSeat;
}

uint32_t CuMJGameContext::leftUserId() const
{
    // Seats run to the right: from seat 1 the left neighbour is (1 + 3) % 4 = 0.
    return seatUserIds[(ownSeatIndex() + 3) % 4];
}

uint32_t CuMJGameContext::frontUserId() const
{
    return seatUserIds[(ownSeatIndex() + 2) % 4];
}

uint32_t CuMJGameContext::rightUserId() const
{
    return seatUserIds[(ownSeatIndex() + 1) % 4];
}

std::optional<MjRival> CuMJGameContext::rivalOf(uint32_t userId) const
{
    if (userId == leftUserId())
        return MjRival::Left;
    if (userId == frontUserId())
        return MjRival::Front;
    if (userId == rightUserId())
        return MjRival::Right;
    return std::nullopt;
}

uint8_t CuMJGameContext::relativePosition(uint32_t userId) const
{
    if (userId == ownUserId)
        return 0;
    if (auto rival = rivalOf(userId))
        return static_cast<uint8_t>(*rival);
    return 4;
}

void CuMJGameContext::setSeats(const uint32_t* ids)
{
    for (size_t s = 0; s < 4; ++s)
        seatUserIds[s] = ids[s];
}

bool CuMJGameContext::updataPlayersArrayInfo(const uint32_t* ids)
{
    if (!ids)
        return false;
    // The old seats are copied before being overwritten, because newcomers are found by
    // comparison: {7, 0, 9, 0} followed by {7, 8, 9, 0} adds only 8.
    std::array<uint32_t, 4> old = seatUserIds;
    setSeats(ids);
    for (size_t s = 0; s < 4; ++s) {
        uint32_t id = ids[s];
        if (id == 0 || std::find(old.begin(), old.end(), id) != old.end())
            continue;
        if (id == ownUserId && table)
            table->showOwnLabels();
        auto* player = new CuMJPlayer;
        // The manager keeps the record only when it accepts it; otherwise it is still ours to
        // delete.
        if (!playerMgr.addUser(id, player))
            delete player;
        NZ_TRACE(kContextLog, "addUser m_userId[%u]\n", id);
        if (request)
            request->getUserInfo(id, 5);
    }
    return true;
}

void CuMJGameContext::removePlayer(uint32_t userId)
{
    if (userId == ownUserId) {
        for (uint32_t id : seatUserIds)
            if (table) {
                // The panels are addressed by user id, so they are hidden before the seats are
                // zeroed.
                table->setSeatPanelVisible(id, false);
                table->clearSeatLabels(id);
            }
        seatUserIds.fill(0);
        locationId = 0;
    } else {
        if (table) {
            table->setSeatPanelVisible(userId, false);
            table->clearSeatLabels(userId);
        }
        uint8_t s = seatIndexOf(userId);
        // The index is 4 for a user without a seat, which would write past the array.
        if (s < 4)
            seatUserIds[s] = 0;
    }
    playerMgr.removeUser(userId);
}
