#include "foundation/messaging/CzCommand.h"

#include "foundation/core/CzClassRegistry.h"

namespace NzMessaging {

using NzFoundation::CzByteStream;

bool CzCommand::serialize(CzByteStream& stream)
{
    // The marker and a one-byte length go in front, so that a body below 128
    // bytes is never moved; a longer body makes room for its length afterwards.
    stream.writeU8(kMarker);
    const uint32_t lengthPos = stream.size();
    stream.writeU8(0);
    const uint32_t start = stream.size();
    stream.writeVarint(requestId);
    stream.writeVarint(sourceId);
    writeFields(stream);
    bodyLength = stream.size() - start;
    stream.replaceU8WithVarint(lengthPos, bodyLength);
    return true;
}

bool CzCommand::deserialize(CzByteStream& stream)
{
    uint8_t marker = 0;
    if (!stream.readU8(marker) || marker != kMarker)
        return false;
    if (!stream.readVarint(bodyLength))
        return false;
    uint32_t bodyStart = stream.readPos();
    bool whole = bodyLength <= stream.remaining();
    uint64_t end = uint64_t(bodyStart) + bodyLength;

    uint32_t saved = stream.limitEnd(static_cast<uint32_t>(std::min<uint64_t>(end, stream.size())));
    bool ok = stream.readVarint(requestId);
    ok = stream.readVarint(sourceId) && ok;
    ok = ok && readFields(stream);
    stream.restoreEnd(saved);

    stream.setReadPos(static_cast<uint32_t>(std::min<uint64_t>(end, stream.size())));
    return ok && whole;
}

bool CzCommand::run(uint32_t, CzMsgChannel*, CzPipeChannel*)
{
    return true;
}

void registerBaseClasses()
{
    NzFoundation::CzClassRegistry::add<CzCommand>();
}

}
