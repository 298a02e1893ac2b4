#include "atrium/core/CzParamMap.h"

using NzFoundation::CzString;

CzString CzParamMap::get(const CzString& name, const CzString& fallback) const
{
    auto it = m_values.find(name.text());
    return it == m_values.end() ? fallback : CzString(it->second);
}

CzString CzParamMap::set(const CzString& name, const CzString& value)
{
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
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text.utf8()) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
