#pragma once
// Named parameters of a page request: the query of its address and, for a
// form post, its application/x-www-form-urlencoded body.

#include <map>
#include <string>
#include <string_view>

namespace platform::http {

using Params = std::multimap<std::string, std::string>;

// Decodes "a=1&b=x%20y" (plus as blank); malformed escapes stay as they are.
// Pairs beyond maxPairs are dropped.
void parseForm(std::string_view text, Params& out, size_t maxPairs = 64);
std::string urlDecode(std::string_view text);
// Percent-encodes every byte but letters and digits.
std::string urlEncode(std::string_view text);
// Escapes the five characters that HTML gives meaning to.
std::string htmlEscape(std::string_view text);

}
