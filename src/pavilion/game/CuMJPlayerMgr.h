#pragma once
// The players of the mahjong table: the user table with one more flag each,
// whether the player pressed start.

#include "foundation/users/CgUserMgr.h"

class CuMJPlayer : public CgUser {
public:
    uint8_t verifiedFlag = 0;
};

class CuMJPlayerMgr : public CgUserMgr {
public:
    // No effect for a user who is not in the list.
    void setVerified(uint32_t userId, bool verified);
    bool isVerified(uint32_t userId);
    // The player's sex for the voices; female for a user not at the table.
    bool isMale(uint32_t userId);
};
