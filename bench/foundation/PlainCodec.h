#pragma once
// The bench frame written and read by hand: plain structs that keep their
// texts as UTF-16 (as the programs do), the same wire bytes as our codec, and
// nothing else (no registry, no pools, no virtual calls). The yardstick our
// codec is measured against.

#include "foundation/core/Utf8.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace plain {

struct SrvInfo {
    uint32_t address = 0, chairId = 0;
    uint16_t port = 0;
    std::u16string ticket;
};
struct JoinGame {
    uint32_t chairId = 0, index = 0;
    std::u16string checkString;
};
struct UserInfo {
    uint32_t requestId = 0, sourceId = 0;
    uint32_t userId = 0, mask = 0, word = 0, picture = 0, level = 0, experience = 0, model = 0, clothes = 0;
    uint8_t sex = 'M';
    std::u16string nickname;
    uint64_t gold = 0, wealth2 = 0;
};
struct Chat {
    uint32_t words[7] = {};
    std::u16string name, text;
    uint32_t tail = 0;
};
struct Notice {
    uint32_t msgId = 0;
    std::u16string text1, text2;
};
struct Frame {
    uint32_t userId = 0;
    SrvInfo srv;
    JoinGame join;
    UserInfo info;
    Chat chat;
    Notice notice;
};
// The class ids of the five commands, in frame order.
struct ClassIds {
    uint32_t srv, join, info, chat, notice;
};

