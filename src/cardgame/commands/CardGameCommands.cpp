/*
 * Writes and reads the body of the score command and registers the shared command classes.
 */
#include "cardgame/commands/CardGameCommands.h"

#include "foundation/core/CzClassRegistry.h"

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

// Signed values go out as their two's complement bits, which the signed reads in readFields take
// back.
void CmGameScore::writeFields(CzByteStream& s) const
{
    s.writeU64(baseScore).writeU64(fundPercent);
    for (int64_t g : gains)
        s.writeU64(static_cast<uint64_t>(g));
    for (int64_t v : scores)
        s.writeU64(static_cast<uint64_t>(v));
    for (int32_t e : extras)
        s.writeVarint(static_cast<uint32_t>(e));
}

bool CmGameScore::readFields(CzReadCursor& s)
{
    // Both leading values are required, and a failure of either rejects the command.
    bool ok = s.readU64(baseScore);
    ok = s.readU64(fundPercent) && ok;
    if (!ok)
        return false;
    // The arrays are read as far as the body goes; what is missing stays 0.
    for (int64_t& g : gains)
        if (!s.readI64(g))
            return true;
    // The first value that cannot be read ends the whole read with success: a body with the two
    // leading values, ten gains and three scores leaves the other scores and the extras untouched.
    for (int64_t& v : scores)
        if (!s.readI64(v))
            return true;
    for (int32_t& e : extras)
        if (!s.readVarintI32(e))
            return true;
    return true;
}

void registerCardGameCommands()
{
    using NzFoundation::CzClassRegistry;
    CzClassRegistry::add<CmGameReady>();
    CzClassRegistry::add<CmGameStart>();
    CzClassRegistry::add<CmGameEnd>();
    CzClassRegistry::add<CmNextGameCanStart>();
    CzClassRegistry::add<CmGameScore>();
    CzClassRegistry::add<CmUpdateLocation>();
    CzClassRegistry::add<CmServerRegister>();
}
