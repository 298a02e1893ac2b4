#pragma once
// One table of the soak as its watching client follows it: the client whose
// seat the server plays, and what the watcher found wrong there.
#include "GamedTestClient.h"

#include <chrono>
#include <cstdint>

class SoakTable {
public:
    virtual ~SoakTable() = default;

    virtual GamedTestClient& client() = 0;
    // Joins its table at the seat and asks to be played for.
    virtual void sit(uint32_t table, uint32_t seat) = 0;

    int64_t lastNoticeMs = 0;
    uint64_t hands = 0;
    uint64_t scoreMismatches = 0;
    uint64_t hiddenLeaks = 0; // another seat's hidden cards or tiles seen

    static int64_t nowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};
