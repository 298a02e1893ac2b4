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

#include <cstddef>
#include <cstdint>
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

    // Writers append at the write position; none fails.
    CzByteStream& writeU8(uint8_t value);
    CzByteStream& writeU16(uint16_t value);
    CzByteStream& writeU32(uint32_t value);
    CzByteStream& writeVarint(uint32_t value);
    CzByteStream& writeU64(uint64_t value);
    CzByteStream& writeString(const CzString& value);
    CzByteStream& writeUtf8(const char* bytes, size_t length);
    CzByteStream& writeBytes(const void* data, size_t n);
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
    uint32_t replaceU8WithVarint(uint32_t pos, uint32_t value);

    bool readU8(uint8_t& out);
    bool readU16(uint16_t& out);
    bool readU32(uint32_t& out);
    bool readVarint(uint32_t& out);
    bool readU64(uint64_t& out);
    bool readString(CzString& out);
    bool readBytes(void* out, size_t n);
    bool readU16Array(uint16_t* out, size_t n);
    bool readVarintArray(uint32_t* out, size_t n);
    bool readU64Array(uint64_t* out, size_t n);
    // Appends min(n, left) bytes to target and marks everything left as read.
    bool readRest(CzByteStream& target, size_t n);

    // Signed helpers: the two's-complement bit pattern travels unchanged.
    bool readI32(int32_t& out);
    bool readVarintI32(int32_t& out);
    bool readI64(int64_t& out);

    const uint8_t* data() const;
    uint32_t size() const;     // bytes written (the write position)
    uint32_t readPos() const;
    uint32_t remaining() const;
    void setReadPos(uint32_t pos); // clamped to the write position
    void clear();                  // both positions to 0, capacity kept
    void release();                // drops this handle's share; the handle becomes an empty stream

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
    void grow(size_t extra);
    void drop();

    Record* m_record;
};

}
