// The call bridge's values and texts, both ways, with the movie side's own
// reader and writer on the other end.

#include "toolkit/flash/CuFlashCall.h"
#include "toolkit/flash/CuPrimitiveArg.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/MovieXml.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;
namespace movie = platform::movie;

namespace {

std::string xmlOf(const CuPrimitiveArg& v) { return v.toXml().utf8(); }

CuPrimitiveArg stringArg(const char* utf8) { return CuPrimitiveArg::makeString(CzString(utf8)); }

TEST(CuPrimitiveArg, ValuesWriteTheirXml)
{
    // The three items come back in the expected text under property ids 0, 1 and 2, so an array is
    // written in the same form as an object, with the index as the name.
    CuPrimitiveArg array(CuPrimitiveArg::kArray);
    for (const char* s : {"x", "y", "z"})
        array.append(stringArg(s));
    CuPrimitiveArg object(CuPrimitiveArg::kObject);
    // Setting b before a means the expected order, a then b, can come only from sorting by name
    // and not from the order of the calls.
    object.setProperty(u"b", CuPrimitiveArg::makeInt(1));
    object.setProperty(u"a", CuPrimitiveArg::makeBool(false));
    object.setProperty(u"a", CuPrimitiveArg::makeBool(true)); // an existing name keeps its value
    // Integers and doubles share the number element, and the five decimals are what tells them
    // apart: 7 is written as "7" but 7.0 as "7.00000", so the text still says which kind it was.
    // An empty value writes no text at all.
    struct Row {
        const char* name;
        CuPrimitiveArg value;
        const char* xml;
    } rows[] = {
        {"integer", CuPrimitiveArg::makeInt(7), "<number>7</number>"},
        {"double", CuPrimitiveArg::makeDouble(7.0), "<number>7.00000</number>"},
        {"true", CuPrimitiveArg::makeBool(true), "<true/>"},
        {"string", stringArg("a b"), "<string>a b</string>"},
        {"escaped string", stringArg("]]><x/>&"), "<string>]]&gt;&lt;x/&gt;&amp;</string>"},
        {"array", array,
         "<array><property id=\"0\"><string>x</string></property><property id=\"1\"><string>y</string></property>"
         "<property id=\"2\"><string>z</string></property></array>"},
        {"object in name order", object,
         "<object><property id=\"a\"><false/></property><property id=\"b\"><number>1</number></property></object>"},
        {"empty", CuPrimitiveArg(), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(xmlOf(r.value), r.xml);
    }
    EXPECT_EQ(argumentsToXml({}).utf8(), "<arguments></arguments>");
    // Appending an item or setting a property on a value of another kind is dropped without an
    // error. A caller that picks the wrong kind gets empty containers, not a converted value.
    CuPrimitiveArg notArray(CuPrimitiveArg::kString);
    notArray.append(stringArg("lost"));
    notArray.setProperty(u"p", stringArg("lost"));
    EXPECT_TRUE(notArray.items().empty());
    EXPECT_TRUE(notArray.properties().empty());
}

TEST(CuPrimitiveArg, ReturnedTextsParse)
{
    // The order follows the document, not the ids: the row's XML carries ids 1, 0, 2, and the
    // items must still come out as second, first, third.
    CuPrimitiveArg three(CuPrimitiveArg::kArray);
    for (const char* s : {"second", "first", "third"})
        three.append(stringArg(s));
    // A decimal point decides the kind: "3.5" becomes a double and "-2" an integer. "1e5" has no
    // point, so it is read as an integer that stops at the e and gives 1, not 100000. Null,
    // undefined, broken and absent texts all give the empty value, so a caller cannot tell a null
    // answer from one that failed to parse.
    struct Row {
        const char* name;
        const char* xml;
        CuPrimitiveArg expected;
    } rows[] = {
        {"double", "<number>3.5</number>", CuPrimitiveArg::makeDouble(3.5)},
        {"negative integer", "<number>-2</number>", CuPrimitiveArg::makeInt(-2)},
        {"exponent reads as integer", "<number>1e5</number>", CuPrimitiveArg::makeInt(1)},
        {"false", "<false/>", CuPrimitiveArg::makeBool(false)},
        {"escaped string", "<string>a &lt;b&gt; &amp; c</string>", stringArg("a <b> & c")},
        {"array in document order",
         "<array><property id=\"1\"><string>second</string></property><property id=\"0\"><string>first</string>"
         "</property><property id=\"2\"><string>third</string></property></array>",
         three},
        {"null", "<null/>", CuPrimitiveArg()},
        {"undefined", "<undefined/>", CuPrimitiveArg()},
        {"broken", "<string>a", CuPrimitiveArg()},
        {"nothing", "", CuPrimitiveArg()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CuPrimitiveArg v = parseReturnXml(CzString(r.xml));
        // Checking the kind apart from the value makes an integer returned in place of a double
        // show up as its own failure.
        EXPECT_EQ(v.kind(), r.expected.kind());
        EXPECT_TRUE(v == r.expected) << xmlOf(v);
    }
}

TEST(CuPrimitiveArg, HostileTextsCrossTheBridgeUnchanged)
{
    // Each text strains the XML differently: a CDATA end marker, tags that would close the element
    // early, an entity that must not be decoded twice, and blanks a trimming reader would lose.
    // The carriage return matters because XML parsers turn a raw CR LF into LF, so it survives
    // only if it is written as a reference.
    const char* texts[] = {"plain", "中文（全角）", "]]>", "</string><true/>", "<![CDATA[x]]>", "\"' & &amp;",
                           "  padded  ", "a\r\nb\tc", "   ", ""};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        // Program to movie.
        CuArgumentList args;
        appendArgument(args, stringArg(t));
        // The integer after the text shows that the text neither swallowed nor split the argument
        // list: exactly two arguments must arrive, the second still 5.
        appendArgument(args, CuPrimitiveArg::makeInt(5));
        CzString request = buildInvokeRequest(CzString("setData"), args);
        std::string name;
        movie::MovieArgs seen;
        ASSERT_TRUE(movie::parseInvoke(request.utf8(), name, seen)) << request.utf8();
        EXPECT_EQ(name, "setData");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].text, t);
        EXPECT_EQ(seen[1].integer, 5);
        // Movie to program, as a call and as an answer.
        CzString callName;
        CuArgumentList back;
        // The call name travels in an attribute, where a quote would end the value, so it needs
        // escaping of its own besides that of the string argument.
        std::string call = movie::invokeXml("onCall\"<", {movie::MovieValue::ofString(t)});
        ASSERT_TRUE(parseMovieCall(CzString::fromUtf8View(call), callName, back));
        EXPECT_EQ(callName.utf8(), "onCall\"<");
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].getString().utf8(), t);
        // An answer is a bare value without the invoke element around it, so it takes a different
        // reader from the call above.
        CuPrimitiveArg answer =
            parseReturnXml(CzString::fromUtf8View(movie::valueToXml(movie::MovieValue::ofString(t))));
        EXPECT_EQ(answer.getString().utf8(), t);
    }
}

