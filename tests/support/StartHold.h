#pragma once
// A game client started by the lobby in a whole-system test may be held at
// its start: while the file ATRIUM_TEST_START_HOLD names exists, it waits
// (ten minutes at most) before it reads anything, as a client that comes up
// late on a loaded machine.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

inline void waitWhileStartHeld()
{
    const char* file = std::getenv("ATRIUM_TEST_START_HOLD");
    if (!file || !*file)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    struct stat st;
    while (::stat(file, &st) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}
