#pragma once
// The mahjong client's record of itself and its table: who the player is and
// where it sits, what the lobby sent, the four seat owners, the phase flags,
// the players, and the table and request sender the handlers work through.
// Only the UI thread touches it: the network thread hands everything over.

#include "pavilion/game/CuMJPlayerMgr.h"
#include "pavilion/game/IuMJTable.h"

#include "foundation/core/CzString.h"

#include <array>
#include <cstdint>
#include <optional>

class CuMJRequest;

class CuMJGameContext {
public:
    static constexpr uint8_t kNoSeat = 4;

    // Connection settings from the lobby.
    NzFoundation::CzString chatServerIp{u"127.0.0.1"};
    uint32_t serverAddress = 0;
    uint16_t serverPort = 0;
    uint32_t ownUserId = 0;
    uint32_t locationId = 0;
    uint32_t chatRoomId = 0;
    uint32_t joinIndex = 0;
    NzFoundation::CzString joinCheckString; // the seat ticket: never logged
    bool joinAnswered = false;

    // The table.
    std::array<uint32_t, 4> seatUserIds{};
    uint32_t dealerUserId = 0;
    CuMJPlayerMgr playerMgr;
    uint32_t lastDiscarderId = 0;
    uint32_t roomLocationId = 0;
    NzFoundation::CzString matchQuery{u"matchEquip_level=0"};
    NzFoundation::CzString loginName;

    // Phase flags.
    bool myTurn = false;
    bool verified = false;
    uint32_t handNumber = 0;
    bool gameInProgress = false;
    bool waitingVerify = true;
    bool joinSent = false;
    bool serverSwitchPending = false;
    bool takeOverActive = false;
    bool reconnectDialogEnabled = true;
    // The frame has been shown once (it starts minimised).
    bool frameShown = false;
    // The lobby has heard that the player left the seat he holds (once a seat).
    bool lobbyToldLeft = false;

    // What the handlers work through.
    IuMJTable* table = nullptr;
    CuMJRequest* request = nullptr;

    // Seats: the player's index (4 when not seated) and the rivals' users.
    uint8_t seatIndexOf(uint32_t userId) const;
    uint8_t ownSeatIndex() const { return seatIndexOf(ownUserId); }
    uint32_t leftUserId() const;
    uint32_t frontUserId() const;
    uint32_t rightUserId() const;
    // The rival position of a user: left, front, right tested in that order.
    std::optional<MjRival> rivalOf(uint32_t userId) const;
    // The position a discarder has relative to the player: 0 self, 1 right,
    // 2 front, 3 left, 4 none.
    uint8_t relativePosition(uint32_t userId) const;

    void setSeats(const uint32_t* ids);
    // Applies a new seat array: players new to the table are added and asked for.
    bool updataPlayersArrayInfo(const uint32_t* ids);
    void removePlayer(uint32_t userId);
    static bool isMatchRoomId(uint32_t locationId) { return locationId >= 301 && locationId <= 320; }
    bool inMatchRoom() const { return isMatchRoomId(roomLocationId); }
};
