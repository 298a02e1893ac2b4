/*
 * Writes to a temporary neighbour, flushes it, then renames it over the target, so a reader
 * opening the path finds either the old content or the complete new one.
 */
#include "platform/os/FileWrite.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

bool replaceFile(const std::string& path, std::string_view bytes, unsigned mode)
{
    const std::string temporary = path + ".tmp";
    // The umask can narrow this mode, and a leftover file keeps its own, hence the fchmod that
    // follows.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    bool ok = true;
    for (size_t written = 0; ok && written < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        ok = n > 0;
        written += ok ? static_cast<size_t>(n) : 0;
    }
    // The call stands before "&& ok" so that it runs even after a failed write; the same order
    // below makes sure the descriptor is closed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}
