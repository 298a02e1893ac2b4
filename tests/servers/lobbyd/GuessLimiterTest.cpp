// The wait after wrong passwords: none for the first few, then doubling up
// to a ceiling; forgotten after a quiet spell; counted per account and per
// address; the owner's own address is held only to its own count.
#include "servers/lobbyd/GuessLimiter.h"

#include <gtest/gtest.h>

namespace {

using lobbyd::GuessLimiter;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(GuessLimiterTest, TheWaitGrowsWithEachWrongPasswordUpToItsCeiling)
{
    // Default policy for an account: 3 free, then 1 s doubling, at most 60 s.
    struct Row {
        int failures;
        milliseconds wait;
    };
    const Row rows[] = {
        {1, milliseconds(0)},     {3, milliseconds(0)},     {4, milliseconds(1000)},  {5, milliseconds(2000)},
        {6, milliseconds(4000)},  {9, milliseconds(32000)}, {10, milliseconds(60000)}, {40, milliseconds(60000)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.failures);
        GuessLimiter limiter;
        auto t = GuessLimiter::Clock::now();
        limiter.setNow(t);
        // Each from another address: only the account's count grows.
        for (int i = 0; i < r.failures; ++i)
            limiter.failed("Alice", "10.0.0." + std::to_string(i));
        EXPECT_EQ(limiter.waitFor("alice", "10.1.0.1"), r.wait);
        limiter.setNow(t + r.wait);
        EXPECT_EQ(limiter.waitFor("alice", "10.1.0.1"), milliseconds(0)) << "the wait ends";
    }
}

TEST(GuessLimiterTest, CountsPerAddressAreForgottenAndTheOwnerIsNotLockedOut)
{
    GuessLimiter limiter;
    auto t = GuessLimiter::Clock::now();
    limiter.setNow(t);
    limiter.succeeded("alice", "10.0.0.5"); // the owner's address
    // One address guessing many names: 10 free, then the address waits.
    for (int i = 0; i < 11; ++i)
        limiter.failed("name" + std::to_string(i), "10.0.0.9");
    EXPECT_EQ(limiter.waitFor("somebody", "10.0.0.9"), milliseconds(1000));
    EXPECT_EQ(limiter.waitFor("somebody", "10.0.0.8"), milliseconds(0)) << "other addresses are not held";
    // Guesses at alice from everywhere hold everyone but her own address.
    for (int i = 0; i < 8; ++i)
        limiter.failed("alice", "10.2.0." + std::to_string(i));
    EXPECT_GT(limiter.waitFor("alice", "10.3.0.1"), milliseconds(0));
    EXPECT_EQ(limiter.waitFor("alice", "10.0.0.5"), milliseconds(0));
    // A login that works clears the account's count.
    limiter.succeeded("alice", "10.0.0.5");
    EXPECT_EQ(limiter.waitFor("alice", "10.3.0.1"), milliseconds(0));
    // A quiet spell forgets the counts.
    for (int i = 0; i < 40; ++i)
        limiter.failed("bob", "10.0.0.7");
    limiter.setNow(t + minutes(15));
    EXPECT_EQ(limiter.waitFor("bob", "10.0.0.7"), milliseconds(0));
    limiter.failed("bob", "10.0.0.7");
    EXPECT_EQ(limiter.waitFor("bob", "10.0.0.7"), milliseconds(0)) << "counting starts anew";
}

}
