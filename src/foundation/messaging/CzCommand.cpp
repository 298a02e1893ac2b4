#include "foundation/messaging/CzCommand.h"

#include "foundation/core/CzClassRegistry.h"

namespace NzMessaging {

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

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

bool CzCommand::readLongHead(CzReadCursor& in)
{
    uint8_t marker = 0;
    return in.readU8(marker) && marker == kMarker && in.readVarint(bodyLength);
}

bool CzCommand::deserialize(CzByteStream& stream)
{
    return stream.readWith([this](CzReadCursor& in) { return deserialize(in); });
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
