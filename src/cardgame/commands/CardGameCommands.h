#pragma once
// Commands the card and dice clients share with their game servers: readiness,
// the start and end of a hand, permission for the next hand and the scores.
// Classes with the same layout share one codec (foundation/messaging/CommandLayouts.h).

#include "foundation/messaging/CommandLayouts.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>

// u32 user id: the layout of the commands that name one seat's player.
class CmUserIdLayout : public NzMessaging::CzU32Layout {
public:
    uint32_t userId() const { return m_value; }
    void setUserId(uint32_t id) { m_value = id; }
};

// Client to server: the player is ready; server to clients: a player is ready.
class CmGameReady : public CmUserIdLayout {
    NZ_DECLARE_CLASS(CmGameReady, NzMessaging::CzCommand)
};

// Header only.
class CmGameStart : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmGameStart, NzMessaging::CzCommand)
};
// Server to client: the hand is over.
class CmGameEnd : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmGameEnd, NzMessaging::CzCommand)
};
// Server to client: the next hand may be prepared.
class CmNextGameCanStart : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmNextGameCanStart, NzMessaging::CzCommand)
};

// Server to client, the result of a hand: u64 base score; u64 fund percentage;
// u64[10] gains; u64[10] scores; varint[10] extras, all indexed by seat. Only
// the two leading values decide a read; the arrays are taken as far as the body
// goes (older servers send them short).
class CmGameScore : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmGameScore, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kEntries = 10;

    uint64_t baseScore = 0;
    uint64_t fundPercent = 0;
    int64_t gains[kEntries] = {};
    int64_t scores[kEntries] = {};
    int32_t extras[kEntries] = {};

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Registered only: u32; u32; u8.
class CmUpdateLocation : public NzMessaging::CzLeaveLayout {
    NZ_DECLARE_CLASS(CmUpdateLocation, NzMessaging::CzCommand)
};

// Registered only: u16.
class CmServerRegister : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmServerRegister, NzMessaging::CzCommand)
public:
    uint16_t value = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeU16(value); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return s.readU16(value); }
};

// Registers the classes above. Safe to call more than once.
void registerCardGameCommands();
