#pragma once
// What the mahjong commands share: the tile readers that refuse codes which are
// no tile, the base of the client's game requests, and one codec per layout
// that several classes have (kong replies, kong notices, take-over results, the
// set header and the dice block of the snapshots).

#include "foundation/messaging/CommandLayouts.h"
#include "foundation/messaging/CzCommand.h"
#include "pavilion/rules/CgMjTile.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mjwire {

// A tile code; false (out unchanged) for a code that is no tile, 255 included.
bool readTile(NzFoundation::CzReadCursor& s, uint8_t& out);
// A tile code or 255 (none); false (out unchanged) for any other code.
bool readTileOrNone(NzFoundation::CzReadCursor& s, uint8_t& out);
// n tiles or 255s; false when any is neither (the rest are still read).
bool readTilesOrNone(NzFoundation::CzReadCursor& s, uint8_t* out, size_t n);

}

template <size_t N>
constexpr std::array<uint8_t, N> filledTiles()
{
    std::array<uint8_t, N> a{};
    a.fill(pavilion::CgMjTile::kNone);
    return a;
}

// The base of the client's game requests. No fields.
class CmClientGameCmd : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmClientGameCmd, NzMessaging::CzCommand)
public:
    bool run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe) override;
    // Tells the game requests apart from the other commands; always true.
    virtual bool isClientGameCmd() const { return true; }
};

// u8 tile (a tile, never 255).
class CmMjTileRequestLayout : public CmClientGameCmd {
public:
    uint8_t m_card = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeU8(m_card); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return mjwire::readTile(s, m_card); }
};

// u8 replacement tile; u16 expire seconds; u8 kong tile.
class CmMjKongReplyLayout : public NzMessaging::CzCommand {
public:
    uint8_t m_newCard = 0;
    uint16_t m_expireSec = 0;
    uint8_t m_gangCard = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 player id; u8 kong tile (255 where the server hides it).
class CmMjKongNoticeLayout : public NzMessaging::CzCommand {
public:
    uint32_t m_playerId = 0;
    uint8_t m_cardValue = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u8 result.
class CmMjResultLayout : public NzMessaging::CzCommand {
public:
    uint8_t m_result = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeU8(m_result); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return s.readU8(m_result); }
};

// The head of every snapshot: u32 dealer id; varint[4] seat user ids; u16 wind
// code; u16 hand number.
struct CgMjSetHeader {
    uint32_t m_hostId = 0;
    uint32_t m_seatUserIds[4] = {};
    uint16_t m_windCode = 0;
    uint16_t m_handNumber = 0;

    void write(NzFoundation::CzByteStream& s) const;
    bool read(NzFoundation::CzReadCursor& s);
};

// u8 die 1 to 4; u8 wildcard 1; u8 wildcard 2 (tiles or 255); u8 third throw.
struct CgMjDiceAndWildcards {
    uint8_t m_dice[4] = {};
    uint8_t m_wildCard1 = 0;
    uint8_t m_wildCard2 = 0;
    uint8_t m_dice3 = 0;

    void write(NzFoundation::CzByteStream& s) const;
    bool read(NzFoundation::CzReadCursor& s);
};
