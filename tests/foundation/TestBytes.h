#pragma once
// Helpers shared by the foundation tests: byte vectors from streams and back.

#include "foundation/core/CzByteStream.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace foundation_test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const NzFoundation::CzByteStream& s)
{
    return Bytes(s.data(), s.data() + s.size());
}

inline NzFoundation::CzByteStream streamOf(const Bytes& bytes)
{
    NzFoundation::CzByteStream s(0);
    s.writeBytes(bytes.data(), bytes.size());
    return s;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes u32le(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

}
