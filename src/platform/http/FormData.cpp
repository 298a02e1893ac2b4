/*
 * Converts between plain text and the encodings of query strings, form bodies and HTML in single
 * passes that have no failure result. The form parser cuts at the separators first and decodes
 * each half afterwards, so an encoded & or = stays part of its name or value.
 */
#include "platform/http/FormData.h"

namespace platform::http {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

std::string urlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
                   && hexValue(text[i + 2]) >= 0) {
            // "%4A" gives 4 * 16 + 10 = 74, the letter J. In "%zz" or a cut-off "%4" the percent
            // sign is copied and the rest read as ordinary text.
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void parseForm(std::string_view text, Params& out, size_t maxPairs)
{
    size_t pairs = 0;
    while (!text.empty() && pairs < maxPairs) {
        size_t end = text.find('&');
        std::string_view pair = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Empty pieces, as in "a=1&&b=2", are skipped and do not count towards maxPairs.
        if (pair.empty())
            continue;
        // Splits at the first = only: "a=b=c" has the value "b=c", and "a" alone an empty one.
        size_t eq = pair.find('=');
        std::string name = urlDecode(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : urlDecode(pair.substr(eq + 1));
        out.emplace(std::move(name), std::move(value));
        ++pairs;
    }
}

std::string urlEncode(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 too:
        // 0xE9 becomes "%E9".
        auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
    }
    return out;
}

std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

}
