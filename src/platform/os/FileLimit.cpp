/*
 * Reads and raises the process's soft descriptor limit. Raising ends with a fresh read, so the
 * caller gets the value in force even if the kernel refused a change.
 */
#include "platform/os/FileLimit.h"

#include <fstream>
#include <sys/resource.h>

namespace platform::os {

uint64_t openFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur;
}

uint64_t raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0 && limit.rlim_max == RLIM_INFINITY) {
            // No finite hard limit: the kernel's ceiling per process is the most there is.
            uint64_t ceiling = 0;
            // The ceiling is used only when it exceeds the current soft limit, so this fallback
            // cannot lower it.
            if (std::ifstream("/proc/sys/fs/nr_open") >> ceiling && ceiling > limit.rlim_cur) {
                raised.rlim_cur = ceiling;
                ::setrlimit(RLIMIT_NOFILE, &raised);
            }
        }
    }
    return openFileLimit();
}

}
