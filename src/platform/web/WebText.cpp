/*
 * Escapes text for HTML, percent-encodes values for forms and addresses, and splits absolute http
 * or https addresses into normalized parts. The functions share no state. The parser is strict: it
 * rejects what it cannot read unambiguously and does not try to repair it.
 */
#include "platform/web/WebText.h"

#include <cctype>

namespace platform::web {

// Works in one pass over the input, so the ampersands it writes are not escaped again. Both quote
// characters are covered, which lets the result stand inside a quoted attribute.
std::string escapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Encodes byte by byte, so a two-byte UTF-8 character such as C3 A9 becomes "%C3%A9". A space
// becomes %20, not a plus sign.
std::string urlEncode(const std::string& value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        // isalnum depends on the locale; the bound keeps bytes of multi-byte characters from
        // passing as letters.
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Brackets and colons are not accepted, so IPv6 literals are refused.
bool validHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_'))
            return false;
    return true;
}

}

bool parseWebUrl(const std::string& url, WebUrl& out)
{
    // Reset first and filled only after the last check, so a failed parse leaves out at its
    // defaults.
    out = WebUrl{};
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '\\')
            return false;
    size_t colon = url.find("://");
    if (colon == std::string::npos)
        return false;
    std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return false;
    size_t hostBegin = colon + 3;
    size_t hostEnd = url.find_first_of("/?#", hostBegin);
    std::string authority = url.substr(hostBegin, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostBegin);
    // Addresses with a user part are refused, since text before the '@' could be mistaken for the
    // host.
    if (authority.find('@') != std::string::npos)
        return false;
    std::string host = authority;
    uint32_t port = scheme == "https" ? 443 : 80;
    size_t portSep = authority.rfind(':');
    if (portSep != std::string::npos) {
        host = authority.substr(0, portSep);
        std::string digits = authority.substr(portSep + 1);
        // Five digits at most keep the sum far from overflowing; 99999 still fits and is then
        // turned down by the range check.
        if (digits.empty() || digits.size() > 5)
            return false;
        port = 0;
        for (char d : digits) {
            if (!std::isdigit(static_cast<unsigned char>(d)))
                return false;
            port = port * 10 + uint32_t(d - '0');
        }
        if (port == 0 || port > 65535)
            return false;
    }
    host = lower(host);
    if (!validHost(host))
        return false;
    out.scheme = scheme;
    out.host = host;
    out.port = static_cast<uint16_t>(port);
    out.path = hostEnd == std::string::npos ? "/" : url.substr(hostEnd);
    if (out.path.empty() || out.path[0] != '/')
        out.path = "/" + out.path;
    return true;
}

}
