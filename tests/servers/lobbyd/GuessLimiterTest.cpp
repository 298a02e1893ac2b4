// The wait before a password check: none for the first few guesses, then
// doubling up to a ceiling, short for an account and longer for an address;
// a guess counts as soon as it is let through; the owner's own addresses are
// held only to their own count; counts are forgotten after a quiet spell.
#include "servers/lobbyd/GuessLimiter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using lobbyd::GuessLimiter;
using std::chrono::milliseconds;
using std::chrono::minutes;

// A guess that comes again each time its wait is over, until it is let
// through; the clock t moves by the waits. False when it is still held after
// more tries than any wait of the limiter needs: it would never get through.
bool admitOnceItsWaitIsOver(GuessLimiter& limiter, GuessLimiter::Clock::time_point& t, const std::string& account,
                            const std::string& address, bool ownersAddress)
{
    for (int tries = 0; tries < 64; ++tries) {
        milliseconds wait = limiter.admit(account, address, ownersAddress);
        if (wait.count() == 0)
            return true;
        limiter.setNow(t += wait);
    }
    return false;
}

TEST(GuessLimiterTest, TheWaitGrowsWithEachGuessUpToItsCeiling)
{
    // An account: 3 free, then 1 s doubling, at most 5 s. An address: 10 free,
    // then 1 s doubling, at most 60 s.
    struct Row {
        const char* name;
        bool oneAddress; // the guesses come from one address at many names, else at one name from many
        int guesses;
        milliseconds wait; // before the next
    };
    const Row rows[] = {
        {"account, 2", false, 2, milliseconds(0)},       {"account, 3", false, 3, milliseconds(1000)},
        {"account, 4", false, 4, milliseconds(2000)},    {"account, 5", false, 5, milliseconds(4000)},
        {"account, 6", false, 6, milliseconds(5000)},    {"account, 40", false, 40, milliseconds(5000)},
        {"address, 9", true, 9, milliseconds(0)},        {"address, 10", true, 10, milliseconds(1000)},
        {"address, 13", true, 13, milliseconds(8000)},   {"address, 40", true, 40, milliseconds(60000)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GuessLimiter limiter;
        auto t = GuessLimiter::Clock::now();
        auto name = [&](int i) { return r.oneAddress ? "name" + std::to_string(i) : std::string("Alice"); };
        auto from = [&](int i) { return r.oneAddress ? std::string("10.0.0.1") : "10.0.1." + std::to_string(i); };
        limiter.setNow(t);
        for (int i = 0; i < r.guesses; ++i)
            ASSERT_TRUE(admitOnceItsWaitIsOver(limiter, t, name(i), from(i), false)) << i;
        const std::string nextName = r.oneAddress ? "somebody" : "alice";
        const std::string nextFrom = r.oneAddress ? "10.0.0.1" : "10.2.0.1";
        EXPECT_EQ(limiter.admit(nextName, nextFrom, false), r.wait);
        if (r.wait.count() == 0)
            continue; // that one went through
        limiter.setNow(t + r.wait - milliseconds(1));
        EXPECT_EQ(limiter.admit(nextName, nextFrom, false), milliseconds(1));
        limiter.setNow(t + r.wait);
        EXPECT_EQ(limiter.admit(nextName, nextFrom, false), milliseconds(0)) << "the wait ends";
    }
}

TEST(GuessLimiterTest, GuessesSentAtOnceAreCountedAsTheyAreLetThrough)
{
    GuessLimiter limiter;
    limiter.setNow(GuessLimiter::Clock::now());
    int through = 0;
    for (int i = 0; i < 64; ++i)
        through += limiter.admit("alice", "127.0.0." + std::to_string(i + 1), false).count() == 0;
    EXPECT_EQ(through, 3);
}

TEST(GuessLimiterTest, GuessesFromElsewhereNeverHoldTheOwnerLong)
{
    GuessLimiter limiter;
    auto t = GuessLimiter::Clock::now();
    limiter.setNow(t);
    // Many guesses at alice from ever new addresses.
    for (int i = 0; i < 200; ++i) {
        t += limiter.admit("alice", "10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250), false);
        limiter.setNow(t);
    }
    // From his own address the owner is checked at once; from any other,
    // after the account's short ceiling at most.
    EXPECT_EQ(limiter.admit("alice", "10.0.0.5", true), milliseconds(0));
    limiter.succeeded("alice", "10.0.0.5");
    for (int i = 0; i < 200; ++i)
        limiter.admit("alice", "10.3.0." + std::to_string(i % 250), false);
    EXPECT_LE(limiter.admit("alice", "10.4.0.1", false), milliseconds(5000));
    limiter.setNow(t + milliseconds(5000));
    EXPECT_EQ(limiter.admit("alice", "10.4.0.1", false), milliseconds(0));
    // The good login took its count back: his address has its free guesses still.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(limiter.admit("name" + std::to_string(i), "10.0.0.5", false), milliseconds(0)) << i;
}

// A good login forgives the wrong passwords of the address it came from,
// and leaves what guessers elsewhere built up at the account.
TEST(GuessLimiterTest, AGoodLoginClearsItsOwnAddressButNotTheGuessesAtTheAccount)
{
    const std::string kOwner = "10.0.0.5";
    struct Row {
        const char* name;
        int ownWrong; // wrong passwords from the owner's address first, each at a name of its own
    };
    const Row rows[] = {{"after one wrong password of his own", 1}, {"after twelve, his address held", 12}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GuessLimiter limiter;
        auto t = GuessLimiter::Clock::now();
        limiter.setNow(t);
        for (int i = 0; i < r.ownWrong; ++i)
            ASSERT_TRUE(admitOnceItsWaitIsOver(limiter, t, "typo" + std::to_string(i), kOwner, true)) << i;
        ASSERT_TRUE(admitOnceItsWaitIsOver(limiter, t, "alice", kOwner, true));
        limiter.succeeded("alice", kOwner);
        // The address has all its ten free guesses again, and no more.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(limiter.admit("name" + std::to_string(i), kOwner, false), milliseconds(0)) << i;
        EXPECT_EQ(limiter.admit("name10", kOwner, false), milliseconds(1000));
    }

    // An hour of guessing at one account from ever new addresses, each guess
    // as soon as its wait is over, while the owner logs in every 5 s or not
    // at all. The account's 3 free guesses, then waits of 1, 2 and 4 s, then
    // one guess every 5 s: 3 + 3 + (3600 - 7) / 5 = 724 guesses in the hour.
    for (bool ownerLogsIn : {false, true}) {
        SCOPED_TRACE(ownerLogsIn ? "the owner logs in every 5 s" : "the owner stays away");
        GuessLimiter limiter;
        const auto start = GuessLimiter::Clock::now();
        auto nextGuess = start, nextLogin = start + std::chrono::seconds(5);
        const auto end = start + std::chrono::hours(1);
        // The simulated time moves only by the waits the limiter gives: a
        // limiter that lets every guess through would never end the hour.
        // Each guess let through is tried about twice (once too soon): twice
        // as many steps, and the owner's 720 logins, are plenty.
        constexpr int kMaxSteps = 4 * 724 + 720;
        int checked = 0, guesser = 0, steps = 0;
        while (nextGuess <= end && ++steps <= kMaxSteps) {
            if (ownerLogsIn && nextLogin <= nextGuess) {
                limiter.setNow(nextLogin);
                ASSERT_EQ(limiter.admit("alice", kOwner, true), milliseconds(0));
                limiter.succeeded("alice", kOwner);
                nextLogin += std::chrono::seconds(5);
                continue;
            }
            limiter.setNow(nextGuess);
            ++guesser;
            const std::string from = "10.9." + std::to_string(guesser / 250) + "." + std::to_string(guesser % 250);
            milliseconds wait = limiter.admit("alice", from, false);
            checked += wait.count() == 0;
            nextGuess += wait;
        }
        ASSERT_GT(nextGuess, end) << "the hour did not end after " << kMaxSteps << " steps; " << checked
                                  << " guesses checked by then";
        std::printf("an hour of guessing at one account, %s: %d guesses checked\n",
                    ownerLogsIn ? "the owner logging in every 5 s" : "the owner away", checked);
        if (ownerLogsIn)
            EXPECT_LE(checked, 724) << "the owner's logins gave the guesser no fresh guesses";
        else
            EXPECT_EQ(checked, 724);
    }
}

// A check refused as busy, or given up before it ran, tried no password:
// however many, the account and the address keep their free guesses.
TEST(GuessLimiterTest, ACheckThatNeverRanIsNoGuess)
{
    GuessLimiter limiter;
    limiter.setNow(GuessLimiter::Clock::now());
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(limiter.admit("alice", "10.0.0.5", false), milliseconds(0)) << i;
        limiter.unchecked("alice", "10.0.0.5");
    }
    // Still 3 free at the account (from anywhere), and 10 at the address.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limiter.admit("alice", "10.1.0." + std::to_string(i), false), milliseconds(0)) << i;
    EXPECT_EQ(limiter.admit("alice", "10.1.0.9", false), milliseconds(1000));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(limiter.admit("name" + std::to_string(i), "10.0.0.5", false), milliseconds(0)) << i;
    EXPECT_EQ(limiter.admit("name10", "10.0.0.5", false), milliseconds(1000));
}

TEST(GuessLimiterTest, AQuietSpellForgetsTheCounts)
{
    GuessLimiter limiter;
    auto t = GuessLimiter::Clock::now();
    limiter.setNow(t);
    for (int i = 0; i < 40; ++i)
        limiter.admit("bob", "10.0.0.7", false);
    EXPECT_GT(limiter.admit("bob", "10.0.0.7", false), milliseconds(0));
    limiter.setNow(t + minutes(15));
    EXPECT_EQ(limiter.admit("bob", "10.0.0.7", false), milliseconds(0));
    EXPECT_EQ(limiter.admit("bob", "10.0.0.7", false), milliseconds(0)) << "counting starts anew";
}

}
