// Raising the open-files limit: the soft limit goes up to the hard one. Run
// in a child process, whose limits the test may lower without touching its own.
#include "platform/os/FileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The soft limit a child reads after raising from soft to hard; -1 when the child failed.
long raisedInChild(rlim_t soft, rlim_t hard)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        rlimit limit{soft, hard};
        uint64_t raised = ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? platform::os::raiseOpenFileLimit() : 0;
        ssize_t written = ::write(pipeFds[1], &raised, sizeof raised);
        ::_exit(written == sizeof raised ? 0 : 1);
    }
    ::close(pipeFds[1]);
    uint64_t raised = 0;
    ssize_t got = pid > 0 ? ::read(pipeFds[0], &raised, sizeof raised) : -1;
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return got == sizeof raised && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? static_cast<long>(raised) : -1;
}

TEST(FileLimit, TheSoftLimitIsRaisedToTheHardOne)
{
    struct Row {
        const char* name;
        rlim_t soft, hard;
        long expected;
    };
    const Row rows[] = {
        {"far below", 64, 512, 512},
        {"one below", 255, 256, 256},
        {"already there", 300, 300, 300},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(raisedInChild(r.soft, r.hard), r.expected);
    }
}

}
