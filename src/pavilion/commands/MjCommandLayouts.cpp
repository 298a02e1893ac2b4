/*
 * Encodes and decodes the shared layouts field by field, each read taking the fields in the order
 * its write put them. The tile readers refuse unknown codes, and the layout readers gather
 * failures in one flag while going on to the later fields. A false result can therefore leave an
 * object partly updated.
 */
#include "pavilion/commands/MjCommandLayouts.h"

#include "pavilion/commands/IgMjCommandHandler.h"

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using pavilion::CgMjTile;

namespace mjwire {

bool readTile(CzReadCursor& s, uint8_t& out)
{
    uint8_t code = 0;
    if (!s.readU8(code) || !CgMjTile::isValid(code))
        return false;
    out = code;
    return true;
}

bool readTileOrNone(CzReadCursor& s, uint8_t& out)
{
    uint8_t code = 0;
    if (!s.readU8(code) || !(CgMjTile::isValid(code) || code == CgMjTile::kNone))
        return false;
    out = code;
    return true;
}

bool readTilesOrNone(CzReadCursor& s, uint8_t* out, size_t n)
{
    bool ok = true;
    // The read stands left of && so that it runs even after an earlier failure; swapped, one bad
    // tile would stop the reads and leave the cursor short of the next field.
    for (size_t i = 0; i < n; ++i)
        ok = readTileOrNone(s, out[i]) && ok;
    return ok;
}

}

using namespace mjwire;

// *this has the static type CmClientGameCmd here, so a derived request without its own run() would
// also arrive at onClientGameCmd.
bool CmClientGameCmd::run(uint32_t userId, NzMessaging::CzMsgChannel* channel, NzMessaging::CzPipeChannel* pipe)
{
    return IgMjCommandHandler::forward(&IgMjCommandHandler::onClientGameCmd, *this, {userId, channel, pipe});
}

void CmMjKongReplyLayout::writeFields(CzByteStream& s) const
{
    s.writeU8(m_newCard).writeU16(m_expireSec).writeU8(m_gangCard);
}

bool CmMjKongReplyLayout::readFields(CzReadCursor& s)
{
    bool ok = readTileOrNone(s, m_newCard);
    ok = s.readU16(m_expireSec) && ok;
    return readTile(s, m_gangCard) && ok;
}

void CmMjKongNoticeLayout::writeFields(CzByteStream& s) const
{
    s.writeU32(m_playerId).writeU8(m_cardValue);
}

bool CmMjKongNoticeLayout::readFields(CzReadCursor& s)
{
    bool ok = s.readU32(m_playerId);
    return readTileOrNone(s, m_cardValue) && ok;
}

void CgMjSetHeader::write(CzByteStream& s) const
{
    // The seat ids are varints, so the header's length varies and what follows it has no fixed
    // offset.
    s.writeU32(m_hostId).writeVarintArray(m_seatUserIds, 4).writeU16(m_windCode).writeU16(m_handNumber);
}

bool CgMjSetHeader::read(CzReadCursor& s)
{
    bool ok = s.readU32(m_hostId);
    ok = s.readVarintArray(m_seatUserIds, 4) && ok;
    ok = s.readU16(m_windCode) && ok;
    return s.readU16(m_handNumber) && ok;
}

void CgMjDiceAndWildcards::write(CzByteStream& s) const
{
    s.writeBytes(m_dice, 4).writeU8(m_wildCard1).writeU8(m_wildCard2).writeU8(m_dice3);
}

bool CgMjDiceAndWildcards::read(CzReadCursor& s)
{
    bool ok = s.readBytes(m_dice, 4);
    ok = readTileOrNone(s, m_wildCard1) && ok;
    ok = readTileOrNone(s, m_wildCard2) && ok;
    return s.readU8(m_dice3) && ok;
}
