/*
 * Keeps text parameters in a sorted map, hands back values or a fallback, and writes the whole set
 * out as a percent-encoded form body.
 */
#include "atrium/core/CzParamMap.h"

#include "platform/http/FormData.h"

using NzFoundation::CzString;

CzString CzParamMap::get(const CzString& name, const CzString& fallback) const
{
    auto it = m_values.find(name.text());
    return it == m_values.end() ? fallback : CzString(it->second);
}

CzString CzParamMap::set(const CzString& name, const CzString& value)
{
    // Indexing creates an empty entry for a new name, so the old value must be copied out before
    // the assignment.
    std::u16string& slot = m_values[name.text()];
    CzString before(slot);
    slot = value.text();
    return before;
}

std::string CzParamMap::toFormBody() const
{
    std::string body;
    for (const auto& [name, value] : m_values)
        body += urlEncode(CzString(name)) + "=" + urlEncode(CzString(value)) + "&";
    return body;
}

std::string urlEncode(const CzString& text)
{
    return platform::http::urlEncode(text.utf8());
}
