#pragma once
// The lobby's state shared by its parts: the configuration (lobby server,
// TLS, chat server), the launch parameters, the player's id and login area,
// the user table, location tree, game list and recent rooms, the views that
// exist, and the counters the game clients' reports feed.
//
// Thread use: everything here is read and changed on the UI thread, where
// the hall's handlers, request callbacks and time-outs all run; the message
// thread reads only the configuration, which never changes.

#include "atrium/core/CuBuddyList.h"
#include "atrium/core/CuGameList.h"
#include "atrium/core/CuHallUser.h"
#include "atrium/core/CuRecentRooms.h"
#include "atrium/core/CzParamMap.h"
#include "atrium/core/IuHallViews.h"
#include "atrium/locations/CgLocationMgr.h"
#include "foundation/xml/AtriumConfig.h"

#include <cstdint>

class CuHallContext {
public:
    explicit CuHallContext(const NzFoundation::AtriumConfig& config) : m_config(config) {}
    CuHallContext(const CuHallContext&) = delete;
    CuHallContext& operator=(const CuHallContext&) = delete;

    const NzFoundation::AtriumConfig& config() const { return m_config; }

    // Stores the switches of a launch parameter string ("/d 2" gives "2"
    // under "/d"; words before the first switch go under the empty name).
    // False when the string holds no value at all.
    bool parseParams(const NzFoundation::CzString& text);
    NzFoundation::CzString getParam(const NzFoundation::CzString& name, const NzFoundation::CzString& fallback) const
    {
        return m_launchParams.get(name, fallback);
    }
    // The login area forwarded to the community's pages ("/d", default "1").
    NzFoundation::CzString domainParam() const { return getParam(u"/d", u"1"); }

    uint32_t addPlaySeconds(uint32_t n) { return playSeconds += n; }
    uint32_t addGamesA(uint32_t n) { return gamesA += n; }
    uint32_t addGamesB(uint32_t n) { return gamesB += n; }

    uint32_t ownUserId = 0;
    uint32_t loginDomain = 0;
    NzFoundation::CzString loginPassword; // kept in memory only, never logged or written
    std::u16string loginName;             // as typed (the account's name on the community web service)
    NzFoundation::CzString roomChatTicket; // the room chat's proof, given with the move into the room
    uint32_t reconnectRoomId = 0;
    uint32_t matchStage = 0;
    uint32_t gamesA = 0;
    uint32_t gamesB = 0;
    uint32_t playStart = 0;
    uint32_t playSeconds = 0;

    CgLocationMgr locations;
    CuHallUserMgr users;
    CuBuddyList buddyList;
    CuGameList gameList;
    CuRecentRooms recentRooms;
    CuHallViews views;

private:
    NzFoundation::AtriumConfig m_config;
    CzParamMap m_launchParams;
};
