#pragma once
// The movie's side of the external-call XML: the request the program sends
// ("<invoke name=... returntype=\"xml\"><arguments>...</arguments></invoke>"),
// the value a movie returns, and the requests a movie sends to the program,
// which have the same shape.
//
// Text is escaped, never put into CDATA sections, so a value cannot close its
// element or an attribute. Blanks that an XML reader would trim or fold
// (leading, trailing, repeated, tabs and line ends) are written as character
// references so they come back unchanged; a text of blanks only is the one
// case written as CDATA, which it cannot break out of.

#include "platform/movie/MovieValue.h"

#include <string>
#include <string_view>

namespace platform::movie {

// Element text (attribute = false) or attribute value (attribute = true).
std::string escapeXmlText(std::string_view utf8, bool attribute = false);

std::string valueToXml(const MovieValue& value);
std::string invokeXml(const std::string& name, const MovieArgs& args);

// False for text that is no invoke request or has no name. A null or
// undefined argument stays in its place as an empty value.
bool parseInvoke(const std::string& xml, std::string& name, MovieArgs& args);
// A returned value ("<string>..</string>", "<number>..</number>"...); empty
// for anything else.
MovieValue parseReturnValue(const std::string& xml);

}
