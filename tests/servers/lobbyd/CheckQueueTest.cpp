// The turns of waiting password checks: checks from an account's own
// addresses (known) and the others take turns while both wait; among the
// known, one at most per account, the most standing at the address first,
// then the account that asked for the fewest such checks lately (queued or
// refused; a check counts half as much after each ten minutes), the earliest
// come on a tie; a known check takes the place of the last-ranked one (the
// newest standing) when the queue is full; the others by address in turn; a
// few per address, of both kinds together. A crowd in either line holds the
// first of the other back a turn at most, and a burst of accounts of no
// standing holds back one of standing not at all.
#include "servers/lobbyd/CheckQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lobbyd::CheckQueue;
using Added = CheckQueue::Added;
using std::chrono::minutes;

const CheckQueue::Clock::time_point kNow = CheckQueue::Clock::time_point{} + std::chrono::hours(100);

struct Past {
    uint32_t account;
    int checks;
    minutes ago;
};
struct Add {
    uint64_t id;
    uint32_t address;
    uint32_t account;
    bool known;
    Added expected;
    uint64_t displaced = 0; // 0: none
    uint32_t standing = 0;
};
struct Row {
    const char* name;
    size_t maxWaiting;
    size_t maxPerAddress;
    std::vector<Past> history; // known checks run before, from an address of their own
    std::vector<Add> adds;
    std::vector<uint64_t> order; // ids as they are taken
};

// Runs the known checks of the history through the queue at their times.
void replay(CheckQueue& queue, const std::vector<Past>& history)
{
    uint64_t id = 1000000;
    for (const Past& p : history)
        for (int i = 0; i < p.checks; ++i) {
            std::optional<uint64_t> displaced;
            ASSERT_EQ(queue.add({++id, 0x0A000000u + p.account, p.account, true}, kNow - p.ago, displaced), Added::Queued);
            ASSERT_EQ(queue.take()->id, id);
        }
}

