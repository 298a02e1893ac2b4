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

bool CzCommand::deserialize(CzReadCursor& in)
{
    const uint8_t* p = in.position();
    const uint8_t* const dataEnd = in.end();
    // Most bodies are below 128 bytes: marker and length are then two bytes.
    if (dataEnd - p >= 2 && p[0] == kMarker && p[1] < 0x80) {
        bodyLength = p[1];
        p += 2;
    } else {
        uint8_t marker = 0;
        if (!in.readU8(marker) || marker != kMarker || !in.readVarint(bodyLength))
            return false;
        p = in.position();
    }
    // The fields are read within the body; a body cut short ends at the data.
    const bool whole = bodyLength <= size_t(dataEnd - p);
    const uint8_t* end = whole ? p + bodyLength : dataEnd;
    in = CzReadCursor(end, dataEnd);
    CzReadCursor body(p, end);
    bool ok = body.readVarint(requestId);
    ok = body.readVarint(sourceId) && ok;
    ok = ok && readFields(body);
    return ok && whole;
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
