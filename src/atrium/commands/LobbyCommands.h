#pragma once
// The commands only the lobby and the lobby server exchange: login, moves
// between locations, quick join and system messages. The location list
// commands have a header of their own. The lobby gives these classes no
// handler of their own: its message thread hands each received command to
// the hall's handlers by class.

#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzString.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>

// The most friends a player's list holds: the lobby asks the server about all
// of them at once, and the server's work budget is sized to answer them.
inline constexpr uint32_t kMaxFriends = 1000;

// Lobby to server: str userName; str password; u16 domain (the login area, 1-based).
class CmLogin : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLogin, NzMessaging::CzCommand)
public:
    NzFoundation::CzString userName;
    NzFoundation::CzString password; // never logged
    uint16_t domain = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to lobby: u32 userId; u32 secondWord; u64 goldCredit; u64 couponCount;
// varint locationId; str nickname; str str2; varint empiricalValue; varint
// modelId; varint clothesId; u8 sex.
class CmLoginOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLoginOp, NzMessaging::CzCommand)
public:
    uint32_t userId = 0;
    uint32_t secondWord = 0;
    uint64_t goldCredit = 0;
    uint64_t couponCount = 0;
    uint32_t locationId = 0;
    NzFoundation::CzString nickname;
    NzFoundation::CzString str2;
    uint32_t empiricalValue = 0;
    uint32_t modelId = 0;
    uint32_t clothesId = 0;
    uint8_t sex = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to lobby: u32 value; varint[3] values.
class CmLoginOut : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLoginOut, NzMessaging::CzCommand)
public:
    uint32_t value = 0;
    uint32_t values[3] = {};

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Lobby to server: varint locationId (0 leaves every location).
class CmLocationChange : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLocationChange, NzMessaging::CzCommand)
public:
    uint32_t locationId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to lobby: varint newLocationId; varint oldLocationId; then, when
// the new location is a room, str the ticket for that room's chat (written
// only when there is one, behind the known fields, so readers that do not
// know it skip it; never logged).
class CmLocationChangeOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLocationChangeOp, NzMessaging::CzCommand)
public:
    uint32_t newLocationId = 0;
    uint32_t oldLocationId = 0;
    NzFoundation::CzString m_chatTicket;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to lobby: the rest of the body as an opaque block (no length in front).
class CmLocationInfoOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLocationInfoOp, NzMessaging::CzCommand)
public:
    NzFoundation::CzByteStream block{100};

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Lobby to server: varint locationId; varint chairCount (chairs per table of
// the room), for a quick join.
class CmAutoEnterServiceLocation : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmAutoEnterServiceLocation, NzMessaging::CzCommand)
public:
    uint32_t locationId = 0;
    uint32_t chairCount = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to lobby: str text; u8 kind (not used by the lobby).
class CmSysMsg : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmSysMsg, NzMessaging::CzCommand)
public:
    NzFoundation::CzString text;
    uint8_t kind = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Registers the shared commands and every class the lobby and the lobby
// server exchange. Safe to call more than once.
void registerLobbyCommands();
