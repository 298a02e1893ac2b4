#pragma once
// Test helpers for command bodies: encode to bytes, decode from bytes, build
// the bytes a body should have by hand (written here without the codec, so a
// layout wrong the same way in writer and reader still shows), and rewrite a
// body's length to cut it short or to append a newer sender's bytes.

#include "foundation/core/CzByteStream.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>
#include <initializer_list>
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

// readPos (when given) receives how far the reader got.
inline bool decode(const Bytes& body, NzMessaging::CzCommand& cmd, uint32_t* readPos = nullptr)
{
    NzFoundation::CzByteStream s;
    s.writeBytes(body.data(), body.size());
    const bool ok = cmd.deserialize(s);
    if (readPos)
        *readPos = s.readPos();
    return ok;
}

// Wire values by hand: little-endian words, 7-bit groups lowest first.
inline Bytes u16le(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes u32le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes varint(uint32_t v)
{
    Bytes out;
    for (; v >= 0x80; v >>= 7)
        out.push_back(uint8_t(v | 0x80));
    out.push_back(uint8_t(v));
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The body a sender with request and answered numbers 0 writes around the
// given field bytes: marker 0xDE, varint length, 0, 0, the fields.
inline Bytes body(const Bytes& fields)
{
    return concat({{0xDE}, varint(uint32_t(fields.size() + 2)), {0, 0}, fields});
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
