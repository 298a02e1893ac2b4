/*
 * Turns the dice commands into bytes and back. Each command writes its fields in a fixed order and
 * reads them in the same order, so both sides of a pair must change together. The start and the
 * snapshot share one layout, built from two fixed-size player images followed by mostly
 * variable-length counters. Those two read into a local copy and hand it over only when the whole
 * body was good. The commands must be registered through registerDiceCommands.
 */
#include "dice/commands/DiceCommands.h"

#include "foundation/core/CzClassRegistry.h"

namespace dice {

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

namespace {

// Bytes without meaning inside an image.
void writeZeros(CzByteStream& stream, uint32_t n)
{
    // n may be at most 4 here and in skip, the size of their buffers.
    static constexpr uint8_t zeros[4] = {};
    stream.writeBytes(zeros, n);
}

bool skip(CzReadCursor& stream, uint32_t n)
{
    uint8_t scratch[4];
    return stream.readBytes(scratch, n);
}

}

void DiceStateCommand::writePlayer(CzByteStream& stream, const CDicePlayer& player)
{
    writeZeros(stream, 4); // class-pointer word
    stream.writeU32(player.userId);
    // Each die takes 8 bytes with its face at offset 4. The image adds up to 8 + 5 * 8 + 12 + 4 =
    // 64 bytes, and the face of the third die lies at 8 + 2 * 8 + 4 = 28.
    for (const CDice& d : player.dice) {
        writeZeros(stream, 4);
        stream.writeU8(d.face);
        writeZeros(stream, 3);
    }
    stream.writeU32(player.bidCount).writeU32(player.bidFace).writeU32(player.turnState);
    stream.writeU8(player.flag);
    writeZeros(stream, 3);
}

bool DiceStateCommand::readPlayer(CzReadCursor& stream, CDicePlayer& player)
{
    CDicePlayer p;
    bool ok = skip(stream, 4) && stream.readU32(p.userId);
    for (CDice& d : p.dice) {
        ok = ok && skip(stream, 4) && stream.readU8(d.face) && skip(stream, 3);
        // The test stands behind ok, so a face is judged only after it was really read; one bad
        // face refuses the whole player.
        ok = ok && d.face >= 1 && d.face <= 6;
    }
    ok = ok && stream.readU32(p.bidCount) && stream.readU32(p.bidFace) && stream.readU32(p.turnState);
    ok = ok && stream.readU8(p.flag) && skip(stream, 3);
    if (ok)
        player = p;
    return ok;
}

void DiceStateCommand::writeFields(CzByteStream& stream) const
{
    const CDiceAL& s = m_state;
    writePlayer(stream, s.players[0]);
    writePlayer(stream, s.players[1]);
    stream.writeVarint(s.flaggedBids).writeVarint(s.reserved).writeVarint(s.bidsMade).writeVarint(s.winnerId);
    stream.writeU8(s.onesCalled);
    stream.writeVarint(s.lastBidder).writeVarint(s.nextActor);
    stream.writeU64(s.baseStake).writeU64(s.weightTotal);
}

bool DiceStateCommand::readFields(CzReadCursor& stream)
{
    // As in readPlayer, a failed read leaves m_state as it was.
    CDiceAL s;
    bool ok = readPlayer(stream, s.players[0]) && readPlayer(stream, s.players[1]);
    ok = ok && stream.readVarint(s.flaggedBids) && stream.readVarint(s.reserved) && stream.readVarint(s.bidsMade)
        && stream.readVarint(s.winnerId);
    ok = ok && stream.readU8(s.onesCalled);
    ok = ok && stream.readVarint(s.lastBidder) && stream.readVarint(s.nextActor);
    ok = ok && stream.readU64(s.baseStake) && stream.readU64(s.weightTotal);
    if (ok)
        m_state = s;
    return ok;
}

void CgDiceGuess::writeFields(CzByteStream& stream) const
{
    stream.writeU32(m_count).writeU32(m_face).writeVarint(m_userId).writeU8(m_flag);
}

bool CgDiceGuess::readFields(CzReadCursor& stream)
{
    // The chain stops at the first field that fails; fields read before it keep their new values,
    // so the result must be checked before use.
    return stream.readU32(m_count) && stream.readU32(m_face) && stream.readVarint(m_userId)
        && stream.readU8(m_flag);
}

void CgDiceOpen::writeFields(CzByteStream& stream) const
{
    stream.writeVarint(m_userId);
}

bool CgDiceOpen::readFields(CzReadCursor& stream)
{
    return stream.readVarint(m_userId);
}

void CgDiceBaseMoney::writeFields(CzByteStream& stream) const
{
    stream.writeU64(m_baseStake);
}

bool CgDiceBaseMoney::readFields(CzReadCursor& stream)
{
    return stream.readU64(m_baseStake);
}

void CgGameEntrust::writeFields(CzByteStream& stream) const
{
    stream.writeU32(m_userId).writeU8(m_entrust);
}

bool CgGameEntrust::readFields(CzReadCursor& stream)
{
    return stream.readU32(m_userId) && stream.readU8(m_entrust);
}

void registerDiceCommands()
{
    using NzFoundation::CzClassRegistry;
    CzClassRegistry::add<CgDiceStart>();
    CzClassRegistry::add<CgDiceBaseMoney>();
    CzClassRegistry::add<CgDiceGuess>();
    CzClassRegistry::add<CgDiceOpen>();
    CzClassRegistry::add<CgCurGameInfo>();
    CzClassRegistry::add<CgGameEntrust>();
}

}