// Writes through a raw pointer into the caller's room (kMaxFrame bytes).
class Writer {
public:
    explicit Writer(uint8_t* out) : m_begin(out), m_p(out) {}
    void u8(uint8_t v) { *m_p++ = v; }
    void u16(uint16_t v) { raw(&v, 2); }
    void u32(uint32_t v) { raw(&v, 4); }
    // The high word, then the low one, each as a varint.
    void u64(uint64_t v)
    {
        varint(static_cast<uint32_t>(v >> 32));
        varint(static_cast<uint32_t>(v));
    }
    void varint(uint32_t v)
    {
        while (v >= 0x80) {
            *m_p++ = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        *m_p++ = static_cast<uint8_t>(v);
    }
    void text(const std::u16string& t)
    {
        // Texts here are short: the count takes one byte unless it is 128 or more.
        size_t most = t.size() * NzFoundation::kMaxUtf8PerUnit;
        if (most < 128) {
            size_t n = NzFoundation::encodeUtf8(t, reinterpret_cast<char*>(m_p + 1));
            *m_p = static_cast<uint8_t>(n);
            m_p += 1 + n;
            return;
        }
        varint(static_cast<uint32_t>(NzFoundation::utf8Length(t)));
        m_p += NzFoundation::encodeUtf8(t, reinterpret_cast<char*>(m_p));
    }
    void raw(const void* p, size_t n)
    {
        std::memcpy(m_p, p, n);
        m_p += n;
    }
    size_t size() const { return size_t(m_p - m_begin); }
    // A command: class id, marker, body length (one byte: these bodies are
    // short), then the body written by fill.
    template <typename Fill>
    void command(uint32_t classId, uint32_t requestId, uint32_t sourceId, Fill fill)
    {
        u32(classId);
        u8(0xDE);
        uint8_t* length = m_p++;
        uint8_t* start = m_p;
        varint(requestId);
        varint(sourceId);
        fill();
        *length = static_cast<uint8_t>(m_p - start);
    }

private:
    uint8_t* m_begin;
    uint8_t* m_p;
};

// Room enough for the bench frame in its longest form.
inline constexpr size_t kMaxFrame = 1024;

// Returns the frame's size.
inline size_t encode(const Frame& f, const ClassIds& ids, uint8_t* out)
{
    Writer w(out);
    w.u8(0xAB);
    w.u8(1);
    w.u32(0); // payload length, set below
    w.varint(f.userId);
    w.u8(0);
    w.command(ids.srv, 0, 0, [&] {
        w.raw(&f.srv.address, 4);
        w.u16(f.srv.port);
        w.varint(f.srv.chairId);
        w.text(f.srv.ticket);
    });
    w.command(ids.join, 0, 0, [&] {
        w.varint(f.join.chairId);
        w.varint(f.join.index);
        w.text(f.join.checkString);
    });
    w.command(ids.info, f.info.requestId, f.info.sourceId, [&] {
        w.varint(f.info.userId);
        w.u32(f.info.mask);
        w.u32(f.info.word);
        w.varint(f.info.picture);
        w.text(f.info.nickname);
        w.u8(f.info.sex);
        w.varint(f.info.level);
        w.varint(f.info.experience);
        w.varint(f.info.model);
        w.varint(f.info.clothes);
        w.u64(f.info.gold);
        w.u64(f.info.wealth2);
    });
    w.command(ids.chat, 0, 0, [&] {
        for (uint32_t v : f.chat.words)
            w.u32(v);
        w.text(f.chat.name);
        w.text(f.chat.text);
        w.u32(f.chat.tail);
    });
    w.command(ids.notice, 0, 0, [&] {
        w.varint(f.notice.msgId);
        w.text(f.notice.text1);
        w.text(f.notice.text2);
    });
    uint32_t payload = static_cast<uint32_t>(w.size() - 6);
    std::memcpy(out + 2, &payload, 4);
    return w.size();
}

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_end(p + n) {}
    bool u8(uint8_t& v) { return raw(&v, 1); }
    bool u16(uint16_t& v) { return raw(&v, 2); }
    bool u32(uint32_t& v) { return raw(&v, 4); }
    bool u64(uint64_t& v)
    {
        uint32_t high, low;
        if (!varint(high) || !varint(low))
            return false;
        v = (uint64_t(high) << 32) | low;
        return true;
    }
    bool varint(uint32_t& v)
    {
        v = 0;
        for (int shift = 0; shift < 35 && m_p < m_end; shift += 7) {
            uint8_t b = *m_p++;
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool text(std::u16string& t)
    {
        uint32_t n;
        if (!varint(n) || n > size_t(m_end - m_p))
            return false;
        t.clear();
        NzFoundation::appendUtf8(t, std::string_view(reinterpret_cast<const char*>(m_p), n));
        m_p += n;
        return true;
    }
    bool raw(void* out, size_t n)
    {
        if (n > size_t(m_end - m_p))
            return false;
        std::memcpy(out, m_p, n);
        m_p += n;
        return true;
    }
    // A command's head: its class id must be the one expected.
    bool command(uint32_t classId, uint32_t& requestId, uint32_t& sourceId)
    {
        uint32_t id, length;
        uint8_t marker;
        return u32(id) && id == classId && u8(marker) && marker == 0xDE && varint(length) && varint(requestId) &&
               varint(sourceId);
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

inline bool decode(const uint8_t* bytes, size_t n, const ClassIds& ids, Frame& f)
{
    Reader r(bytes + 6, n - 6);
    uint8_t flag;
    uint32_t req, src;
    bool ok = r.varint(f.userId) && r.u8(flag);
    ok = ok && r.command(ids.srv, req, src) && r.raw(&f.srv.address, 4) && r.u16(f.srv.port) &&
         r.varint(f.srv.chairId) && r.text(f.srv.ticket);
    ok = ok && r.command(ids.join, req, src) && r.varint(f.join.chairId) && r.varint(f.join.index) &&
         r.text(f.join.checkString);
    UserInfo& u = f.info;
    ok = ok && r.command(ids.info, u.requestId, u.sourceId) && r.varint(u.userId) && r.u32(u.mask) && r.u32(u.word) &&
         r.varint(u.picture) && r.text(u.nickname) && r.u8(u.sex) && r.varint(u.level) && r.varint(u.experience) &&
         r.varint(u.model) && r.varint(u.clothes) && r.u64(u.gold) && r.u64(u.wealth2);
    ok = ok && r.command(ids.chat, req, src);
    for (uint32_t& w : f.chat.words)
        ok = ok && r.u32(w);
    ok = ok && r.text(f.chat.name) && r.text(f.chat.text) && r.u32(f.chat.tail);
    ok = ok && r.command(ids.notice, req, src) && r.varint(f.notice.msgId) && r.text(f.notice.text1) &&
         r.text(f.notice.text2);
    return ok;
}

}
