#pragma once
// The value that travels between a program and its movies: empty, boolean,
// integer, double, string, array or object (kinds 0, 2 to 7), copied deeply.
// toXml() and fromXml() are its external-call XML form; the argument list of
// a call is a vector of values. The request and answer texts are built in
// CuFlashCall.h.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <map>
#include <vector>

namespace NzFoundation {
class CzXmlNodeList;
}

class CuPrimitiveArg {
public:
    enum Kind : int32_t { kEmpty = 0, kBool = 2, kInt = 3, kDouble = 4, kString = 5, kArray = 6, kObject = 7 };

    explicit CuPrimitiveArg(int32_t kind = kEmpty) : m_kind(kind) {}
    CuPrimitiveArg(const CuPrimitiveArg&) = default;
    CuPrimitiveArg& operator=(const CuPrimitiveArg&) = default;
    CuPrimitiveArg(CuPrimitiveArg&&) = default;
    CuPrimitiveArg& operator=(CuPrimitiveArg&&) = default;
    virtual ~CuPrimitiveArg();

    static CuPrimitiveArg makeBool(bool v);
    static CuPrimitiveArg makeInt(int32_t v);
    static CuPrimitiveArg makeDouble(double v);
    static CuPrimitiveArg makeString(const NzFoundation::CzString& v);

    int32_t kind() const { return m_kind; }
    // The setters keep the kind.
    void setBool(bool v) { m_bool = v; }
    bool getBool() const { return m_bool; }
    void setInt(int32_t v) { m_int = v; }
    int32_t getInt() const { return m_int; }
    void setDouble(double v) { m_double = v; }
    double getDouble() const { return m_double; }
    void setString(const NzFoundation::CzString& v) { m_string = v; }
    NzFoundation::CzString getString() const { return m_string; }

    // Appends a copy when this is an array; otherwise nothing.
    void append(const CuPrimitiveArg& value);
    // Inserts (name, copy) when this is an object; an existing name keeps its value.
    void setProperty(const std::u16string& name, const CuPrimitiveArg& value);
    const std::vector<CuPrimitiveArg>& items() const { return m_array; }
    const std::map<std::u16string, CuPrimitiveArg>& properties() const { return m_object; }

    // "<true/>", "<number>7</number>", "<number>7.00000</number>",
    // "<string>..</string>" (escaped), "<array>..</array>", "<object>..</object>";
    // empty text for an empty value.
    NzFoundation::CzString toXml() const;
    // Fills the value from record index of list; false (value unchanged) for an
    // element of another name, such as null or undefined.
    bool fromXml(const NzFoundation::CzXmlNodeList& list, size_t index);

    bool operator==(const CuPrimitiveArg& other) const;

private:
    int32_t m_kind;
    bool m_bool = false;
    int32_t m_int = 0;
    double m_double = 0.0;
    NzFoundation::CzString m_string;
    std::vector<CuPrimitiveArg> m_array;
    std::map<std::u16string, CuPrimitiveArg> m_object;
};

using CuArgumentList = std::vector<CuPrimitiveArg>;

void appendArgument(CuArgumentList& list, const CuPrimitiveArg& value);
// A copy of the argument at index of a movie call's arguments; an empty value
// when the list is shorter.
CuPrimitiveArg flashArgAt(const CuArgumentList& list, size_t index);
