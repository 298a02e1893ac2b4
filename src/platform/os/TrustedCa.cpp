/*
 * Keeps one CA file path for the whole process behind a mutex; readers get a copy, so a later
 * change never touches the string they hold.
 */
#include "platform/os/TrustedCa.h"

#include <mutex>

namespace platform::net {

namespace {

struct TrustedCa {
    std::mutex lock;
    std::string file;
};

TrustedCa& trusted()
{
    static TrustedCa ca;
    return ca;
}

}

void setTrustedCaFile(const std::string& caFile)
{
    std::lock_guard<std::mutex> guard(trusted().lock);
    trusted().file = caFile;
}

std::string trustedCaFile()
{
    std::lock_guard<std::mutex> guard(trusted().lock);
    return trusted().file;
}

}
