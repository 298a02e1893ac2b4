#pragma once
// Text written into XML files by hand: the five markup characters become
// entity references, so a value can never close its attribute or element.

#include <string>
#include <string_view>

namespace NzFoundation {

std::string xmlEscaped(std::string_view utf8);

}
