// SIGTERM taken over by a program: the handler runs on its own thread for
// each signal, and the children the program starts still end on SIGTERM.
#include "platform/os/Process.h"
#include "platform/os/TerminationSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

template <class Done>
bool waitFor(Done done, int timeoutMs = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // polled until the deadline
    }
}

TEST(TerminationSignal, EachSigtermReachesTheHandlerAndSpawnedChildrenStillEndOnIt)
{
    std::atomic<int> calls{0};
    std::atomic<bool> onOtherThread{false};
    const auto mainThread = std::this_thread::get_id();
    platform::os::TerminationSignal term([&] {
        onOtherThread = std::this_thread::get_id() != mainThread;
        ++calls;
    });
    ASSERT_TRUE(term.active());
    struct Row {
        const char* name;
        int expectedCalls;
    } rows[] = {{"first signal", 1}, {"second signal", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0); // the process lives on: the signal is ours
        EXPECT_TRUE(waitFor([&] { return calls == r.expectedCalls; }));
        EXPECT_TRUE(onOtherThread);
    }
    // A child started now has SIGTERM neither blocked nor ignored.
    pid_t child = platform::os::spawn("/bin/sleep", {"sleep", "30"}, {});
    ASSERT_GT(child, 0);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    if (!waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "the child ignored SIGTERM";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(calls, 2) << "the child's signal is not ours";
}

}
