#pragma once
// Reads the encodings of CzByteStream (little-endian integers, 7-bit varints,
// 64-bit values as two varints with the high half first, UTF-8 strings with a
// varint byte count) from a span of bytes held by someone else.
//
// A cursor is two pointers and nothing more, so a command's fields are read
// without going through a shared stream record. Readers never read past the
// end and report every shortfall by returning false; a read that falls short
// consumes what was there, as the stream's readers do.

#include "foundation/core/CzString.h"
#include "foundation/core/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace NzFoundation {

class CzByteStream;

class CzReadCursor {
public:
    CzReadCursor(const uint8_t* begin, const uint8_t* end) : m_p(begin), m_end(end) {}

    bool readU8(uint8_t& out)
    {
        if (m_p >= m_end)
            return false;
        out = *m_p++;
        return true;
    }
    bool readU16(uint16_t& out)
    {
        const uint8_t* p = take(2);
        if (!p)
            return false;
        out = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool readU32(uint32_t& out)
    {
        const uint8_t* p = take(4);
        if (!p)
            return false;
        out = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        return true;
    }
    bool readVarint(uint32_t& out)
    {
        if (m_p < m_end && *m_p < 0x80) {
            out = *m_p++;
            return true;
        }
        // Up to five groups with all of them in reach need no check per byte.
        if (m_end - m_p >= 5) {
            const uint8_t* p = m_p;
            uint32_t value = p[0] & 0x7Fu;
            for (unsigned i = 1; i < 5; ++i) {
                value |= uint32_t(p[i] & 0x7Fu) << (7 * i);
                if (p[i] < 0x80) {
                    m_p = p + i + 1;
                    out = value;
                    return true;
                }
            }
        } else if (m_end - m_p >= 2 && m_p[1] < 0x80) {
            // Two groups near the end of a body (a last field of 128 or more).
            out = (m_p[0] & 0x7Fu) | (uint32_t(m_p[1]) << 7);
            m_p += 2;
            return true;
        }
        return readLongVarint(out);
    }
    bool readU64(uint64_t& out)
    {
        uint32_t high = 0, low = 0;
        bool ok = readVarint(high);
        ok = readVarint(low) && ok;
        if (ok)
            out = (static_cast<uint64_t>(high) << 32) | low;
        return ok;
    }
    // Replaces out with the decoded text; a count beyond the end reads what is there.
    bool readString(CzString& out)
    {
        uint32_t n = 0;
        if (!readVarint(n))
            return false;
        const bool whole = n <= remaining();
        if (!whole)
            n = remaining();
        std::u16string& text = out.text();
        text.clear();
        appendUtf8(text, std::string_view(reinterpret_cast<const char*>(m_p), n));
        m_p += n;
        return whole;
    }
    bool readBytes(void* out, size_t n)
    {
        const size_t n0 = n < remaining() ? n : remaining();
        if (n0)
            std::memcpy(out, m_p, n0);
        m_p += n0;
        return n0 == n;
    }
    bool readU16Array(uint16_t* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!readU16(out[i]))
                return false;
        return true;
    }
    bool readVarintArray(uint32_t* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!readVarint(out[i]))
                return false;
        return true;
    }
    bool readU64Array(uint64_t* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!readU64(out[i]))
                return false;
        return true;
    }
    // Appends min(n, left) bytes to target and marks everything left as read.
    bool readRest(CzByteStream& target, size_t n);

    // Signed helpers: the two's-complement bit pattern travels unchanged.
    bool readI32(int32_t& out)
    {
        uint32_t v;
        if (!readU32(v))
            return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    bool readVarintI32(int32_t& out)
    {
        uint32_t v;
        if (!readVarint(v))
            return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    bool readI64(int64_t& out)
    {
        uint64_t v;
        if (!readU64(v))
            return false;
        out = static_cast<int64_t>(v);
        return true;
    }

    uint32_t remaining() const { return static_cast<uint32_t>(m_end - m_p); }
    // The next unread byte; lets a reader look ahead without consuming.
    const uint8_t* position() const { return m_p; }
    const uint8_t* end() const { return m_end; }

private:
    // The next n bytes, consumed; null (with what was there consumed) when fewer are left.
    const uint8_t* take(size_t n)
    {
        if (size_t(m_end - m_p) < n) {
            m_p = m_end;
            return nullptr;
        }
        const uint8_t* p = m_p;
        m_p += n;
        return p;
    }
    bool readLongVarint(uint32_t& out);

    const uint8_t* m_p;
    const uint8_t* m_end;
};

}
