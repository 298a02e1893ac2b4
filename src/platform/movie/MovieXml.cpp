/*
 * Turns movie values into external-call XML and back. On the way out, valueToXml recurses through
 * arrays and objects, sends strings and property names through escapeXmlText, and invokeXml wraps
 * the arguments in a request. On the way in, the text is made well-formed UTF-8 and parsed with
 * TinyXML, then fromElement and firstValueOf walk the tree together. The two directions depend on
 * each other: the escaping is chosen so that a reader which trims and folds blanks still returns
 * the same text. No state is kept between calls.
 */
#include "platform/movie/MovieXml.h"

#include "foundation/xml/CzXmlTree.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

namespace platform::movie {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void appendReference(std::string& out, unsigned char c)
{
    // The longest reference for one byte is six characters (255 written in decimal) plus the
    // terminator, so eight bytes suffice.
    char buf[8];
    std::snprintf(buf, sizeof buf, "&#%u;", static_cast<unsigned>(c));
    out += buf;
}

std::string numberText(double v)
{
    if (v == 0)
        v = 0; // a negative zero would read back as the integer 0 and be written otherwise
    // to_chars gives the shortest text that reads back as the same double, independent of the
    // locale. The kind may change on the way: 5.0 is written as "5", which fromElement reads as an
    // integer.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0");
    return s;
}

// Declared ahead because firstValueOf and fromElement call each other for nested arrays and
// objects.
MovieValue fromElement(const TiXmlElement* e);

MovieValue firstValueOf(const TiXmlElement* property)
{
    // A property with no child element yields an empty value, so the array items after it keep
    // their positions.
    const TiXmlElement* child = property->FirstChildElement();
    return child ? fromElement(child) : MovieValue{};
}

MovieValue fromElement(const TiXmlElement* e)
{
    const std::string name = e->ValueStr();
    const char* text = e->GetText();
    if (name == "number") {
        // GetText returns null when the element does not start with text; an empty number element
        // therefore reads as the integer 0.
        std::string t = text ? text : "";
        double v = std::strtod(t.c_str(), nullptr);
        // Whole numbers that fit stay integers; fractions, exponents and
        // numbers beyond 32 bits keep their value as doubles.
        if (t.find_first_of(".eE") == std::string::npos && v >= INT32_MIN && v <= INT32_MAX)
            return MovieValue::ofInt(static_cast<int32_t>(v));
        // A text such as 1e999 leaves strtod as infinity and ends up as 0.0 here, as does a NaN.
        return MovieValue::ofDouble(std::isfinite(v) ? v : 0.0);
    }
    if (name == "true" || name == "false")
        return MovieValue::ofBool(name == "true");
    if (name == "string")
        return MovieValue::ofString(text ? text : "");
    if (name == "array") {
        MovieValue v;
        v.kind = MovieValue::Kind::Array;
        // Items are taken in document order; the id of a property is not consulted.
        for (const TiXmlElement* p = e->FirstChildElement("property"); p; p = p->NextSiblingElement("property"))
            v.items.push_back(firstValueOf(p));
        return v;
    }
    if (name == "object") {
        MovieValue v;
        v.kind = MovieValue::Kind::Object;
        // A property without an id is skipped, and emplace keeps the first value when an id occurs
        // twice.
        for (const TiXmlElement* p = e->FirstChildElement("property"); p; p = p->NextSiblingElement("property"))
            if (const char* id = p->Attribute("id"))
                v.properties.emplace(id, firstValueOf(p));
        return v;
    }
    return {}; // null, undefined and the unknown
}

}