TEST(CheckQueueTest, TurnsOfTheWaitingChecks)
{
    constexpr uint32_t kA = 0x7F000001, kB = 0x7F000002, kC = 0x7F000003;
    const Row rows[] = {
        {"strangers take the addresses in turn", 100, 8, {},
         {{1, kA, 11, false, Added::Queued}, {2, kA, 12, false, Added::Queued}, {3, kA, 13, false, Added::Queued},
          {4, kB, 14, false, Added::Queued}, {5, kC, 0, false, Added::Queued}},
         {1, 4, 5, 2, 3}},
        {"a known check goes before the strangers", 100, 8, {},
         {{1, kA, 11, false, Added::Queued}, {2, kB, 12, false, Added::Queued}, {3, kC, 7, true, Added::Queued}},
         {3, 1, 2}},
        {"known checks and strangers take turns while both wait; a line alone takes every turn", 100, 8, {},
         {{1, kA, 0, false, Added::Queued}, {2, kA, 0, false, Added::Queued}, {3, kB, 0, false, Added::Queued},
          {4, kA, 1, true, Added::Queued}, {5, kB, 2, true, Added::Queued}, {6, kC, 3, true, Added::Queued},
          {7, kC, 4, true, Added::Queued}, {8, kC, 5, true, Added::Queued}},
         {4, 1, 5, 3, 6, 2, 7, 8}},
        {"known checks: the fewest lately first, whatever the address", 100, 8,
         {{1, 3, minutes(1)}, {2, 1, minutes(1)}},
         {{1, kA, 1, true, Added::Queued}, {2, kA, 2, true, Added::Queued}, {3, kB, 3, true, Added::Queued}},
         {3, 2, 1}},
        {"known checks: the earliest come on a tie", 100, 8, {},
         {{1, kA, 1, true, Added::Queued}, {2, kB, 2, true, Added::Queued}, {3, kA, 3, true, Added::Queued}},
         {1, 2, 3}},
        // 8 checks an hour ago count 8/64; one nine minutes ago almost one.
        {"checks fade: many an hour ago count less than one just now", 100, 8,
         {{1, 8, minutes(60)}, {2, 1, minutes(9)}},
         {{1, kA, 2, true, Added::Queued}, {2, kB, 1, true, Added::Queued}},
         {2, 1}},
        {"one known check waits per account; its strangers are not held to that", 100, 8, {},
         {{1, kA, 1, true, Added::Queued}, {2, kB, 1, true, Added::AccountWaiting},
          {3, kC, 1, false, Added::Queued}, {4, kC, 1, false, Added::Queued}},
         {1, 3, 4}},
        {"logins refused while one waits count: that account goes behind one that asks once", 100, 8, {},
         {{1, kA, 1, true, Added::Queued}, {2, kB, 1, true, Added::AccountWaiting},
          {3, kB, 1, true, Added::AccountWaiting}, {4, kC, 2, true, Added::Queued}},
         {4, 1}},
        {"an address has only a few waiting, of both kinds together", 100, 2, {},
         {{1, kA, 1, true, Added::Queued}, {2, kA, 2, false, Added::Queued}, {3, kA, 3, true, Added::AddressFull},
          {4, kA, 4, false, Added::AddressFull}, {5, kB, 5, true, Added::Queued}},
         {1, 2, 5}},
        {"full: a stranger is refused, and a known check with none to displace", 2, 8, {},
         {{1, kA, 1, false, Added::Queued}, {2, kB, 2, false, Added::Queued}, {3, kC, 3, false, Added::Full},
          {4, kC, 4, true, Added::Full}},
         {1, 2}},
        {"full: a known check takes the place of the one ranked last, the latest come on a tie", 3, 8,
         {{1, 5, minutes(2)}, {2, 2, minutes(2)}, {3, 5, minutes(2)}},
         {{1, kA, 1, true, Added::Queued}, {2, kB, 2, true, Added::Queued}, {3, kC, 3, true, Added::Queued},
          {4, kC + 1, 4, true, Added::Queued, 3}},
         {4, 2, 1}},
        {"full: a known check that ranks no better is refused", 2, 8,
         {{1, 1, minutes(2)}, {2, 1, minutes(2)}, {3, 1, minutes(2)}},
         {{1, kA, 1, true, Added::Queued}, {2, kB, 2, true, Added::Queued}, {3, kC, 3, true, Added::Full}},
         {1, 2}},
        // Account 1 asked five times lately, the others not.
        {"known checks: the most standing first, before the fewest lately", 100, 8, {{1, 5, minutes(1)}},
         {{1, kA, 2, true, Added::Queued, 0, 0}, {2, kB, 3, true, Added::Queued, 0, 1},
          {3, kC, 1, true, Added::Queued, 0, 3}, {4, kC + 1, 4, true, Added::Queued, 0, 0}},
         {3, 2, 1, 4}},
        {"standing does not go to the others' line: the lines still take turns", 100, 8, {},
         {{1, kA, 0, false, Added::Queued}, {2, kB, 1, true, Added::Queued, 0, 0},
          {3, kC, 2, true, Added::Queued, 0, 9}},
         {3, 1, 2}},
        {"full: a check of standing takes the place of the newest-standing one, the latest come of those", 3, 8,
         {{4, 6, minutes(1)}},
         {{1, kA, 1, true, Added::Queued, 0, 2}, {2, kB, 2, true, Added::Queued, 0, 0},
          {3, kC, 3, true, Added::Queued, 0, 0}, {4, kC + 1, 4, true, Added::Queued, 3, 5}},
         {4, 1, 2}},
        {"full: newer standing is refused however seldom it asked", 2, 8,
         {{1, 5, minutes(1)}, {2, 5, minutes(1)}},
         {{1, kA, 1, true, Added::Queued, 0, 1}, {2, kB, 2, true, Added::Queued, 0, 1},
          {3, kC, 3, true, Added::Full, 0, 0}},
         {1, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CheckQueue queue(r.maxWaiting, r.maxPerAddress);
        replay(queue, r.history);
        for (const Add& a : r.adds) {
            SCOPED_TRACE(a.id);
            std::optional<uint64_t> displaced;
            EXPECT_EQ(queue.add({a.id, a.address, a.account, a.known, a.standing}, kNow, displaced), a.expected);
            EXPECT_EQ(displaced.value_or(0), a.displaced);
        }
        EXPECT_EQ(queue.size(), r.order.size());
        std::vector<uint64_t> taken;
        while (auto e = queue.take())
            taken.push_back(e->id);
        EXPECT_EQ(taken, r.order);
        EXPECT_EQ(queue.size(), 0u);
    }
}

// An owner who logged in fifty minutes ago among 640 accounts that each logged in
// twenty times in the last ten minutes, each with a login waiting: his check
// is the next, and in a full queue he takes the place of one of theirs.
TEST(CheckQueueTest, TheOwnerGoesNextInACrowdOfAccountsThatLogInAgainAndAgain)
{
    constexpr uint32_t kCrowd = 640, kOwner = 5000;
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "the queue full" : "room in the queue");
        CheckQueue queue(full ? kCrowd : 4096, 8);
        std::vector<Past> history{{kOwner, 1, minutes(50)}};
        for (uint32_t a = 1; a <= kCrowd; ++a)
            history.push_back({a, 20, minutes(a % 10)});
        replay(queue, history);
        std::optional<uint64_t> displaced;
        for (uint32_t a = 1; a <= kCrowd; ++a)
            ASSERT_EQ(queue.add({a, 0x7F020000u + a, a, true}, kNow, displaced), Added::Queued) << a;
        ASSERT_EQ(queue.add({kOwner, 0x7F030001, kOwner, true}, kNow, displaced), Added::Queued);
        EXPECT_EQ(displaced.has_value(), full);
        EXPECT_EQ(queue.take()->id, kOwner);
    }
}

