#pragma once
// The data objects of a text .X file as a tree: each object has its template
// name, an optional name, its values in order (numbers and strings, separators
// dropped) and the objects and references nested in it. Templates are skipped.
// The tree points into the file's text, which must outlive it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

struct XObject {
    std::string_view type;      // "Mesh", "Material", ...; empty for a reference
    std::string_view name;      // the object's name, or the name a reference names
    std::vector<std::string_view> values;
    std::vector<XObject> children;

    bool isReference() const { return type.empty(); }
    // The first child of the given type; null when there is none.
    const XObject* child(std::string_view childType) const;
};

// Parses a whole text .X file ("xof 0303txt 0032" and the like). False, with
// error set, for another format, unbalanced braces or nesting deeper than any
// mesh needs.
bool parseXText(std::string_view text, std::vector<XObject>& objects, std::string& error);

// A value as a count or an index; false when it is not a whole number that fits.
bool xUnsigned(std::string_view value, uint32_t& out);
// A value as a finite number.
bool xFloat(std::string_view value, float& out);

}
