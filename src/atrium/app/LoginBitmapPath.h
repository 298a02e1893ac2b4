#pragma once
// Where the login window's bitmaps lie in the packages, by their numbers:
// the login window reads them there and assetgen writes them there.

#include <cstdint>
#include <string>

namespace atriumart {

inline std::string loginBitmapPath(uint32_t id) { return "/HallRes/Login/" + std::to_string(id) + ".dds"; }

}
