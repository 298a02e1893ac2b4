// The movie's side of the external-call XML: requests and values read back
// exactly, hostile texts stay text, unknown arguments keep their places.

#include "platform/movie/MovieXml.h"

#include <gtest/gtest.h>

using namespace platform::movie;

namespace {

// Writes a request and parses it again, so the two directions are checked against each other
// rather than against a fixed XML text.
TEST(MovieXml, EscapedTextsComeBackUnchanged)
{
    // The expected text defaults to the written one; only the two rows with malformed UTF-8 name
    // another, because a broken byte cannot come back as it was.
    struct Row {
        const char* name;
        std::string text;
        std::string readBack = text; // when it differs from what was written
    } rows[] = {
        {"plain", "hello world"},
        {"chinese", "你好，世界"},
        {"cdata end", "a]]>b<![CDATA[c"},
        {"markup", "</string><string>x</string><true/>"},
        {"quotes and amps", "\"'&amp;&lt;"},
        {"blanks", "  two  leading, two  inner, trailing  "},
        {"line ends and tabs", "a\r\nb\tc\n"},
        {"blanks only", "   "},
        {"control character", std::string("a\x01z")},
        {"malformed utf-8 becomes U+FFFD", std::string("a\xE0"), "a\xEF\xBF\xBD"},
        {"stray lead byte before markup", std::string("\xC3<b>&"), "\xEF\xBF\xBD<b>&"},
        {"empty", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The number behind the text is a marker: if a text broke out of its element, the count of
        // arguments or the 3 in second place would be wrong.
        std::string request = invokeXml("setData", {MovieValue::ofString(r.text), MovieValue::ofInt(3)});
        // Matters for the row with the CDATA end. Written raw, its ]]> would close the section
        // right after the a and let the rest be read as markup.
        EXPECT_EQ(request.find("CDATA[" + std::string("a]]>")), std::string::npos);
        std::string name;
        MovieArgs args;
        ASSERT_TRUE(parseInvoke(request, name, args)) << request;
        EXPECT_EQ(name, "setData");
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0].kind, MovieValue::Kind::String);
        EXPECT_EQ(args[0].text, r.readBack);
        EXPECT_EQ(args[1].integer, 3);
    }
}

TEST(MovieXml, AHostileNameCannotLeaveItsAttribute)
{
    // The quote in the name would end the attribute if it were written raw, and the rest would
    // become a second attribute and an element of its own. Escaped, the whole text comes back as
    // the name.
    std::string request = invokeXml("f\" returntype=\"js\"><x a=\"", {});
    std::string name;
    MovieArgs args;
    ASSERT_TRUE(parseInvoke(request, name, args));
    EXPECT_EQ(name, "f\" returntype=\"js\"><x a=\"");
    EXPECT_TRUE(args.empty());
}

TEST(MovieXml, NullArgumentsKeepTheirPlace)
{
    std::string name;
    MovieArgs args;
    ASSERT_TRUE(parseInvoke("<invoke name=\"onCall\" returntype=\"xml\"><arguments><string>a</string><null/>"
                            "<undefined/><number>2.5</number></arguments></invoke>",
                            name, args));
    // The null and the undefined each give an empty value. If they were left out, 2.5 would move
    // from index 3 to 1 and a callee that reads by position would take the wrong argument.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0].text, "a");
    EXPECT_TRUE(args[1].isEmpty());
    EXPECT_TRUE(args[2].isEmpty());
    EXPECT_EQ(args[3].kind, MovieValue::Kind::Double);
    EXPECT_DOUBLE_EQ(args[3].number, 2.5);
}

