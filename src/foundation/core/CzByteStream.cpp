/*
 * Implements a growable byte buffer that handles share by reference count: ownership, growth, the
 * bulk and string writers, and edits inside bytes already written. A write, insert or limit made
 * through one handle shows in its copies, while clone() starts a separate record. Code that fills
 * the buffer reserves room first and takes the data pointer afterwards, because growing may move
 * the bytes.
 */
#include "foundation/core/CzByteStream.h"

#include "foundation/core/Utf8.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace NzFoundation {

CzByteStream::CzByteStream(uint32_t capacity) : m_record(new Record)
{
    m_record->bytes.resize(capacity);
}

CzByteStream::CzByteStream(const CzByteStream& other) : m_record(other.m_record)
{
    ++m_record->refCount;
}

CzByteStream& CzByteStream::operator=(const CzByteStream& other)
{
    if (m_record != other.m_record) {
        Record* incoming = other.m_record;
        ++incoming->refCount;
        drop();
        m_record = incoming;
    }
    return *this;
}

CzByteStream::~CzByteStream()
{
    drop();
}

// Leaves the handle without a record. The other methods dereference it unchecked, so a caller
// other than the destructor must store a new record at once.
void CzByteStream::drop()
{
    if (m_record && --m_record->refCount == 0)
        delete m_record;
    m_record = nullptr;
}

void CzByteStream::release()
{
    drop();
    m_record = new Record;
}

CzByteStream CzByteStream::clone() const
{
    CzByteStream copy(0);
    // Only the written bytes are copied, so the copy has no spare room and its first write grows
    // it.
    copy.m_record->bytes.assign(m_record->bytes.begin(), m_record->bytes.begin() + m_record->writePos);
    copy.m_record->writePos = m_record->writePos;
    copy.m_record->readPos = m_record->readPos;
    return copy;
}

void CzByteStream::grow(size_t extra)
{
    auto& bytes = m_record->bytes;
    size_t need = m_record->writePos + extra;
    // Grows by half, by 100 bytes or to the need plus one, whichever is largest. With 100 bytes,
    // 98 written and 5 more wanted, the need is 103 and the new size is 200.
    if (need >= bytes.size())
        bytes.resize(std::max(need + 1, bytes.size() + std::max<size_t>(100, bytes.size() / 2)));
}

size_t CzByteStream::varintSize(uint32_t value)
{
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

CzByteStream& CzByteStream::writeUtf8(const char* bytes, size_t length)
{
    writeVarint(static_cast<uint32_t>(length));
    return writeBytes(bytes, length);
}

CzByteStream& CzByteStream::writeString(const CzString& value)
{
    // One pass: the text is encoded behind room for the shortest count it can
    // have (one byte per unit), which is right for short and ASCII texts; when
    // its count turns out longer, the text moves up behind it.
    const std::u16string& text = value.text();
    if (text.empty())
        return writeU8(0);
    const size_t most = text.size() * kMaxUtf8PerUnit;
    const size_t room = varintSize(static_cast<uint32_t>(text.size()));
    // Covers the longest count plus the longest text, so neither the encoding nor the move below
    // can leave the buffer.
    reserveFor(varintSize(static_cast<uint32_t>(most)) + most);
    Record& r = *m_record;
    Byte* at = r.bytes.data() + r.writePos;
    const size_t n = encodeUtf8(text, reinterpret_cast<char*>(at + room));
    Byte count[5];
    const size_t k = encodeVarint(static_cast<uint32_t>(n), count);
    // A text of 100 two-byte characters gets 1 byte of room, but its count of 200 needs 2, so the
    // text moves up by one.
    if (k > room)
        std::memmove(at + k, at + room, n);
    std::memcpy(at, count, k);
    r.writePos += static_cast<uint32_t>(k + n);
    return *this;
}

CzByteStream& CzByteStream::writeU16Array(const uint16_t* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        writeU16(values[i]);
    return *this;
}

CzByteStream& CzByteStream::writeVarintArray(const uint32_t* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        writeVarint(values[i]);
    return *this;
}

CzByteStream& CzByteStream::writeU64Array(const uint64_t* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        writeU64(values[i]);
    return *this;
}

CzByteStream& CzByteStream::writeStream(const CzByteStream& other)
{
    // Appending a stream to itself goes through a copy, since growing could free the bytes being
    // read.
    if (other.m_record == m_record) {
        std::vector<uint8_t> copy(data(), data() + size());
        return writeBytes(copy.data(), copy.size());
    }
    return writeBytes(other.data(), other.size());
}

uint32_t CzByteStream::insertU8(uint8_t value, uint32_t pos)
{
    // A position past the end becomes an append. The read position stays put, even when the insert
    // lands before it.
    pos = std::min(pos, m_record->writePos);
    reserveFor(1);
    auto* b = m_record->bytes.data();
    std::memmove(b + pos + 1, b + pos, m_record->writePos - pos);
    b[pos] = value;
    ++m_record->writePos;
    return pos + 1;
}

uint32_t CzByteStream::insertVarint(uint32_t value, uint32_t pos)
{
    pos = std::min(pos, m_record->writePos);
    Byte encoded[5];
    size_t k = encodeVarint(value, encoded);
    reserveFor(k);
    auto* b = m_record->bytes.data();
    std::memmove(b + pos + k, b + pos, m_record->writePos - pos);
    std::memcpy(b + pos, encoded, k);
    m_record->writePos += static_cast<uint32_t>(k);
    return pos + static_cast<uint32_t>(k);
}

uint32_t CzByteStream::replaceU8WithLongVarint(uint32_t pos, uint32_t value)
{
    if (pos >= m_record->writePos)
        return insertVarint(value, pos);
    if (value < 0x80) {
        m_record->bytes[pos] = static_cast<Byte>(value);
        return pos + 1;
    }
    // With 10 bytes written, putting 300 at position 4 encodes as AC 02. The 5 bytes behind move
    // from 5 to 6, the write position becomes 11 and 6 is returned.
    Byte encoded[5];
    size_t k = encodeVarint(value, encoded);
    reserveFor(k - 1);
    auto* b = m_record->bytes.data();
    std::memmove(b + pos + k, b + pos + 1, m_record->writePos - pos - 1);
    std::memcpy(b + pos, encoded, k);
    m_record->writePos += static_cast<uint32_t>(k - 1);
    return pos + static_cast<uint32_t>(k);
}

bool CzByteStream::readRest(CzByteStream& target, size_t n)
{
    return readWith([&](CzReadCursor& c) { return c.readRest(target, n); });
}

uint32_t CzByteStream::limitEnd(uint32_t end)
{
    uint32_t saved = m_record->writePos;
    // The end is kept between the read and write positions: with those at 10 and 50, an end of 30
    // stays, 5 becomes 10 and 80 becomes 50. Writing before restoreEnd() would overwrite the
    // hidden bytes.
    m_record->writePos = std::max(m_record->readPos, std::min(end, saved));
    return saved;
}

}
