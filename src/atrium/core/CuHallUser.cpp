/*
 * Builds a user that passes to the table only if addUser accepts it.
 */
#include "atrium/core/CuHallUser.h"

bool addHallUser(CuHallUserMgr& users, uint32_t userId, const CgUserData& record)
{
    auto* user = new CuHallUser();
    user->data.assign(record);
    if (users.addUser(userId, user))
        return true;
    delete user;
    return false;
}
