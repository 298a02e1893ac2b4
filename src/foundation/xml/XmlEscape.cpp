/*
 * Makes an escaped copy of a text in a single pass.
 */
#include "foundation/xml/XmlEscape.h"

namespace NzFoundation {

std::string xmlEscaped(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // Going byte by byte suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
    // and never equal a markup character.
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

}
