#pragma once
// The buffer every command is written into and read from: little-endian
// integers, 7-bit varints, 64-bit values as two varints (high half first) and
// UTF-8 strings with a varint byte count.
//
// A CzByteStream is a handle: copies share one buffer and one pair of read and
// write positions, so a codec taking a stream by value advances its caller's
// read position. The sharing is not atomic; a stream belongs to one thread.
// Readers never read past the written bytes and report every shortfall by
// returning false.

#include "foundation/core/CzString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace NzFoundation {

class CzByteStream {
public:
    explicit CzByteStream(uint32_t capacity = 100);
    CzByteStream(const CzByteStream& other);
    CzByteStream& operator=(const CzByteStream& other); // share()
    ~CzByteStream();

    void share(const CzByteStream& other) { *this = other; }
    // A fresh, unshared copy of the bytes and positions.
    CzByteStream clone() const;

    // Writers append at the write position; none fails. The small ones are
    // inline: a command's codec is a run of them.
    CzByteStream& writeU8(uint8_t value)
    {
        reserveFor(1);
        m_record->bytes[m_record->writePos++] = value;
        return *this;
    }
    CzByteStream& writeU16(uint16_t value)
    {
        uint8_t* p = claim(2);
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        return *this;
    }
    CzByteStream& writeU32(uint32_t value)
    {
        uint8_t* p = claim(4);
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        p[3] = uint8_t(value >> 24);
        return *this;
    }
    CzByteStream& writeVarint(uint32_t value)
    {
        reserveFor(5);
        Record& r = *m_record;
        r.writePos += static_cast<uint32_t>(encodeVarint(value, r.bytes.data() + r.writePos));
        return *this;
    }
    CzByteStream& writeU64(uint64_t value)
    {
        reserveFor(10);
        Record& r = *m_record;
        uint8_t* p = r.bytes.data() + r.writePos;
        size_t n = encodeVarint(static_cast<uint32_t>(value >> 32), p);
        n += encodeVarint(static_cast<uint32_t>(value), p + n);
        r.writePos += static_cast<uint32_t>(n);
        return *this;
    }
    CzByteStream& writeString(const CzString& value);
    CzByteStream& writeUtf8(const char* bytes, size_t length);
    CzByteStream& writeBytes(const void* data, size_t n)
    {
        if (n)
            std::memcpy(claim(n), data, n);
        return *this;
    }
    CzByteStream& writeU16Array(const uint16_t* values, size_t n);
    CzByteStream& writeVarintArray(const uint32_t* values, size_t n);
    CzByteStream& writeU64Array(const uint64_t* values, size_t n);
    // Appends the other stream's bytes from its start to its write position.
    CzByteStream& writeStream(const CzByteStream& other);

    // Insert before already written bytes; return the position behind the insert.
    uint32_t insertU8(uint8_t value, uint32_t pos);
    uint32_t insertVarint(uint32_t value, uint32_t pos);
    // Overwrites the one byte at pos with the varint of value, moving the bytes
    // behind it when the varint is longer; returns the position behind it.
    uint32_t replaceU8WithVarint(uint32_t pos, uint32_t value)
    {
        Record& r = *m_record;
        if (value < 0x80 && pos < r.writePos) {
            r.bytes[pos] = static_cast<uint8_t>(value);
            return pos + 1;
        }
        return replaceU8WithLongVarint(pos, value);
    }

    bool readU8(uint8_t& out)
    {
        Record& r = *m_record;
        if (r.readPos >= r.writePos)
            return false;
        out = r.bytes[r.readPos++];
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
        Record& r = *m_record;
        if (r.readPos < r.writePos) {
            uint8_t b = r.bytes[r.readPos];
            if (b < 0x80) {
                ++r.readPos;
                out = b;
                return true;
            }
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
    bool readString(CzString& out);
    bool readBytes(void* out, size_t n)
    {
        Record& r = *m_record;
        size_t n0 = std::min<size_t>(n, r.writePos - r.readPos);
        if (n0)
            std::memcpy(out, r.bytes.data() + r.readPos, n0);
        r.readPos += static_cast<uint32_t>(n0);
        return n0 == n;
    }
    bool readU16Array(uint16_t* out, size_t n);
    bool readVarintArray(uint32_t* out, size_t n);
    bool readU64Array(uint64_t* out, size_t n);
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

    const uint8_t* data() const { return m_record->bytes.data(); }
    uint32_t size() const { return m_record->writePos; } // bytes written (the write position)
    uint32_t readPos() const { return m_record->readPos; }
    uint32_t remaining() const { return m_record->writePos - m_record->readPos; }
    void setReadPos(uint32_t pos) { m_record->readPos = std::min(pos, m_record->writePos); } // clamped to the write position
    void clear() // both positions to 0, capacity kept
    {
        m_record->readPos = 0;
        m_record->writePos = 0;
    }
    void release(); // drops this handle's share; the handle becomes an empty stream

    static size_t varintSize(uint32_t value);

    // Hides the bytes behind end from readers until the returned value is given
    // back to restoreEnd(); lets a command body be read in place, within its length.
    uint32_t limitEnd(uint32_t end);
    void restoreEnd(uint32_t savedEnd) { m_record->writePos = savedEnd; }

private:
    struct Record {
        std::vector<uint8_t> bytes; // size() is the capacity in use
        uint32_t writePos = 0;
        uint32_t readPos = 0;
        int refCount = 1;
    };

    // Room for extra more bytes behind the write position; the check is inline
    // because every writer makes it.
    void reserveFor(size_t extra)
    {
        if (m_record->writePos + extra >= m_record->bytes.size())
            grow(extra);
    }
    // Reserves n bytes and moves the write position behind them; returns where they go.
    uint8_t* claim(size_t n)
    {
        reserveFor(n);
        Record& r = *m_record;
        uint8_t* p = r.bytes.data() + r.writePos;
        r.writePos += static_cast<uint32_t>(n);
        return p;
    }
    // The next n bytes, consumed; null (with what was there consumed) when fewer are left.
    const uint8_t* take(size_t n)
    {
        Record& r = *m_record;
        if (r.writePos - r.readPos < n) {
            r.readPos = r.writePos;
            return nullptr;
        }
        const uint8_t* p = r.bytes.data() + r.readPos;
        r.readPos += static_cast<uint32_t>(n);
        return p;
    }
    static size_t encodeVarint(uint32_t value, uint8_t* out)
    {
        size_t n = 0;
        while (value >= 0x80) {
            out[n++] = static_cast<uint8_t>(value | 0x80);
            value >>= 7;
        }
        out[n++] = static_cast<uint8_t>(value);
        return n;
    }
    bool readLongVarint(uint32_t& out);
    uint32_t replaceU8WithLongVarint(uint32_t pos, uint32_t value);
    void grow(size_t extra);
    void drop();

    Record* m_record;
};

}