std::string escapeXmlText(std::string_view text, bool attribute)
{
    // Malformed UTF-8 becomes U+FFFD first: a reader takes a stray lead byte
    // together with the bytes behind it, which would swallow the escape or the
    // closing quote or tag that follows.
    const std::string valid = NzFoundation::wellFormedUtf8(text);
    const std::string_view utf8 = valid;
    // Starting from false for an empty text keeps it out of the CDATA branch, so it gives an empty
    // result.
    bool allBlank = !utf8.empty();
    for (char c : utf8)
        allBlank = allBlank && isBlank(c);
    // An attribute value cannot hold a CDATA section, so a blank attribute goes on to the
    // character references below.
    if (allBlank && !attribute)
        return "<![CDATA[" + std::string(utf8) + "]]>";
    std::string out;
    out.reserve(utf8.size() + 16);
    for (size_t i = 0; i < utf8.size(); ++i) {
        // The unsigned type matters: as a signed char, the bytes of a multi-byte UTF-8 sequence
        // would be negative and be taken for control characters further down.
        const auto c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        default: break;
        }
        if (c == ' ') {
            // A reader keeps a single blank between words only.
            bool edge = i == 0 || i + 1 == utf8.size() || isBlank(utf8[i - 1]);
            // With two spaces between "a" and "b", the first follows a letter and stays literal,
            // while the second follows a blank and becomes a reference.
            if (edge || attribute)
                appendReference(out, c);
            else
                out += ' ';
        } else if (c < 0x20) {
            appendReference(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string valueToXml(const MovieValue& value)
{
    switch (value.kind) {
    case MovieValue::Kind::Bool: return value.boolean ? "<true/>" : "<false/>";
    case MovieValue::Kind::Int: return "<number>" + std::to_string(value.integer) + "</number>";
    case MovieValue::Kind::Double: return "<number>" + numberText(value.number) + "</number>";
    case MovieValue::Kind::String: return "<string>" + escapeXmlText(value.text) + "</string>";
    case MovieValue::Kind::Array: {
        std::string out = "<array>";
        for (size_t i = 0; i < value.items.size(); ++i)
            out += "<property id=\"" + std::to_string(i) + "\">" + valueToXml(value.items[i]) + "</property>";
        return out + "</array>";
    }
    case MovieValue::Kind::Object: {
        std::string out = "<object>";
        // Properties come out in the map's name order, not in the order they were added.
        for (const auto& [name, v] : value.properties)
            out += "<property id=\"" + escapeXmlText(name, true) + "\">" + valueToXml(v) + "</property>";
        return out + "</object>";
    }
    case MovieValue::Kind::Empty: break;
    }
    return "<null/>";
}

std::string invokeXml(const std::string& name, const MovieArgs& args)
{
    std::string out = "<invoke name=\"" + escapeXmlText(name, true) + "\" returntype=\"xml\"><arguments>";
    // An empty argument is written as a null element rather than left out, so the arguments after
    // it keep their positions.
    for (const MovieValue& a : args)
        out += valueToXml(a);
    return out + "</arguments></invoke>";
}

bool parseInvoke(const std::string& xml, std::string& name, MovieArgs& args)
{
    // Both outputs are cleared before anything can fail, so a false return leaves them empty.
    name.clear();
    args.clear();
    TiXmlDocument doc;
    doc.Parse(NzFoundation::wellFormedUtf8(xml).c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
    if (!root || root->ValueStr() != "invoke" || !root->Attribute("name"))
        return false;
    name = root->Attribute("name");
    if (name.empty())
        return false;
    // A request without an arguments element is still valid and simply has no arguments.
    if (const TiXmlElement* list = root->FirstChildElement("arguments"))
        for (const TiXmlElement* a = list->FirstChildElement(); a; a = a->NextSiblingElement())
            args.push_back(fromElement(a));
    return true;
}

MovieValue parseReturnValue(const std::string& xml)
{
    TiXmlDocument doc;
    // The wrapper gives the parser one root element even when the answer is empty or plain text.
    // Only the first element inside it is read.
    std::string wrapped = "<r>" + NzFoundation::wellFormedUtf8(xml) + "</r>";
    doc.Parse(wrapped.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
    const TiXmlElement* first = root ? root->FirstChildElement() : nullptr;
    return first ? fromElement(first) : MovieValue{};
}

}
