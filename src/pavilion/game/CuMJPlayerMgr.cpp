/*
 * Keeps a flag per player on top of the user table; an id not found, or found as another user
 * type, counts as unverified.
 */
#include "pavilion/game/CuMJPlayerMgr.h"

void CuMJPlayerMgr::setVerified(uint32_t userId, bool verified)
{
    if (auto* player = dynamic_cast<CuMJPlayer*>(findUser(userId)))
        player->verifiedFlag = verified ? 1 : 0;
}

bool CuMJPlayerMgr::isVerified(uint32_t userId)
{
    auto* player = dynamic_cast<CuMJPlayer*>(findUser(userId));
    return player && player->verifiedFlag != 0;
}

bool CuMJPlayerMgr::isMale(uint32_t userId)
{
    CgUserData data;
    return getUserInfo(userId, data) && data.isMale();
}
