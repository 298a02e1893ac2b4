#pragma once
// The programs' one way to read XML: configuration files, the location tree and
// the texts exchanged with movies. A slash path selects a list of records; a
// record stands for a node, or for one named attribute of a node. Texts come out
// as wide strings. Writing XML is not part of it.

#include "foundation/core/CzString.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TiXmlDocument;
class TiXmlNode;

namespace NzFoundation {

class CzXmlNodeList {
public:
    struct Record {
        const TiXmlNode* node;
        CzString attribute; // empty for an element record
    };

    CzXmlNodeList() : m_records(std::make_shared<std::vector<Record>>()) {}

    void append(const TiXmlNode* node, const CzString& attribute = CzString());
    size_t count() const { return m_records->size(); }
    bool empty() const { return m_records->empty(); }
    const Record* at(size_t index) const;

    // An element's name (a text node's text), or an attribute record's name.
    CzString getValue(size_t index) const;
    // The element's text (its first child's value), or the attribute's value.
    CzString getText(size_t index) const;
    std::string getTextUtf8(size_t index) const;
    int getInt(size_t index) const;
    float getFloat(size_t index) const;

private:
    std::shared_ptr<std::vector<Record>> m_records;
};

// Text the XML reader can take: malformed UTF-8 becomes U+FFFD. The reader
// takes a lead byte together with the bytes it announces, so a truncated
// sequence at the end of a text would have it read past the end.
std::string wellFormedUtf8(std::string_view text);

class CzXmlTree {
public:
    CzXmlTree();
    ~CzXmlTree();
    CzXmlTree(const CzXmlTree&) = delete;
    CzXmlTree& operator=(const CzXmlTree&) = delete;

    bool build(const char* text);
    bool load(const char* path);

    // The records a path selects, relative to record startIndex of start, or to
    // the document when start is null.
    CzXmlNodeList getNodes(const char* path, const CzXmlNodeList* start = nullptr, size_t startIndex = 0) const;
    void getNodes(CzXmlNodeList& out, const char* path, const CzXmlNodeList* start = nullptr, size_t startIndex = 0) const
    {
        out = getNodes(path, start, startIndex);
    }
    // For the first node the path selects: one record per child node, then one
    // per attribute, in document order.
    CzXmlNodeList selectNodes(const char* path) const;
    // The children and attributes of every "property" element below a record.
    CzXmlNodeList getProperties(const CzXmlNodeList& list, size_t index) const;

    // Convenience: the text of the first record a path selects, or fallback.
    CzString textAt(const char* path, const CzString& fallback = CzString()) const;

private:
    std::unique_ptr<TiXmlDocument> m_doc;
};

}
