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
    copy.m_record->bytes.assign(m_record->bytes.begin(), m_record->bytes.begin() + m_record->writePos);
    copy.m_record->writePos = m_record->writePos;
    copy.m_record->readPos = m_record->readPos;
    return copy;
}

void CzByteStream::grow(size_t extra)
{
    auto& bytes = m_record->bytes;
    size_t need = m_record->writePos + extra;
    if (need >= bytes.size())
        bytes.resize(std::max(need + 1, bytes.size() + std::max<size_t>(100, bytes.size() / 2)));
}

CzByteStream& CzByteStream::writeU8(uint8_t value)
{
    reserveFor(1);
    m_record->bytes[m_record->writePos++] = value;
    return *this;
}

CzByteStream& CzByteStream::writeU16(uint16_t value)
{
    uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    return writeBytes(b, 2);
}

CzByteStream& CzByteStream::writeU32(uint32_t value)
{
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return writeBytes(b, 4);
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

CzByteStream& CzByteStream::writeVarint(uint32_t value)
{
    reserveFor(5);
    m_record->writePos += static_cast<uint32_t>(encodeVarint(value, m_record->bytes.data() + m_record->writePos));
    return *this;
}

CzByteStream& CzByteStream::writeU64(uint64_t value)
{
    writeVarint(static_cast<uint32_t>(value >> 32));
    return writeVarint(static_cast<uint32_t>(value));
}

CzByteStream& CzByteStream::writeUtf8(const char* bytes, size_t length)
{
    writeVarint(static_cast<uint32_t>(length));
    return writeBytes(bytes, length);
}

CzByteStream& CzByteStream::writeString(const CzString& value)
{
    // Encoded straight into the buffer, behind its byte count.
    const std::u16string& text = value.text();
    size_t n = utf8Length(text);
    writeVarint(static_cast<uint32_t>(n));
    if (n == 0)
        return *this;
    reserveFor(n);
    encodeUtf8(text, reinterpret_cast<char*>(m_record->bytes.data() + m_record->writePos));
    m_record->writePos += static_cast<uint32_t>(n);
    return *this;
}

CzByteStream& CzByteStream::writeBytes(const void* data, size_t n)
{
    if (n == 0)
        return *this;
    reserveFor(n);
    std::memcpy(m_record->bytes.data() + m_record->writePos, data, n);
    m_record->writePos += static_cast<uint32_t>(n);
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
    if (other.m_record == m_record) {
        std::vector<uint8_t> copy(data(), data() + size());
        return writeBytes(copy.data(), copy.size());
    }
    return writeBytes(other.data(), other.size());
}

uint32_t CzByteStream::insertU8(uint8_t value, uint32_t pos)
{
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
    uint8_t encoded[5];
    size_t k = encodeVarint(value, encoded);
    reserveFor(k);
    auto* b = m_record->bytes.data();
    std::memmove(b + pos + k, b + pos, m_record->writePos - pos);
    std::memcpy(b + pos, encoded, k);
    m_record->writePos += static_cast<uint32_t>(k);
    return pos + static_cast<uint32_t>(k);
}

uint32_t CzByteStream::replaceU8WithVarint(uint32_t pos, uint32_t value)
{
    if (pos >= m_record->writePos)
        return insertVarint(value, pos);
    if (value < 0x80) {
        m_record->bytes[pos] = static_cast<uint8_t>(value);
        return pos + 1;
    }
    uint8_t encoded[5];
    size_t k = encodeVarint(value, encoded);
    reserveFor(k - 1);
    auto* b = m_record->bytes.data();
    std::memmove(b + pos + k, b + pos + 1, m_record->writePos - pos - 1);
    std::memcpy(b + pos, encoded, k);
    m_record->writePos += static_cast<uint32_t>(k - 1);
    return pos + static_cast<uint32_t>(k);
}

bool CzByteStream::readU8(uint8_t& out)
{
    if (m_record->readPos >= m_record->writePos)
        return false;
    out = m_record->bytes[m_record->readPos++];
    return true;
}

bool CzByteStream::readU16(uint16_t& out)
{
    uint8_t b[2];
    if (!readBytes(b, 2))
        return false;
    out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool CzByteStream::readU32(uint32_t& out)
{
    uint8_t b[4];
    if (!readBytes(b, 4))
        return false;
    out = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool CzByteStream::readVarint(uint32_t& out)
{
    // Groups beyond the fifth of a malformed value fold into the low bits (the
    // shift is taken modulo 32), as every peer does; the loop ends with the data.
    uint32_t value = 0;
    unsigned shift = 0;
    uint8_t byte;
    do {
        if (!readU8(byte))
            return false;
        value |= static_cast<uint32_t>(byte & 0x7F) << (shift % 32);
        shift += 7;
    } while (byte & 0x80);
    out = value;
    return true;
}

bool CzByteStream::readU64(uint64_t& out)
{
    uint32_t high = 0, low = 0;
    bool ok = readVarint(high);
    ok = readVarint(low) && ok;
    if (ok)
        out = (static_cast<uint64_t>(high) << 32) | low;
    return ok;
}

bool CzByteStream::readString(CzString& out)
{
    uint32_t n = 0;
    if (!readVarint(n))
        return false;
    bool ok = true;
    if (n > remaining()) {
        n = remaining();
        ok = false;
    }
    out.clear();
    out.fromUtf8(reinterpret_cast<const char*>(data() + m_record->readPos), n);
    m_record->readPos += n;
    return ok;
}

bool CzByteStream::readBytes(void* out, size_t n)
{
    size_t take = std::min<size_t>(n, remaining());
    if (take)
        std::memcpy(out, data() + m_record->readPos, take);
    m_record->readPos += static_cast<uint32_t>(take);
    return take == n;
}

bool CzByteStream::readU16Array(uint16_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!readU16(out[i]))
            return false;
    return true;
}

bool CzByteStream::readVarintArray(uint32_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!readVarint(out[i]))
            return false;
    return true;
}

bool CzByteStream::readU64Array(uint64_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!readU64(out[i]))
            return false;
    return true;
}

bool CzByteStream::readRest(CzByteStream& target, size_t n)
{
    size_t take = std::min<size_t>(n, remaining());
    target.writeBytes(data() + m_record->readPos, take);
    m_record->readPos = m_record->writePos;
    return true;
}

bool CzByteStream::readI32(int32_t& out)
{
    uint32_t v;
    if (!readU32(v))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool CzByteStream::readVarintI32(int32_t& out)
{
    uint32_t v;
    if (!readVarint(v))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool CzByteStream::readI64(int64_t& out)
{
    uint64_t v;
    if (!readU64(v))
        return false;
    out = static_cast<int64_t>(v);
    return true;
}

const uint8_t* CzByteStream::data() const { return m_record->bytes.data(); }
uint32_t CzByteStream::size() const { return m_record->writePos; }
uint32_t CzByteStream::readPos() const { return m_record->readPos; }
uint32_t CzByteStream::remaining() const { return m_record->writePos - m_record->readPos; }

void CzByteStream::setReadPos(uint32_t pos)
{
    m_record->readPos = std::min(pos, m_record->writePos);
}

uint32_t CzByteStream::limitEnd(uint32_t end)
{
    uint32_t saved = m_record->writePos;
    m_record->writePos = std::max(m_record->readPos, std::min(end, saved));
    return saved;
}

void CzByteStream::clear()
{
    m_record->readPos = 0;
    m_record->writePos = 0;
}

}
