#pragma once
// One user as the lobby sees it, and the lobby's user table.

#include "foundation/users/CgUserMgr.h"

#include <cstdint>

class CuHallUser : public CgUser {
public:
    enum UserState : uint8_t { Online = 1, Waiting = 2, Playing = 3, InMatch = 4, WaitingInMatch = 5, Offline = 6 };

    uint8_t infoReceived = 0; // 1 once a user-information reply (or the login reply) filled the record
    uint8_t userState = 0;
    uint32_t locationId = 0; // kept for the player's own user
};

class CuHallUserMgr : public CgUserMgr {};

// Adds a user whose record copies the given one; an id already present keeps its user.
bool addHallUser(CuHallUserMgr& users, uint32_t userId, const CgUserData& record);
