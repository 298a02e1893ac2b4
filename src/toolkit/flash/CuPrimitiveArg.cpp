/*
 * Builds, compares and converts the values exchanged with movies. Reading starts in fromXml(),
 * which takes one record's element; fromElement() picks the kind from the element's name and, for
 * arrays and objects, goes through valueOfProperty() back into itself for each nested value.
 * Writing recurses the same way through toXml(). The kind decides which field counts, so the
 * factories fix it on construction before they fill that field.
 */
#include "toolkit/flash/CuPrimitiveArg.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/MovieXml.h"

#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

using NzFoundation::CzString;

namespace {

// All text of an element (a reader may split it into several text or CDATA
// pieces); the first child alone would lose the rest.
std::string textOf(const TiXmlElement* e)
{
    std::string out;
    for (const TiXmlNode* c = e->FirstChild(); c; c = c->NextSibling())
        if (const TiXmlText* t = c->ToText())
            out += t->ValueStr();
    return out;
}

// Declared ahead because it and valueOfProperty() call each other.
bool fromElement(CuPrimitiveArg& out, const TiXmlElement* e);

CuPrimitiveArg valueOfProperty(const TiXmlElement* property)
{
    CuPrimitiveArg v;
    if (const TiXmlElement* child = property->FirstChildElement())
        fromElement(v, child); // an unknown element (null) stays an empty value in its place
    return v;
}

bool fromElement(CuPrimitiveArg& out, const TiXmlElement* e)
{
    const std::string& name = e->ValueStr();
    if (name == "number") {
        std::string t = textOf(e);
        // The dot alone picks the kind: "7" becomes an integer, while "7.00000", the form toXml()
        // gives a double, becomes a double again.
        if (t.find('.') != std::string::npos) {
            out = CuPrimitiveArg::makeDouble(std::strtod(t.c_str(), nullptr));
        } else {
            out = CuPrimitiveArg::makeInt(std::atoi(t.c_str())); // "1e5" reads as 1
        }
        return true;
    }
    if (name == "true" || name == "false") {
        out = CuPrimitiveArg::makeBool(name == "true");
        return true;
    }
    if (name == "string") {
        out = CuPrimitiveArg::makeString(CzString::fromUtf8View(textOf(e)));
        return true;
    }
    if (name == "array") {
        // Document order is the array's order; the ids are not read.
        CuPrimitiveArg v(CuPrimitiveArg::kArray);
        // A property without a readable value still appends an empty item, so the items after it
        // keep their positions.
        for (const TiXmlElement* p = e->FirstChildElement("property"); p; p = p->NextSiblingElement("property"))
            v.append(valueOfProperty(p));
        out = std::move(v);
        return true;
    }
    if (name == "object") {
        CuPrimitiveArg v(CuPrimitiveArg::kObject);
        // A property without an id is skipped. When an id occurs twice the first one stays,
        // because setProperty() does not overwrite.
        for (const TiXmlElement* p = e->FirstChildElement("property"); p; p = p->NextSiblingElement("property"))
            if (const char* id = p->Attribute("id"))
                v.setProperty(CzString(id).text(), valueOfProperty(p));
        out = std::move(v);
        return true;
    }
    // Nothing has been written to out on this path, which is what lets fromXml() leave the value
    // unchanged on failure.
    return false;
}

}

CuPrimitiveArg::~CuPrimitiveArg() = default;

CuPrimitiveArg CuPrimitiveArg::makeBool(bool v)
{
    CuPrimitiveArg a(kBool);
    a.setBool(v);
    return a;
}

CuPrimitiveArg CuPrimitiveArg::makeInt(int32_t v)
{
    CuPrimitiveArg a(kInt);
    a.setInt(v);
    return a;
}

CuPrimitiveArg CuPrimitiveArg::makeDouble(double v)
{
    CuPrimitiveArg a(kDouble);
    a.setDouble(v);
    return a;
}

CuPrimitiveArg CuPrimitiveArg::makeString(const CzString& v)
{
    CuPrimitiveArg a(kString);
    a.setString(v);
    return a;
}

void CuPrimitiveArg::append(const CuPrimitiveArg& value)
{
    if (m_kind == kArray)
        m_array.push_back(value);
}

void CuPrimitiveArg::setProperty(const std::u16string& name, const CuPrimitiveArg& value)
{
    if (m_kind == kObject)
        m_object.emplace(name, value);
}

CzString CuPrimitiveArg::toXml() const
{
    std::string out;
    switch (m_kind) {
    case kBool:
        out = m_bool ? "<true/>" : "<false/>";
        break;
    case kInt:
        out = "<number>" + std::to_string(m_int) + "</number>";
        break;
    case kDouble: {
        // Room for the longest finite double: 309 digits before the dot, a sign, the dot, five
        // decimals and 17 characters of tags make 333, plus the terminator.
        char buf[400];
        std::snprintf(buf, sizeof buf, "<number>%.5f</number>", m_double);
        out = buf;
        break;
    }
    case kString:
        out = "<string>" + platform::movie::escapeXmlText(m_string.utf8()) + "</string>";
        break;
    case kArray:
        out = "<array>";
        // The id is the item's position from 0. An empty item still gets its property element,
        // with nothing inside, and reads back as empty.
        for (size_t i = 0; i < m_array.size(); ++i)
            out += "<property id=\"" + std::to_string(i) + "\">" + m_array[i].toXml().utf8() + "</property>";
        out += "</array>";
        break;
    case kObject:
        out = "<object>";
        // The map yields names in sorted order, so setting "b" and then "a" writes "a" first.
        for (const auto& [name, value] : m_object)
            out += "<property id=\"" + platform::movie::escapeXmlText(CzString(name).utf8(), true) + "\">" +
                   value.toXml().utf8() + "</property>";
        out += "</object>";
        break;
    default:
        break;
    }
    return CzString::fromUtf8View(out);
}

bool CuPrimitiveArg::fromXml(const NzFoundation::CzXmlNodeList& list, size_t index)
{
    const NzFoundation::CzXmlNodeList::Record* r = list.at(index);
    // Refuses a missing record, one without a node and one with an attribute set; ToElement()
    // below then gives null for a node that is not an element.
    if (!r || !r->node || !r->attribute.empty())
        return false;
    const TiXmlElement* e = r->node->ToElement();
    return e && fromElement(*this, e);
}

bool CuPrimitiveArg::operator==(const CuPrimitiveArg& o) const
{
    // Values of different kinds are never equal, so integer 7 differs from double 7.0. Past this
    // test only the kind's own field is compared, and two empty values are equal.
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case kBool: return m_bool == o.m_bool;
    case kInt: return m_int == o.m_int;
    case kDouble: return m_double == o.m_double;
    case kString: return m_string == o.m_string;
    case kArray: return m_array == o.m_array;
    case kObject: return m_object == o.m_object;
    default: return true;
    }
}

void appendArgument(CuArgumentList& list, const CuPrimitiveArg& value) { list.push_back(value); }

CuPrimitiveArg flashArgAt(const CuArgumentList& list, size_t index)
{
    return index < list.size() ? list[index] : CuPrimitiveArg();
}
