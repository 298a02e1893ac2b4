#pragma once
// What the game server knows of its users: nickname and wealth, by user id.
// Server-side players get ids of their own, far above the lobby's.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <unordered_map>

namespace gamed {

struct UserRecord {
    NzFoundation::CzString nickname;
    int64_t wealth = 0;
    bool serverPlayer = false;
};

class UserDirectory {
public:
    static constexpr uint32_t kFirstServerPlayerId = 2000000000u;

    explicit UserDirectory(int64_t startWealth) : m_startWealth(startWealth) {}

    // The record of a user, created with the starting wealth on first sight.
    UserRecord& user(uint32_t userId);
    const UserRecord* find(uint32_t userId) const;
    uint32_t newServerPlayer();
    void forget(uint32_t userId) { m_users.erase(userId); }
    static bool isServerPlayer(uint32_t userId) { return userId >= kFirstServerPlayerId; }

private:
    int64_t m_startWealth;
    uint32_t m_nextServerPlayer = kFirstServerPlayerId;
    std::unordered_map<uint32_t, UserRecord> m_users;
};

}
