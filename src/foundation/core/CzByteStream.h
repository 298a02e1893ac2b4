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

#include "foundation/core/CzReadCursor.h"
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
        *claim(1) = Byte(value);
        return *this;
    }
    CzByteStream& writeU16(uint16_t value)
    {
        Byte* p = claim(2);
        p[0] = Byte(value);
        p[1] = Byte(value >> 8);
        return *this;
    }
    CzByteStream& writeU32(uint32_t value)
    {
        Byte* p = claim(4);
        p[0] = Byte(value);
        p[1] = Byte(value >> 8);
        p[2] = Byte(value >> 16);
        p[3] = Byte(value >> 24);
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
        Byte* p = r.bytes.data() + r.writePos;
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
            r.bytes[pos] = static_cast<Byte>(value);
            return pos + 1;
        }
        return replaceU8WithLongVarint(pos, value);
    }

    // Readers: the rules are the cursor's, applied at the read position.
    bool readU8(uint8_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readU8(out); });
    }
    bool readU16(uint16_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readU16(out); });
    }
    bool readU32(uint32_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readU32(out); });
    }
    bool readVarint(uint32_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readVarint(out); });
    }
    bool readU64(uint64_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readU64(out); });
    }
    bool readString(CzString& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readString(out); });
    }
    bool readBytes(void* out, size_t n)
    {
        return readWith([&](CzReadCursor& c) { return c.readBytes(out, n); });
    }
    bool readU16Array(uint16_t* out, size_t n)
    {
        return readWith([&](CzReadCursor& c) { return c.readU16Array(out, n); });
    }
    bool readVarintArray(uint32_t* out, size_t n)
    {
        return readWith([&](CzReadCursor& c) { return c.readVarintArray(out, n); });
    }
    bool readU64Array(uint64_t* out, size_t n)
    {
        return readWith([&](CzReadCursor& c) { return c.readU64Array(out, n); });
    }
    // Appends min(n, left) bytes to target and marks everything left as read.
    bool readRest(CzByteStream& target, size_t n);
    bool readI32(int32_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readI32(out); });
    }
    bool readVarintI32(int32_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readVarintI32(out); });
    }
    bool readI64(int64_t& out)
    {
        return readWith([&](CzReadCursor& c) { return c.readI64(out); });
    }

    // A cursor over the unread bytes, and the read position moved to where a
    // cursor taken from this stream stopped.
    CzReadCursor readCursor() const
    {
        const uint8_t* bytes = data();
        return CzReadCursor(bytes + m_record->readPos, bytes + m_record->writePos);
    }
    void moveReadTo(const CzReadCursor& cursor) { m_record->readPos = static_cast<uint32_t>(cursor.position() - data()); }
    // Runs read(cursor) over the unread bytes and consumes what it read.
    template <typename Read>
    bool readWith(Read&& read)
    {
        CzReadCursor cursor = readCursor();
        const bool ok = read(cursor);
        moveReadTo(cursor);
        return ok;
    }

    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(m_record->bytes.data()); }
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
    // The bytes are char8_t, which unlike unsigned char aliases nothing else: a
    // store of one cannot change the stream's own positions, so a run of inline
    // writes keeps them in registers instead of reloading them after every byte.
    using Byte = char8_t;
    struct Record {
        std::vector<Byte> bytes; // size() is the capacity in use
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
    Byte* claim(size_t n)
    {
        reserveFor(n);
        Record& r = *m_record;
        Byte* p = r.bytes.data() + r.writePos;
        r.writePos += static_cast<uint32_t>(n);
        return p;
    }
    static size_t encodeVarint(uint32_t value, Byte* out)
    {
        size_t n = 0;
        while (value >= 0x80) {
            out[n++] = static_cast<Byte>(value | 0x80);
            value >>= 7;
        }
        out[n++] = static_cast<Byte>(value);
        return n;
    }
    uint32_t replaceU8WithLongVarint(uint32_t pos, uint32_t value);
    void grow(size_t extra);
    void drop();

    Record* m_record;
};

}
