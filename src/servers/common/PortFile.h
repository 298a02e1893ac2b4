#pragma once
// The port a server listens on, written to a file for whoever started it with
// port 0: whole or not at all (written aside, then renamed into place).

#include <cstdint>
#include <string>

namespace servers {

bool writePortFile(const std::string& path, uint16_t port);

}
