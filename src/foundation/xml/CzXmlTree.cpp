/*
 * Reads XML through TinyXML and answers slash paths with lists of records. load evens out line
 * ends and hands the text to build, which repairs the UTF-8 and parses it. getNodes does the path
 * walk on which selectNodes, getProperties and textAt rest, and the list's getters turn a record
 * into text or a number. Records point into the parsed document, so a list must not be used after
 * its tree is destroyed, built again or loaded again.
 */
#include "foundation/xml/CzXmlTree.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "foundation/core/LogModules.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <tinyxml.h>

namespace NzFoundation {

namespace {
constexpr CzLogCategory kXmlLog = logCategory(LogArea::Foundation, LogModule::Xml);
constexpr size_t kMaxPath = 1040;

// Empty parts are dropped: "/property" gives one name, "a//b" gives a and b, and "/" gives none.
std::vector<std::string> splitPath(std::string path)
{
    std::vector<std::string> names;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        if (j > i)
            names.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return names;
}

const TiXmlNode* firstChildNamed(const TiXmlNode* node, const std::string& name)
{
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (name == c->Value())
            return c;
    return nullptr;
}

void appendChildrenAndAttributes(CzXmlNodeList& out, const TiXmlNode* node)
{
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
        out.append(c);
    // An attribute is no TiXmlNode, so its record holds the owning element plus the attribute's
    // name.
    if (const TiXmlElement* e = node->ToElement())
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
            out.append(node, CzString(a->Name()));
}
}

void CzXmlNodeList::append(const TiXmlNode* node, const CzString& attribute)
{
    // Copies of a list share one record vector, so an append shows in all of them.
    m_records->push_back({node, attribute});
}

const CzXmlNodeList::Record* CzXmlNodeList::at(size_t index) const
{
    // The pointer holds only until the next append, which may move the records. An index past the
    // end gives null, which the getters turn into an empty result.
    return index < m_records->size() ? &(*m_records)[index] : nullptr;
}

CzString CzXmlNodeList::getValue(size_t index) const
{
    const Record* r = at(index);
    if (!r || !r->node)
        return {};
    if (!r->attribute.empty())
        return r->attribute;
    return CzString(r->node->Value());
}

std::string CzXmlNodeList::getTextUtf8(size_t index) const
{
    const Record* r = at(index);
    if (!r || !r->node)
        return {};
    if (!r->attribute.empty()) {
        // The record keeps only the attribute's name, so the value is looked up in the owning
        // element at each call.
        const TiXmlElement* e = r->node->ToElement();
        const char* v = e ? e->Attribute(r->attribute.utf8().c_str()) : nullptr;
        return v ? v : "";
    }
    // Only the first child counts, so text that follows a nested element is left out.
    const TiXmlNode* child = r->node->FirstChild();
    return child && child->Value() ? child->Value() : "";
}

CzString CzXmlNodeList::getText(size_t index) const
{
    return CzString::fromUtf8View(getTextUtf8(index));
}

int CzXmlNodeList::getInt(size_t index) const
{
    std::string t = getTextUtf8(index);
    // atoi reads a leading number and gives 0 when there is none, so a missing record, a word and
    // "0" look alike to the caller.
    return t.empty() ? 0 : std::atoi(t.c_str());
}

float CzXmlNodeList::getFloat(size_t index) const
{
    std::string t = getTextUtf8(index);
    return t.empty() ? 0.0f : static_cast<float>(std::atof(t.c_str()));
}

CzXmlTree::CzXmlTree() : m_doc(std::make_unique<TiXmlDocument>()) {}
CzXmlTree::~CzXmlTree() = default;

// The replacement happens in the trip through UTF-16 and back; well-formed text comes out
// unchanged.
std::string wellFormedUtf8(std::string_view text) { return utf16ToUtf8(utf8ToUtf16(text)); }

bool CzXmlTree::build(const char* text)
{
    // Clearing deletes the old nodes, so records taken from the earlier tree dangle from here on,
    // even if the parse fails.
    m_doc->Clear();
    const std::string wellFormed = wellFormedUtf8(text ? text : "");
    m_doc->Parse(wellFormed.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (m_doc->Error()) {
        NZ_ERROR(kXmlLog, "[Error] CzXmlTree::build Parse error, id: %d, msg: %s-(%d,%d)\n", m_doc->ErrorId(),
                 m_doc->ErrorDesc(), m_doc->ErrorRow() + 1, m_doc->ErrorCol() + 1);
        m_doc->Clear(); // no half-parsed tree for later paths to find
        return false;
    }
    return true;
}

bool CzXmlTree::load(const char* path)
{
    // Cleared before the file is opened, so a failed load leaves an empty tree and not the
    // previous one.
    m_doc->Clear();
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!path || !in) {
        NZ_ERROR(kXmlLog, "[Error] CzXmlTree::load Load File Path [%s]. error: cannot open the file\n", path ? path : "");
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Line ends as the reader's own file loading makes them: CR LF and CR become LF.
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            // Swallows the LF of a CR LF pair, so the pair gives one line end and not two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    // build takes a C string, so the text ends at the first zero byte in the file.
    return build(lines.c_str());
}

// Without start, the first name must be the root's own: with root config, "config/server/ip" steps
// to server and collects each ip child. With start, the names begin at the children of that
// record's node. A step that finds nothing gives an empty list.
CzXmlNodeList CzXmlTree::getNodes(const char* path, const CzXmlNodeList* start, size_t startIndex) const
{
    CzXmlNodeList out;
    std::string p = path ? path : "";
    if (p.size() > kMaxPath) {
        NZ_WARN(kXmlLog, "[Warning] CzXmlTree::getNodes; len of path too long len=%d[%.1024s]\n",
                static_cast<int>(p.size()), p.c_str());
        p.resize(kMaxPath);
    }
    std::vector<std::string> names = splitPath(p);

    const TiXmlNode* current = nullptr;
    size_t first = 0;
    if (start) {
        const CzXmlNodeList::Record* r = start->at(startIndex);
        if (!r || !r->node)
            return out;
        current = r->node;
    } else {
        current = m_doc->RootElement();
        if (!current)
            return out;
        if (names.empty()) {
            out.append(current);
            return out;
        }
        if (names[0] != current->Value())
            return out;
        // The root has used up the first name, so the walk goes on with the second.
        first = 1;
    }
    // No name is left to look for, as with the path "config" or an empty relative path: the
    // current node itself is the result.
    if (first >= names.size()) {
        out.append(current);
        return out;
    }
    // Each inner name follows only its first match. With two server elements, the children of the
    // second are not searched, even if the first has no match for the last name.
    for (size_t i = first; i + 1 < names.size(); ++i) {
        current = firstChildNamed(current, names[i]);
        if (!current)
            return out;
    }
    const std::string& last = names.back();
    for (const TiXmlNode* c = current->FirstChild(); c; c = c->NextSibling())
        if (last == c->Value())
            out.append(c);
    // An attribute is tried only when no child bears the name, so a child element hides an
    // attribute of the same name.
    if (out.empty())
        if (const TiXmlElement* e = current->ToElement(); e && e->Attribute(last.c_str()))
            out.append(current, CzString(last.c_str()));
    return out;
}

CzXmlNodeList CzXmlTree::selectNodes(const char* path) const
{
    CzXmlNodeList out;
    CzXmlNodeList found = getNodes(path);
    // An attribute record is left out because its node is the owning element, whose children would
    // be listed by mistake.
    if (const CzXmlNodeList::Record* r = found.at(0); r && r->node && r->attribute.empty())
        appendChildrenAndAttributes(out, r->node);
    return out;
}

CzXmlNodeList CzXmlTree::getProperties(const CzXmlNodeList& list, size_t index) const
{
    CzXmlNodeList out;
    CzXmlNodeList props = getNodes("/property", &list, index);
    for (size_t i = 0; i < props.count(); ++i)
        appendChildrenAndAttributes(out, props.at(i)->node);
    return out;
}

CzString CzXmlTree::textAt(const char* path, const CzString& fallback) const
{
    CzXmlNodeList nodes = getNodes(path);
    // The fallback covers only a path that selects nothing; an element that is present but empty
    // gives an empty text.
    return nodes.empty() ? fallback : nodes.getText(0);
}

}
