/*
 * Writes and reads the fields of the lobby's commands and registers the command classes. No field
 * names or tags are written here, so each readFields() must take the fields in the same order and
 * widths as its writeFields(). A reader returns false if a required field fails, but fields read
 * by then keep their new values, so the object is usable only after true.
 */
#include "atrium/commands/LobbyCommands.h"

#include "atrium/commands/LocationListCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzClassRegistry.h"

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

void CmLogin::writeFields(CzByteStream& s) const
{
    s.writeString(userName).writeString(password).writeU16(domain);
}

bool CmLogin::readFields(CzReadCursor& s)
{
    bool ok = s.readString(userName);
    // The read stands left of && so that it runs even after an earlier failure; ok only gathers
    // the results.
    ok = s.readString(password) && ok;
    return s.readU16(domain) && ok;
}

void CmLoginOp::writeFields(CzByteStream& s) const
{
    // The first four fields take 4 + 4 + 8 + 8 = 24 bytes. From locationId on the lengths vary, so
    // a later field is found only by reading all those before it.
    s.writeU32(userId).writeU32(secondWord).writeU64(goldCredit).writeU64(couponCount).writeVarint(locationId);
    s.writeString(nickname).writeString(str2);
    s.writeVarint(empiricalValue).writeVarint(modelId).writeVarint(clothesId).writeU8(sex);
}

bool CmLoginOp::readFields(CzReadCursor& s)
{
    bool ok = s.readU32(userId);
    ok = s.readU32(secondWord) && ok;
    ok = s.readU64(goldCredit) && ok;
    ok = s.readU64(couponCount) && ok;
    ok = s.readVarint(locationId) && ok;
    ok = s.readString(nickname) && ok;
    ok = s.readString(str2) && ok;
    ok = s.readVarint(empiricalValue) && ok;
    ok = s.readVarint(modelId) && ok;
    ok = s.readVarint(clothesId) && ok;
    return s.readU8(sex) && ok;
}

void CmLoginOut::writeFields(CzByteStream& s) const
{
    // The array's length is not taken from the stream: writer and reader both fix it at 3 and must
    // change together.
    s.writeU32(value).writeVarintArray(values, 3);
}

bool CmLoginOut::readFields(CzReadCursor& s)
{
    bool ok = s.readU32(value);
    return s.readVarintArray(values, 3) && ok;
}

void CmLocationChange::writeFields(CzByteStream& s) const
{
    s.writeVarint(locationId);
}

bool CmLocationChange::readFields(CzReadCursor& s)
{
    return s.readVarint(locationId);
}

void CmLocationChangeOp::writeFields(CzByteStream& s) const
{
    // The new location goes first. Both ids are varints, so swapping them on one side would still
    // read without an error and give the wrong direction.
    s.writeVarint(newLocationId).writeVarint(oldLocationId);
    // The ticket is an optional tail: when it is empty nothing is written, and the reader sees no
    // bytes left after the two ids.
    if (!m_chatTicket.empty())
        s.writeString(m_chatTicket);
}

bool CmLocationChangeOp::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(newLocationId);
    // Only the two ids decide the result; a tail that cannot be read as a string leaves the ticket
    // empty and the command still valid.
    ok = s.readVarint(oldLocationId) && ok;
    // Bytes behind the known fields that are no ticket were added by a newer
    // sender: skipped, as every reader skips them.
    if (ok && s.remaining() > 0 && !s.readString(m_chatTicket))
        m_chatTicket.clear();
    return ok;
}

void CmLocationInfoOp::writeFields(CzByteStream& s) const
{
    s.writeStream(block);
}

bool CmLocationInfoOp::readFields(CzReadCursor& s)
{
    block.clear();
    // The block takes every byte that is left, so no field can be added behind it.
    return s.readRest(block, s.remaining());
}

void CmAutoEnterServiceLocation::writeFields(CzByteStream& s) const
{
    s.writeVarint(locationId).writeVarint(chairCount);
}

bool CmAutoEnterServiceLocation::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(locationId);
    return s.readVarint(chairCount) && ok;
}

void CmSysMsg::writeFields(CzByteStream& s) const
{
    s.writeString(text).writeU8(kind);
}

bool CmSysMsg::readFields(CzReadCursor& s)
{
    bool ok = s.readString(text);
    return s.readU8(kind) && ok;
}

void registerLobbyCommands()
{
    using NzFoundation::CzClassRegistry;
    registerCommonCommands();
    CzClassRegistry::add<CmLocationInfoOp>();
    CzClassRegistry::add<CmLocationChange>();
    CzClassRegistry::add<CmLocationChangeOp>();
    CzClassRegistry::add<CmGetUserSizeFromLocationId>();
    CzClassRegistry::add<CmGetUserSizeFromLocationIdOp>();
    CzClassRegistry::add<CmGetOneUserIdFormLocations>();
    CzClassRegistry::add<CmGetOneUserIdFormLocationsOp>();
    CzClassRegistry::add<CmGetUserIdsFormOneLocations>();
    CzClassRegistry::add<CmGetUserIdsFormOneLocationsOp>();
    CzClassRegistry::add<CmAutoEnterServiceLocation>();
    CzClassRegistry::add<CmLogin>();
    CzClassRegistry::add<CmLoginOp>();
    CzClassRegistry::add<CmLoginOut>();
    CzClassRegistry::add<CmSysMsg>();
}
