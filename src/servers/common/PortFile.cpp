/*
 * Writes the port under a temporary name and renames it, removing the temporary file on failure.
 */
#include "servers/common/PortFile.h"

#include <cstdio>

namespace servers {

bool writePortFile(const std::string& path, uint16_t port)
{
    std::string aside = path + ".tmp";
    std::FILE* f = std::fopen(aside.c_str(), "w");
    if (!f)
        return false;
    bool ok = std::fprintf(f, "%u\n", static_cast<unsigned>(port)) > 0;
    // fclose comes first so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(aside.c_str(), path.c_str()) == 0)
        return true;
    std::remove(aside.c_str());
    return false;
}

}
