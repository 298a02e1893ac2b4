/*
 * Pins down the byte layout of CzByteStream and how it behaves at its edges. Tables of cases
 * compare written bytes with literal ones and check where a failed read leaves the position; other
 * tests write values and read them back in the same order. The rest cover what copies share,
 * inserting and replacing inside the data, limiting the end, and strings around the widths of
 * their count. bytesOf() and streamOf() turn streams into plain bytes and back.
 */
#include "foundation/core/CzByteStream.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
using namespace foundation_test;

namespace {

// One row of the table below: write fills a fresh stream, which must then hold exactly expected;
// name marks the row in a failure's trace.
struct WriteCase {
    const char* name;
    std::function<void(CzByteStream&)> write;
    Bytes expected;
};

TEST(ByteStream, WritersProduceTheWireBytes)
{
    // A varint holds seven bits a byte, lowest first, with 0x80 set while more follow: 300 is 0xAC
    // (0x2C with the mark), then 300 >> 7 = 2. A u64 is two varints, the high half first, and a
    // string is its UTF-8 byte count as a varint, then the bytes. Arrays carry no count of their
    // own.
    const WriteCase cases[] = {
        {"varint 0", [](CzByteStream& s) { s.writeVarint(0); }, {0x00}},
        {"varint 127", [](CzByteStream& s) { s.writeVarint(127); }, {0x7F}},
        {"varint 128", [](CzByteStream& s) { s.writeVarint(128); }, {0x80, 0x01}},
        {"varint 300", [](CzByteStream& s) { s.writeVarint(300); }, {0xAC, 0x02}},
        {"varint all ones", [](CzByteStream& s) { s.writeVarint(0xFFFFFFFFu); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"u16", [](CzByteStream& s) { s.writeU16(0x1234); }, {0x34, 0x12}},
        {"u32", [](CzByteStream& s) { s.writeU32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"u64 0", [](CzByteStream& s) { s.writeU64(0); }, {0x00, 0x00}},
        {"u64 high 1 low 2", [](CzByteStream& s) { s.writeU64((uint64_t(1) << 32) | 2); }, {0x01, 0x02}},
        {"str abc", [](CzByteStream& s) { s.writeString(CzString(u"abc")); }, {0x03, 0x61, 0x62, 0x63}},
        {"str empty", [](CzByteStream& s) { s.writeString(CzString()); }, {0x00}},
        {"str U+4E2D", [](CzByteStream& s) { s.writeString(CzString(u"\u4E2D")); }, {0x03, 0xE4, 0xB8, 0xAD}},
        {"str surrogate pair", [](CzByteStream& s) { s.writeString(CzString(u"\U0001F600")); },
         {0x04, 0xF0, 0x9F, 0x98, 0x80}},
        {"varint array", [](CzByteStream& s) { const uint32_t v[] = {1, 200}; s.writeVarintArray(v, 2); },
         {0x01, 0xC8, 0x01}},
        {"u16 array", [](CzByteStream& s) { const uint16_t v[] = {1, 0x0203}; s.writeU16Array(v, 2); },
         {0x01, 0x00, 0x03, 0x02}},
        {"u64 array", [](CzByteStream& s) { const uint64_t v[] = {5, uint64_t(1) << 32}; s.writeU64Array(v, 2); },
         {0x00, 0x05, 0x01, 0x00}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        CzByteStream s(4); // small on purpose: every case grows it
        c.write(s);
        EXPECT_EQ(bytesOf(s), c.expected);
    }
}

TEST(ByteStream, ValuesRoundTrip)
{
    CzByteStream s(1);
    // Values on both sides of each width: 127 is the last to fit one byte, 16383 two, (1u << 21) -
    // 1 three and (1u << 28) - 1 four.
    const uint32_t varints[] = {0, 1, 127, 128, 16383, 16384, (1u << 21) - 1, 1u << 21, (1u << 28) - 1, 1u << 28,
                                0xFFFFFFFFu};
    for (uint32_t v : varints)
        s.writeVarint(v);
    s.writeU64(0x0123456789ABCDEFull).writeU32(0xDEADBEEF).writeU16(0xBEEF).writeU8(0x7A);
    s.writeString(CzString(u"\u4E2D\u6587 mixed \U0001F600"));
    for (uint32_t v : varints) {
        uint32_t got = 0;
        ASSERT_TRUE(s.readVarint(got));
        EXPECT_EQ(got, v);
    }
    uint64_t u64 = 0;
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    CzString text;
    // The reads have to come in the order of the writes, as the stream holds no type marks; &&
    // keeps that order and stops at the first failure.
    ASSERT_TRUE(s.readU64(u64) && s.readU32(u32) && s.readU16(u16) && s.readU8(u8) && s.readString(text));
    EXPECT_EQ(u64, 0x0123456789ABCDEFull);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(u8, 0x7A);
    EXPECT_EQ(text.text(), u"\u4E2D\u6587 mixed \U0001F600");
    EXPECT_EQ(s.remaining(), 0u);
    EXPECT_FALSE(s.readU8(u8));
}

// read must fail on bytes, and readPosAfter is where the position must then stand.
struct ShortReadCase {
    const char* name;
    Bytes bytes;
    std::function<bool(CzByteStream&)> read;
    uint32_t readPosAfter;
};

TEST(ByteStream, ShortReadsFailAndConsumeWhatWasThere)
{
    // A failed read doesn't step back. In "varint cut" both bytes say that more follows, so the
    // position ends at 2; in "u64 missing low half" the one byte is the complete high half and is
    // used up before the low half is missed.
    const ShortReadCase cases[] = {
        {"u8 on empty", {}, [](CzByteStream& s) { uint8_t v; return s.readU8(v); }, 0},
        {"u16 with one byte", {0x01}, [](CzByteStream& s) { uint16_t v; return s.readU16(v); }, 1},
        {"u32 with three bytes", {1, 2, 3}, [](CzByteStream& s) { uint32_t v; return s.readU32(v); }, 3},
        {"varint cut", {0x80, 0x80}, [](CzByteStream& s) { uint32_t v; return s.readVarint(v); }, 2},
        {"u64 missing low half", {0x01}, [](CzByteStream& s) { uint64_t v; return s.readU64(v); }, 1},
        {"bytes short", {1, 2}, [](CzByteStream& s) { uint8_t b[4]; return s.readBytes(b, 4); }, 2},
        {"varint array short", {1, 2}, [](CzByteStream& s) { uint32_t v[3]; return s.readVarintArray(v, 3); }, 2},
    };
    for (const ShortReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        CzByteStream s = streamOf(c.bytes);
        EXPECT_FALSE(c.read(s));
        EXPECT_EQ(s.readPos(), c.readPosAfter);
    }
}

// The count promises five bytes and two are there. The old text is replaced all the same, so only
// the return value tells a caller that the string was cut.
TEST(ByteStream, StringLongerThanTheRestDecodesTheRestAndFails)
{
    CzByteStream s = streamOf({0x05, 'a', 'b'});
    CzString out(u"old");
    EXPECT_FALSE(s.readString(out));
    EXPECT_EQ(out.text(), u"ab");
    EXPECT_EQ(s.readPos(), s.size());
}

// A varint that ends the data is read with nothing behind it (readers take a
// shorter path there), and the same bytes cut by one fail.
TEST(ByteStream, VarintsAtTheEndOfTheData)
{
    const uint32_t values[] = {0, 127, 128, 300, 5000, 16383, 16384, (1u << 21) + 5, 1u << 28, 0xFFFFFFFFu};
    for (uint32_t v : values) {
        SCOPED_TRACE(v);
        CzByteStream whole(1);
        whole.writeVarint(v);
        const Bytes bytes = bytesOf(whole);
        uint32_t got = 0;
        ASSERT_TRUE(whole.readVarint(got));
        EXPECT_EQ(got, v);
        EXPECT_EQ(whole.remaining(), 0u);
        // Every byte of a varint but the last says that more follows, so losing the last must
        // fail: 300 leaves 0xAC alone. For 0 and 127 the cut stream is simply empty.
        CzByteStream cut(1);
        cut.writeBytes(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(cut.readVarint(got));
        EXPECT_EQ(cut.remaining(), 0u);
    }
}

TEST(ByteStream, OverlongVarintFoldsIntoTheLowBits)
{
    // Six groups: the sixth lands on shift 35 % 32 = 3.
    CzByteStream s = streamOf({0x81, 0x80, 0x80, 0x80, 0x80, 0x01});
    // The first group gives 1, the four after it add nothing, and the sixth adds 1 << 3, which
    // makes 9.
    uint32_t v = 0;
    ASSERT_TRUE(s.readVarint(v));
    EXPECT_EQ(v, 1u | (1u << 3));
}

// A plain copy is a second handle on the same stream: b's read moves a's position, and b's write
// shows in a even after b is gone.
TEST(ByteStream, CopiesShareBytesAndPositions)
{
    CzByteStream a(10);
    a.writeU8(1).writeU8(2);
    {
        CzByteStream b = a;
        uint8_t v = 0;
        ASSERT_TRUE(b.readU8(v));
        EXPECT_EQ(a.readPos(), 1u);
        b.writeU8(3);
    }
    EXPECT_EQ(bytesOf(a), (Bytes{1, 2, 3}));

    // clone() takes over the position but then goes its own way: c reads the 2 that comes next,
    // while a stays at 1.
    CzByteStream c = a.clone();
    uint8_t v = 0;
    ASSERT_TRUE(c.readU8(v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(a.readPos(), 1u);

    CzByteStream d(5);
    d.share(a);
    // Releasing a lets go of its own hold only; d shares the bytes and keeps them.
    a.release();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(bytesOf(d), (Bytes{1, 2, 3}));
}

TEST(ByteStream, InsertShiftsTheTail)
{
    CzByteStream s = streamOf({0x11, 0x22, 0x33});
    // The result is the position just behind what was inserted: 300 takes two bytes at 1, which
    // gives 3.
    EXPECT_EQ(s.insertVarint(300, 1), 3u);
    EXPECT_EQ(bytesOf(s), (Bytes{0x11, 0xAC, 0x02, 0x22, 0x33}));
    EXPECT_EQ(s.insertU8(0xDE, 0), 1u);
    EXPECT_EQ(bytesOf(s), (Bytes{0xDE, 0x11, 0xAC, 0x02, 0x22, 0x33}));
}

TEST(ByteStream, ReplaceU8WithVarintGrowsInPlace)
{
    CzByteStream s = streamOf({0x11, 0x00, 0x33});
    // 5 fits the one byte that was there and nothing moves; 300 needs two, so 0x33 shifts by one.
    // The result is again the position behind the varint.
    EXPECT_EQ(s.replaceU8WithVarint(1, 5), 2u);
    EXPECT_EQ(bytesOf(s), (Bytes{0x11, 0x05, 0x33}));
    EXPECT_EQ(s.replaceU8WithVarint(1, 300), 3u);
    EXPECT_EQ(bytesOf(s), (Bytes{0x11, 0xAC, 0x02, 0x33}));
}

TEST(ByteStream, ReadRestAndWriteStream)
{
    CzByteStream s = streamOf({1, 2, 3, 4, 5});
    uint8_t first = 0;
    ASSERT_TRUE(s.readU8(first));
    CzByteStream target(0);
    // The 2 limits what reaches target, not what is used up: 4 and 5 are skipped as well, so
    // nothing remains in s.
    EXPECT_TRUE(s.readRest(target, 2));
    EXPECT_EQ(bytesOf(target), (Bytes{2, 3}));
    EXPECT_EQ(s.remaining(), 0u);

    target.writeStream(target); // appending itself doubles it
    EXPECT_EQ(bytesOf(target), (Bytes{2, 3, 2, 3}));
}

TEST(ByteStream, LimitEndHidesTheTailUntilRestored)
{
    CzByteStream s = streamOf({1, 2, 3, 4});
    uint32_t saved = s.limitEnd(2);
    uint8_t v[3];
    // Three bytes are asked for and only two lie before the limit. Those two are used up by the
    // failed read, so restoring the end leaves 3 and 4.
    EXPECT_FALSE(s.readBytes(v, 3));
    s.restoreEnd(saved);
    EXPECT_EQ(s.remaining(), 2u);
}

TEST(ByteStream, SignedHelpersKeepTheBitPattern)
{
    CzByteStream s(0);
    s.writeU32(static_cast<uint32_t>(-2)).writeVarint(static_cast<uint32_t>(-1)).writeU64(static_cast<uint64_t>(-3));
    // The fixed u32 takes 4 bytes and -1 as a varint 5. The u64 takes 10, since both halves of -3
    // are large enough to need five bytes each.
    EXPECT_EQ(s.size(), 4u + 5u + 10u);
    int32_t a = 0, b = 0;
    int64_t c = 0;
    ASSERT_TRUE(s.readI32(a) && s.readVarintI32(b) && s.readI64(c));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -3);
}

// Strings whose byte count sits at the edges of the count's width: the one-pass
// writer leaves room for the count before it knows it, and moves the text when
// the count turns out wider.
TEST(ByteStream, StringsAroundTheCountWidthRoundTrip)
{
    const std::u16string chinese = u"中文";
    // The count grows to two bytes at 128 and to three at 16384. These Chinese characters take
    // three bytes each, so 42 give 126 and 43 give 129; a surrogate pair takes four, hence 42 * 3
    // + 4 = 130. The 43 ASCII units would need a two-byte count at three bytes a unit, but really
    // need one.
    const struct {
        const char* name;
        std::u16string text;
        size_t countBytes;
    } cases[] = {
        {"43 ASCII units, one-byte count", std::u16string(43, u'a'), 1},
        {"127 ASCII units, one-byte count", std::u16string(127, u'b'), 1},
        {"128 ASCII units, two-byte count", std::u16string(128, u'c'), 2},
        {"42 Chinese characters, 126 bytes", [&] { std::u16string t; for (int i = 0; i < 21; ++i) t += chinese; return t; }(), 1},
        {"43 Chinese characters, 129 bytes", [&] { std::u16string t; for (int i = 0; i < 21; ++i) t += chinese; return t + u"中"; }(), 2},
        {"5461 Chinese characters, 16383 bytes", std::u16string(5461, u'中'), 2},
        {"5462 Chinese characters, 16386 bytes", std::u16string(5462, u'中'), 3},
        {"one surrogate pair among 42 Chinese characters, 130 bytes",
         std::u16string(21, u'中') + u"\U0001F600" + std::u16string(21, u'文'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CzByteStream s(0);
        // The byte behind the string shows that reading stops exactly at the text's end, even
        // where the writer had to move the text.
        s.writeString(CzString(c.text)).writeU8(0x5A);
        CzString back;
        uint8_t tail = 0;
        ASSERT_TRUE(s.readString(back));
        ASSERT_TRUE(s.readU8(tail));
        EXPECT_EQ(back.text(), c.text);
        EXPECT_EQ(tail, 0x5A);
        // Checks the count's width through the total: 127 ASCII units make 1 + 127 + 1 = 129
        // bytes.
        EXPECT_EQ(s.size(), c.countBytes + back.utf8().size() + 1);
    }
}

// The text ends at the zero, after 20 characters, but the read still uses up all 40 counted bytes,
// so whatever followed the string would be read from the right place.
TEST(ByteStream, AZeroByteInsideALongAsciiRunEndsTheText)
{
    std::string bytes(40, 'x');
    bytes[20] = '\0';
    CzByteStream s(0);
    s.writeVarint(static_cast<uint32_t>(bytes.size())).writeBytes(bytes.data(), bytes.size());
    CzString back;
    ASSERT_TRUE(s.readString(back));
    EXPECT_EQ(back.text(), std::u16string(20, u'x'));
    EXPECT_EQ(s.remaining(), 0u);
}

}
