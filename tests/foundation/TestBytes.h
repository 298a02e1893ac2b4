#pragma once
// Helpers shared by the foundation tests: byte vectors from streams and back,
// and the hand-written wire values of CommandBytes.h.

#include "foundation/core/CzByteStream.h"

#include "CommandBytes.h"

#include <cstdint>
#include <vector>

namespace foundation_test {

using cmdtest::Bytes;
using cmdtest::concat;
using cmdtest::streamOf;
using cmdtest::u32le;

inline Bytes bytesOf(const NzFoundation::CzByteStream& s)
{
    return Bytes(s.data(), s.data() + s.size());
}

}