// A burst of fresh accounts, each of which logged in once before from an
// address of its own (no standing there), each asks once, before or after
// the owner of an account of standing at his address, who logged in a few
// times lately. However many they are, his check is the next; a full queue
// gives him the place of the latest of theirs, and takes none of his.
TEST(CheckQueueTest, ABurstOfAccountsOfNoStandingHoldsBackOneOfStandingNotAtAll)
{
    constexpr uint32_t kOwner = 9000, kOwnerStanding = 3;
    struct Row {
        const char* name;
        uint32_t crowd;
        bool ownerFirst;
        size_t maxWaiting;
    };
    const Row rows[] = {
        {"300, the owner after them", 300, false, 4096},
        {"600, the owner after them", 600, false, 4096},
        {"3,000, the owner after them", 3000, false, 4096},
        {"600, the owner before them", 600, true, 4096},
        {"a full queue, the owner after them", 4096, false, 4096},
        {"a full queue, the owner before them", 4096, true, 4096},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CheckQueue queue(r.maxWaiting, 8);
        // Each of the crowd logged in once half an hour ago, the owner three times five minutes ago.
        std::vector<Past> history{{kOwner, 3, minutes(5)}};
        for (uint32_t a = 1; a <= r.crowd; ++a)
            history.push_back({a, 1, minutes(30)});
        replay(queue, history);
        std::optional<uint64_t> displaced;
        auto owner = [&] {
            ASSERT_EQ(queue.add({kOwner, 0x7F030001, kOwner, true, kOwnerStanding}, kNow, displaced), Added::Queued);
        };
        if (r.ownerFirst)
            owner();
        uint32_t queued = 0;
        for (uint32_t a = 1; a <= r.crowd; ++a) {
            const Added added = queue.add({a, 0x7F020000u + a, a, true, 0}, kNow, displaced);
            queued += added == Added::Queued;
            EXPECT_TRUE(added == Added::Queued || (r.ownerFirst && a == r.crowd && added == Added::Full)) << a;
            EXPECT_FALSE(displaced) << "a check of no standing takes no place";
        }
        if (!r.ownerFirst) {
            owner();
            // A full queue gives up the latest of the crowd's.
            EXPECT_EQ(displaced.value_or(0), r.crowd >= r.maxWaiting ? uint64_t(r.crowd) : 0u);
        }
        EXPECT_EQ(queue.size(), std::min<size_t>(r.crowd + 1, r.maxWaiting));
        auto next = queue.take();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->id, kOwner);
        // The crowd's follow in the order they came.
        EXPECT_EQ(queue.take()->id, 1u);
        EXPECT_EQ(queue.take()->id, 2u);
    }
}

