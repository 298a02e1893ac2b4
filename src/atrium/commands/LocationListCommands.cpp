/*
 * Encodes and decodes the bodies of the location list commands as varints. Each writer and its
 * reader must keep the same field order, since nothing in the body names a field. Counts are
 * limited to the array size in both directions, and the readers hand their arrays to one shared
 * helper that consumes what the sender announced while storing only what fits.
 */
#include "atrium/commands/LocationListCommands.h"

#include <algorithm>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

namespace NzMessaging {

namespace {

// Reads n varints, keeping the first kMaxListEntries; false when the body ends first.
bool readClampedArray(CzReadCursor& s, uint32_t n, uint32_t* out)
{
    // The loop runs to n, not to the limit: with n = 250 it consumes 250 varints and stores 200,
    // so a second array is read from its own first entry.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t v = 0;
        if (!s.readVarint(v))
            return false;
        if (i < kMaxListEntries)
            out[i] = v;
    }
    return true;
}

uint32_t clamped(uint32_t count)
{
    return std::min(count, kMaxListEntries);
}

}

void CzLocationListLayout::setLocations(const uint32_t* ids, uint32_t n)
{
    count = ids ? clamped(n) : 0;
    std::copy(ids, ids + count, locationIds);
}

void CzLocationListLayout::writeFields(CzByteStream& s) const
{
    // count is a public field that a caller can set past the array, so it is limited again here
    // before the entries are read.
    uint32_t n = clamped(count);
    s.writeVarint(n).writeVarintArray(locationIds, n);
}

bool CzLocationListLayout::readFields(CzReadCursor& s)
{
    uint32_t n = 0;
    if (!s.readVarint(n))
        return false;
    count = clamped(n);
    return readClampedArray(s, n, locationIds);
}

void CzLocationValueListLayout::writeFields(CzByteStream& s) const
{
    uint32_t n = clamped(count);
    s.writeVarint(n).writeVarintArray(locationIds, n).writeVarintArray(values, n);
}

bool CzLocationValueListLayout::readFields(CzReadCursor& s)
{
    uint32_t n = 0;
    if (!s.readVarint(n))
        return false;
    count = clamped(n);
    return readClampedArray(s, n, locationIds) && readClampedArray(s, n, values);
}

}

void CmGetUserIdsFormOneLocations::writeFields(CzByteStream& s) const
{
    s.writeVarint(locationId).writeVarint(pageNo);
}

bool CmGetUserIdsFormOneLocations::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(locationId);
    return s.readVarint(pageNo) && ok;
}

void CmGetUserIdsFormOneLocationsOp::writeFields(CzByteStream& s) const
{
    uint32_t n = std::min(count, NzMessaging::kMaxListEntries);
    s.writeVarint(locationId).writeVarint(n).writeVarint(pageNo).writeVarintArray(userIds, n);
}

bool CmGetUserIdsFormOneLocationsOp::readFields(CzReadCursor& s)
{
    // The announced count stays in n because the array read needs it; count gets only the number
    // of entries kept.
    uint32_t n = 0;
    bool ok = s.readVarint(locationId);
    ok = s.readVarint(n) && ok;
    ok = s.readVarint(pageNo) && ok;
    count = std::min(n, NzMessaging::kMaxListEntries);
    return ok && NzMessaging::readClampedArray(s, n, userIds);
}
