#include "foundation/core/CzQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

using NzFoundation::CzQueue;

namespace {

void* item(uintptr_t n) { return reinterpret_cast<void*>(n); }

std::vector<uintptr_t> drain(CzQueue& q)
{
    std::vector<uintptr_t> out;
    void* p = nullptr;
    while (q.pop(p))
        out.push_back(reinterpret_cast<uintptr_t>(p));
    return out;
}

TEST(CzQueue, KeepsOneEntryFreeAndGrowsByOneWhenFull)
{
    // Pops before pushes move the ring's start, so growth happens with the
    // live entries wrapped around the end as well as in one run.
    struct Case {
        const char* name;
        int popsFirst; // pushed and popped before the run, to move the start
        int pushes;
        size_t capacity; // entries of the ring after the pushes
    };
    const Case cases[] = {
        {"fits without growing", 0, 10, 11},
        {"one over", 0, 11, 12},
        {"three over", 0, 13, 14},
        {"wrapped, fits", 7, 10, 11},
        {"wrapped, one over", 7, 11, 12},
        {"wrapped, four over", 5, 14, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CzQueue q(11);
        for (int i = 0; i < c.popsFirst; ++i)
            q.push(item(1000 + i));
        ASSERT_EQ(drain(q).size(), static_cast<size_t>(c.popsFirst));
        std::vector<uintptr_t> expected;
        for (int i = 1; i <= c.pushes; ++i) {
            q.push(item(i));
            expected.push_back(i);
        }
        EXPECT_EQ(q.capacity(), c.capacity);
        EXPECT_EQ(q.size(), static_cast<size_t>(c.pushes));
        EXPECT_EQ(drain(q), expected) << "first in, first out";
        EXPECT_EQ(q.size(), 0u);
    }
}

TEST(CzQueue, EveryPushWakesAWaiter)
{
    CzQueue q(3);
    EXPECT_FALSE(q.waitForPush(0));
    std::thread producer([&q] { q.push(item(5)); });
    EXPECT_TRUE(q.waitForPush(10000));
    producer.join();
    EXPECT_FALSE(q.waitForPush(0)) << "the event resets when a wait takes it";
    void* p = nullptr;
    ASSERT_TRUE(q.pop(p));
    EXPECT_EQ(p, item(5));
}

}