// A crowd keeps a check waiting in one line at all times: each that is
// taken is asked for again at once (640 accounts logging in again and again
// from their own addresses, or 640 addresses sending wrong logins). One
// check in the other line, whenever it comes, is taken within two turns,
// and a check of the other line queued now is told it waits for one known
// check at most.
TEST(CheckQueueTest, ACrowdInOneLineHoldsTheOtherBackATurnAtMost)
{
    constexpr uint32_t kCrowd = 640, kLone = 5000;
    struct Row {
        const char* name;
        bool crowdKnown;
    };
    const Row rows[] = {{"a crowd of accounts, a newcomer from an address of his own", true},
                        {"a crowd of addresses, the owner from his own", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CheckQueue queue(4096, 8);
        std::optional<uint64_t> displaced;
        auto ask = [&](uint32_t a) {
            const uint32_t account = r.crowdKnown ? a : 1000 + a % 7; // the guessers try a few accounts
            ASSERT_EQ(queue.add({a, 0x7F020000u + a, account, r.crowdKnown}, kNow, displaced), Added::Queued) << a;
        };
        for (uint32_t a = 1; a <= kCrowd; ++a)
            ask(a);
        // Anywhere in the crowd's turns: some of it has run, and more waits
        // each time the lone check comes.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            for (int i = 0; i < 100 * round + 7; ++i) {
                auto e = queue.take();
                ASSERT_TRUE(e);
                ask(uint32_t(e->id));
            }
            if (r.crowdKnown)
                EXPECT_EQ(queue.aheadOfOther(), 1u) << "one known check, then the newcomer's";
            const uint64_t lone = kLone + round;
            ASSERT_EQ(queue.add({lone, 0x7F030001u + round, r.crowdKnown ? 0 : kLone, !r.crowdKnown}, kNow, displaced),
                      Added::Queued);
            int before = 0;
            for (;; ++before) {
                auto e = queue.take();
                ASSERT_TRUE(e);
                if (e->id == lone)
                    break;
                ask(uint32_t(e->id));
                ASSERT_LT(before, int(kCrowd)) << "the crowd kept it waiting";
            }
            EXPECT_LE(before, 1);
        }
    }
}

// What a check of the other line queued now may wait for: the others ahead
// of it, and as many known checks as take turns with them.
TEST(CheckQueueTest, AnotherCheckWaitsForItsLineAndTheKnownChecksThatTakeTurnsWithIt)
{
    struct Row {
        const char* name;
        uint32_t known, others;
        size_t ahead;
    };
    const Row rows[] = {
        {"an empty queue", 0, 0, 0},
        {"others alone", 0, 5, 5},
        {"a crowd of known checks alone", 640, 0, 1},
        {"a crowd of known checks and a few others", 640, 3, 7},
        {"fewer known checks than turns", 2, 5, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CheckQueue queue(4096, 8);
        std::optional<uint64_t> displaced;
        for (uint32_t i = 1; i <= r.known; ++i)
            ASSERT_EQ(queue.add({i, 0x7F020000u + i, i, true}, kNow, displaced), Added::Queued);
        for (uint32_t i = 1; i <= r.others; ++i)
            ASSERT_EQ(queue.add({10000 + i, 0x7F030000u + i, 0, false}, kNow, displaced), Added::Queued);
        EXPECT_EQ(queue.aheadOfOther(), r.ahead);
    }
}

// A check taken out before its turn leaves its places to others: its
// account's, its address's and the queue's.
TEST(CheckQueueTest, ARemovedCheckLeavesItsPlaces)
{
    CheckQueue queue(2, 1);
    std::optional<uint64_t> displaced;
    ASSERT_EQ(queue.add({1, 0x7F000001, 1, true}, kNow, displaced), Added::Queued);
    ASSERT_EQ(queue.add({2, 0x7F000002, 0, false}, kNow, displaced), Added::Queued);
    EXPECT_TRUE(queue.remove(1));
    EXPECT_TRUE(queue.remove(2));
    EXPECT_FALSE(queue.remove(2));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.add({3, 0x7F000001, 1, true}, kNow, displaced), Added::Queued);
    EXPECT_EQ(queue.add({4, 0x7F000002, 0, false}, kNow, displaced), Added::Queued);
    EXPECT_EQ(queue.take()->id, 3u);
    EXPECT_EQ(queue.take()->id, 4u);
    EXPECT_FALSE(queue.take());
}

}
