#pragma once
// Named text parameters in name order: the fields of a posted form, and the
// lobby's launch parameters.

#include "foundation/core/CzString.h"

#include <map>
#include <string>

class CzParamMap {
public:
    NzFoundation::CzString get(const NzFoundation::CzString& name, const NzFoundation::CzString& fallback) const;
    // The value stored before (empty for a new name).
    NzFoundation::CzString set(const NzFoundation::CzString& name, const NzFoundation::CzString& value);
    bool empty() const { return m_values.empty(); }
    size_t size() const { return m_values.size(); }

    // "name=value&" for every parameter in name order, both percent-encoded.
    std::string toFormBody() const;

private:
    std::map<std::u16string, std::u16string> m_values;
};

// The UTF-8 form with every byte but 0-9, A-Z and a-z as %XX (upper case).
std::string urlEncode(const NzFoundation::CzString& text);
