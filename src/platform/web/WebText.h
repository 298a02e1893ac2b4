#pragma once
// Text helpers of the page views: escaping text for a page, encoding query
// values, and taking an address apart. UTF-8 in and out.

#include <cstdint>
#include <string>

namespace platform::web {

// The text shown literally inside a page: & < > " ' become character
// references, so no markup in it is interpreted (also inside attribute values).
std::string escapeHtml(const std::string& text);

// A query value: every byte but the unreserved A-Z a-z 0-9 - . _ ~ becomes %XX.
std::string urlEncode(const std::string& value);

// An http or https address taken apart. Ports default to 80 / 443.
struct WebUrl {
    std::string scheme; // lower case
    std::string host;   // lower case
    uint16_t port = 0;
    std::string path;   // from the first '/', query included; "/" when absent
};

// False for other schemes, user information ("user@host"), empty or bad
// hosts and ports, and any control character, blank or backslash in the text.
bool parseWebUrl(const std::string& url, WebUrl& out);

}