TEST(CuPrimitiveArg, MovieCallsKeepNullArgumentsInPlace)
{
    CzString name;
    CuArgumentList args;
    // Null and undefined become empty values that still take up a position. If they were dropped,
    // the 4 would move from index 3 to index 1 and handlers reading by index would take the wrong
    // argument.
    ASSERT_TRUE(parseMovieCall(CzString("<invoke name=\"onApply\" returntype=\"xml\"><arguments><string>a</string>"
                                        "<null/><undefined/><number>4</number></arguments></invoke>"),
                               name, args));
    EXPECT_EQ(name.utf8(), "onApply");
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0].getString().utf8(), "a");
    EXPECT_EQ(args[1].kind(), CuPrimitiveArg::kEmpty);
    EXPECT_EQ(args[2].kind(), CuPrimitiveArg::kEmpty);
    EXPECT_EQ(args[3].getInt(), 4);

    struct Row {
        const char* name;
        const char* xml;
    } refused[] = {{"not xml", "<invoke"}, {"no name", "<invoke><arguments/></invoke>"}, {"empty", ""}};
    // name and args still hold the accepted call from above, so the return value is the sign of a
    // refusal that a caller has to check.
    for (const Row& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(parseMovieCall(CzString(r.xml), name, args));
    }
}

TEST(CuPrimitiveArg, NestedValuesRoundTrip)
{
    CuPrimitiveArg inner(CuPrimitiveArg::kObject);
    inner.setProperty(u"名字", stringArg("x<y"));
    inner.setProperty(u"n", CuPrimitiveArg());
    CuPrimitiveArg outer(CuPrimitiveArg::kArray);
    outer.append(inner);
    // -0.25 fits within the five decimals a double is written with, so the trip through text loses
    // nothing.
    outer.append(CuPrimitiveArg::makeDouble(-0.25));
    outer.append(CuPrimitiveArg());
    CuPrimitiveArg back = parseReturnXml(outer.toXml());
    EXPECT_EQ(back.kind(), CuPrimitiveArg::kArray);
    // The trailing empty value has to survive inside the array as well, otherwise only two items
    // would come back.
    ASSERT_EQ(back.items().size(), 3u);
    EXPECT_EQ(back.items()[0].properties().at(u"名字").getString().utf8(), "x<y");
    EXPECT_DOUBLE_EQ(back.items()[1].getDouble(), -0.25);
    EXPECT_EQ(back.items()[2].kind(), CuPrimitiveArg::kEmpty);
}

TEST(CuPrimitiveArg, ArgumentsAreTakenByIndexOrEmpty)
{
    CuArgumentList args;
    appendArgument(args, CuPrimitiveArg::makeInt(7));
    appendArgument(args, stringArg("b"));
    EXPECT_EQ(flashArgAt(args, 0).getInt(), 7);
    EXPECT_EQ(flashArgAt(args, 1).getString().utf8(), "b");
    // Reading past the end gives an empty value, so a handler can ask for an argument the movie
    // left out without checking the size first.
    EXPECT_EQ(flashArgAt(args, 2).kind(), CuPrimitiveArg::kEmpty);
}

}
