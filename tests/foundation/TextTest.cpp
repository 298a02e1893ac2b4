/*
 * Checks text conversion, formatting, number parsing and byte sorting, mostly with tables whose
 * rows name themselves in a failure. Malformed text is replaced by U+FFFD and decoding goes on,
 * whereas the number parser refuses bad input and leaves its output alone. The tests share no
 * state and can run in any order.
 */
#include "foundation/core/CzString.h"
#include "foundation/core/TextUtils.h"
#include "foundation/core/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace NzFoundation;

namespace {

// The input is a std::string because some rows contain a zero byte; those are built with an
// explicit length, as a plain literal would be cut at the zero.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

TEST(Utf8, DecodesStandardUtf8AndReplacesMalformedInput)
{
    // E4 B8 AD decodes as 0x4000 + 0xE00 + 0x2D = U+4E2D. An overlong, surrogate or out-of-range
    // sequence gives one replacement for all its bytes, while FE and FF give one each. A broken
    // sequence does not swallow the ASCII byte after it. A zero byte ends the text, even right
    // after a lead byte, and then no replacement is written.
    const DecodeCase cases[] = {
        {"ascii", "abc", u"abc"},
        {"U+4E2D", "\xE4\xB8\xAD", u"\u4E2D"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"four bytes to a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray continuation", "\x41\x80\x42", u"A\uFFFDB"},
        {"lead then zero stops", std::string("\xC3\0\x41", 3), u""},
        {"zero ends the text", std::string("ab\0cd", 5), u"ab"},
        {"truncated at the end", "A\xE4\xB8", u"A\uFFFD"},
        {"truncated before ascii", "\xE4\xB8\x41", u"\uFFFD" u"A"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"invalid lead bytes", "\xFE\xFF", u"\uFFFD\uFFFD"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToUtf16(c.bytes), c.expected);
    }
}

struct EncodeCase {
    const char* name;
    std::u16string text;
    std::string expected;
};

TEST(Utf8, EncodesPairsAsOneSequenceAndLoneSurrogatesAsReplacement)
{
    const EncodeCase cases[] = {
        {"ascii", u"Az", "Az"},
        {"U+4E2D", u"\u4E2D", "\xE4\xB8\xAD"},
        {"U+07FF", u"\u07FF", "\xDF\xBF"},
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high", std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {"lone low then ascii", std::u16string{char16_t(0xDC00), u'a'}, "\xEF\xBF\xBD" "a"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToUtf8(c.text), c.expected);
    }
}

TEST(CzString, KeepsWideTextWithACachedUtf8Form)
{
    CzString s("\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(s.text(), u"\u4E2D\u6587");
    EXPECT_STREQ(s.toUtf8(), "\xE4\xB8\xAD\xE6\x96\x87");
    CzString copy = s;
    EXPECT_EQ(copy, s);
    // Appends just the first byte of "ab". The UTF-8 form was already requested above, so the
    // check after this one shows that the cached form follows the change.
    s.fromUtf8("ab", 1);
    EXPECT_EQ(s.text(), u"\u4E2D\u6587a");
    EXPECT_EQ(s.utf8(), "\xE4\xB8\xAD\xE6\x96\x87" "a");
    EXPECT_STREQ(CzString().toUtf8(), "");
    // The cast selects the constructor for narrow text; null gives an empty string.
    EXPECT_TRUE(CzString(static_cast<const char*>(nullptr)).empty());

    CzWideBuffer wide;
    EXPECT_EQ(std::u16string(wide.fromUtf8("CmChat")), u"CmChat");
}

TEST(TextUtils, FormatThousandsGroupsByThree)
{
    // Groups count from the right and the sign is not a digit: -1234567 becomes -1,234,567.
    // INT64_MIN needs its own row because its magnitude, 2^63, does not fit in int64_t and a
    // simple negation would overflow.
    const struct {
        int64_t value;
        const char16_t* expected;
    } cases[] = {
        {0, u"0"},
        {999, u"999"},
        {1000, u"1,000"},
        {1001, u"1,001"},
        {1000000, u"1,000,000"},
        {-1234567, u"-1,234,567"},
        {INT64_MIN, u"-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatThousands(c.value).text(), c.expected);
        CzString out;
        formatThousands(out, c.value);
        EXPECT_EQ(out.text(), c.expected);
    }
}

TEST(TextUtils, ParseDecimalTakesOnlyPlainDigitsBelowTenToTheFifteenth)
{
    const struct {
        const char* text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {"007", true, 7},
        {"1765000000", true, 1765000000},
        {"999999999999999", true, 999999999999999},
        {"1000000000000000", false, 0},     // 16 digits
        {"18446744073709551616", false, 0}, // 2^64: would wrap
        {"", false, 0},
        {"+1", false, 0},
        {"-1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12a", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted row has the value 4242, so finding it afterwards proves that a refusal wrote
        // nothing.
        uint64_t out = 4242;
        EXPECT_EQ(parseDecimal(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 4242u); // untouched on refusal
    }
}

TEST(TextUtils, FormatsAndSorts)
{
    CzString out;
    formatString(out, "%s=%d", "\xE4\xB8\xAD", 42);
    EXPECT_EQ(out.text(), u"\u4E2D=42");
    // One character padded to a width of 600 gives 599 spaces and then the x.
    std::string big = formatUtf8("%600s", "x"); // beyond the small buffer
    EXPECT_EQ(big.size(), 600u);
    EXPECT_EQ(big.back(), 'x');

    uint8_t bytes[] = {5, 1, 255, 0, 5, 3};
    // The order is unsigned: 255 goes last, where signed bytes would put it first as -1. The
    // comparison gives a length because the sorted data starts with a zero.
    sortBytes(bytes, sizeof bytes);
    EXPECT_EQ(std::memcmp(bytes, "\x00\x01\x03\x05\x05\xFF", 6), 0);
    uint8_t part[] = {9, 3, 2, 1, 0};
    // Sorts elements 1 to 3 and must leave the 9 before them and the 0 after them in place.
    sortBytes(part, 1, 3);
    EXPECT_EQ(std::memcmp(part, "\x09\x01\x02\x03\x00", 5), 0);
    sortBytes(nullptr, 4); // nothing to sort, no crash
    seedRandom();
}

}
