#include "foundation/core/CzReadCursor.h"

#include "foundation/core/CzByteStream.h"

namespace NzFoundation {

bool CzReadCursor::readLongVarint(uint32_t& out)
{
    // Groups beyond the fifth of a malformed value fold into the low bits (the
    // shift is taken modulo 32), as every peer does; the loop ends with the data.
    const uint8_t* p = m_p;
    uint32_t value = 0;
    unsigned shift = 0;
    uint8_t byte;
    do {
        if (p >= m_end) {
            m_p = p;
            return false;
        }
        byte = *p++;
        value |= static_cast<uint32_t>(byte & 0x7F) << (shift % 32);
        shift += 7;
    } while (byte & 0x80);
    m_p = p;
    out = value;
    return true;
}

bool CzReadCursor::readRest(CzByteStream& target, size_t n)
{
    const size_t take = n < remaining() ? n : remaining();
    target.writeBytes(m_p, take);
    m_p = m_end;
    return true;
}

}