TEST(MovieXml, NumbersKeepTheirValue)
{
    // A whole number within 32 bits reads as Int, down to -2147483648. A point, an exponent or a
    // larger value makes it a Double, so 3E2 is a Double of 300. Text that is no number reads as
    // Int 0.
    struct Case {
        const char* text;
        MovieValue::Kind kind;
        double value;
    } cases[] = {
        {"15", MovieValue::Kind::Int, 15},
        {"-2147483648", MovieValue::Kind::Int, -2147483648.0},
        {"2.5", MovieValue::Kind::Double, 2.5},
        {"1e+12", MovieValue::Kind::Double, 1e12},
        {"3E2", MovieValue::Kind::Double, 300},
        {"4294967296", MovieValue::Kind::Double, 4294967296.0},
        {"junk", MovieValue::Kind::Int, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MovieValue v = parseReturnValue(std::string("<number>") + c.text + "</number>");
        ASSERT_EQ(v.kind, c.kind);
        EXPECT_DOUBLE_EQ(c.kind == MovieValue::Kind::Int ? v.integer : v.number, c.value);
    }
    // A double written and read back is the same double.
    EXPECT_DOUBLE_EQ(parseReturnValue(valueToXml(MovieValue::ofDouble(1e12))).number, 1e12);
    // Written again, what was read is the same text, a negative zero too.
    for (double d : {1e12, 2.5, 4.0, -0.0}) {
        SCOPED_TRACE(d);
        // Compares the texts because 0.0 == -0.0 holds for numbers, so a lost sign would go
        // unnoticed. It also leaves open which kind 4.0 comes back as, as long as it is written
        // the same again.
        const std::string once = valueToXml(MovieValue::ofDouble(d));
        EXPECT_EQ(valueToXml(parseReturnValue(once)), once);
    }
}

// Nests an array in an object to cover both kinds at once. The key with a quote and a bracket has
// to be escaped like an invoke name, and the default-made value in the array must keep its place
// as an empty one.
TEST(MovieXml, ArraysAndObjectsReadBack)
{
    MovieValue array;
    array.kind = MovieValue::Kind::Array;
    array.items = {MovieValue::ofString("x"), MovieValue::ofBool(true), MovieValue{}};
    MovieValue object;
    object.kind = MovieValue::Kind::Object;
    object.properties.emplace("b\"<", MovieValue::ofInt(-2));
    object.properties.emplace("a", array);
    MovieValue back = parseReturnValue(valueToXml(object));
    ASSERT_EQ(back.kind, MovieValue::Kind::Object);
    ASSERT_EQ(back.properties.size(), 2u);
    EXPECT_EQ(back.properties.at("b\"<").integer, -2);
    const MovieValue& items = back.properties.at("a");
    ASSERT_EQ(items.items.size(), 3u);
    EXPECT_EQ(items.items[0].text, "x");
    EXPECT_TRUE(items.items[1].boolean);
    EXPECT_TRUE(items.items[2].isEmpty());
}

TEST(MovieXml, TextsThatAreNoRequestAreRefused)
{
    // Being well-formed is not enough: the root has to be invoke and its name has to be there and
    // not be empty.
    struct Row {
        const char* name;
        const char* xml;
    } rows[] = {{"empty", ""}, {"broken", "<invoke name=\"a\"><arguments>"}, {"other root", "<call name=\"a\"/>"},
                {"no name", "<invoke><arguments/></invoke>"}, {"empty name", "<invoke name=\"\"/>"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string name;
        MovieArgs args;
        EXPECT_FALSE(parseInvoke(r.xml, name, args));
    }
    // This function has no way to report failure, so a real null and a text that does not parse
    // give the same empty value.
    EXPECT_TRUE(parseReturnValue("<null/>").isEmpty());
    EXPECT_TRUE(parseReturnValue("not xml <").isEmpty());
}

// A request cut inside a multi-byte character is refused, not read past.
TEST(MovieXml, ARequestCutInACharacterIsRefused)
{
    std::string name;
    MovieArgs args;
    // The byte F0 announces a character of four bytes, but here the text ends right after it. A
    // reader that trusted the announced length would go past the end.
    EXPECT_FALSE(parseInvoke("<invoke name=\"a\"><arguments><string>a&::a\xF0\xF0\xF0\xF4\xF0", name, args));
    EXPECT_FALSE(parseInvoke("<invoke name=\"a\" b\xF0", name, args));
    // Here the document is whole and only one character is broken: C3 wants one more byte and
    // meets the closing tag. The byte is replaced by U+FFFD and the tag is still seen.
    EXPECT_EQ(parseReturnValue("<string>x\xC3</string>").text, "x\xEF\xBF\xBD");
}

}
