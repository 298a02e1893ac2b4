/*
 * Keeps one record per user id, created on first lookup through user(), while find() yields null
 * for an unknown id and creates nothing.
 */
#include "servers/gamed/UserDirectory.h"

#include "foundation/core/TextUtils.h"

namespace gamed {

UserRecord& UserDirectory::user(uint32_t userId)
{
    auto [it, inserted] = m_users.try_emplace(userId);
    if (inserted) {
        it->second.wealth = m_startWealth;
        it->second.serverPlayer = isServerPlayer(userId);
        if (it->second.serverPlayer)
            NzFoundation::formatString(it->second.nickname, "电脑%u", userId - kFirstServerPlayerId + 1);
        else
            NzFoundation::formatString(it->second.nickname, "玩家%u", userId);
    }
    // The reference stays valid as the map grows, until forget() erases this user.
    return it->second;
}

const UserRecord* UserDirectory::find(uint32_t userId) const
{
    auto it = m_users.find(userId);
    return it == m_users.end() ? nullptr : &it->second;
}

uint32_t UserDirectory::newServerPlayer()
{
    uint32_t id = m_nextServerPlayer++;
    // After 4294967295 the counter wraps to 0, below the server-side range, so it starts again.
    if (m_nextServerPlayer == 0)
        m_nextServerPlayer = kFirstServerPlayerId;
    user(id);
    return id;
}

}
