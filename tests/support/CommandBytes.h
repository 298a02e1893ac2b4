#pragma once
// Test helpers for command bodies: encode to bytes, decode from bytes, and
// rewrite a body's length to cut it short or to append a newer sender's bytes.

#include "foundation/core/CzByteStream.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>
#include <vector>

namespace cmdtest {

using Bytes = std::vector<uint8_t>;

inline Bytes encode(NzMessaging::CzCommand& cmd)
{
    NzFoundation::CzByteStream s;
    cmd.serialize(s);
    return Bytes(s.data(), s.data() + s.size());
}

inline NzFoundation::CzByteStream streamOf(const Bytes& bytes)
{
    NzFoundation::CzByteStream s;
    s.writeBytes(bytes.data(), bytes.size());
    return s;
}

inline bool decode(const Bytes& body, NzMessaging::CzCommand& cmd)
{
    NzFoundation::CzByteStream s;
    s.writeBytes(body.data(), body.size());
    return cmd.deserialize(s);
}

// The body with its last `cut` bytes removed (cut > 0) or `-cut` bytes of 0x7F
// appended (cut < 0), and its length rewritten to match.
inline Bytes resize(const Bytes& body, int cut)
{
    NzFoundation::CzByteStream in;
    in.writeBytes(body.data(), body.size());
    uint8_t marker = 0;
    uint32_t length = 0;
    in.readU8(marker);
    in.readVarint(length);
    Bytes rest(body.begin() + in.readPos(), body.end());
    if (cut > 0)
        rest.resize(rest.size() - static_cast<size_t>(cut));
    else
        rest.insert(rest.end(), static_cast<size_t>(-cut), 0x7F);
    NzFoundation::CzByteStream out;
    out.writeU8(marker).writeVarint(static_cast<uint32_t>(rest.size())).writeBytes(rest.data(), rest.size());
    return Bytes(out.data(), out.data() + out.size());
}

// Bytes of the game fields: the body after marker, length, request and source ids.
inline Bytes fields(const Bytes& body)
{
    NzFoundation::CzByteStream in;
    in.writeBytes(body.data(), body.size());
    uint8_t marker = 0;
    uint32_t n = 0;
    in.readU8(marker);
    in.readVarint(n);
    in.readVarint(n);
    in.readVarint(n);
    return Bytes(body.begin() + in.readPos(), body.end());
}

}
