// The password-check queue: addresses are served in turn, those the account
// logged in from before first; one address can queue only a few checks, and
// nobody a check that would wait too long unless it is known, the wait told
// by its own line and the known checks that take turns with it; a
// cancelled check is never run; a good password whose hash was made at
// another cost is hashed again.
#include "servers/lobbyd/LoginWorkers.h"

#include "HeldWorker.h"

#include "servers/lobbyd/PasswordHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

using lobbyd::HashCost;
using lobbyd::LoginWorkers;
using lobbyd::PasswordHash;

const std::string& someHash()
{
    static const std::string hash = PasswordHash::make("secret99", HashCost::minimal());
    return hash;
}

LoginWorkers::Job job(uint64_t ticket, uint32_t address)
{
    LoginWorkers::Job j;
    j.ticket = ticket;
    j.address = address;
    j.hash = someHash();
    j.password = "wrong";
    return j;
}

// Every finished job's ticket, in the order they finished.
std::vector<uint64_t> finishOrder(LoginWorkers& workers)
{
    std::vector<uint64_t> order;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (workers.outstanding() > 0 && std::chrono::steady_clock::now() < until) {
        for (const LoginWorkers::Job& j : workers.takeDone())
            order.push_back(j.ticket);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const LoginWorkers::Job& j : workers.takeDone())
        order.push_back(j.ticket);
    return order;
}

TEST(LoginWorkersTest, AddressesAreServedInTurn)
{
    LoginWorkers workers(1, HashCost::minimal(), 100, 50);
    HeldWorker held(workers, job(0, 0x7F0000FF));
    for (uint64_t t = 1; t <= 40; ++t)
        ASSERT_EQ(workers.submit(job(t, 0x7F000002)), LoginWorkers::Submitted::Queued);
    ASSERT_EQ(workers.submit(job(1000, 0x7F000003)), LoginWorkers::Submitted::Queued);
    held.release();
    std::vector<uint64_t> order = finishOrder(workers);
    ASSERT_EQ(order.size(), 41u);
    // At most one job of the busy address ran before it: it is its turn next.
    auto at = std::find(order.begin(), order.end(), 1000u) - order.begin();
    EXPECT_LE(at, 1);
}

TEST(LoginWorkersTest, OneAddressQueuesOnlyAFewChecks)
{
    constexpr size_t kPerAddress = 3;
    LoginWorkers workers(1, HashCost::minimal(), 100, kPerAddress);
    // The worker may take one before the next comes: one more fits then.
    size_t queued = 0;
    LoginWorkers::Submitted last = LoginWorkers::Submitted::Queued;
    for (uint64_t t = 1; t <= 20 && last == LoginWorkers::Submitted::Queued; ++t)
        if ((last = workers.submit(job(t, 0x7F000002))) == LoginWorkers::Submitted::Queued)
            ++queued;
    EXPECT_EQ(last, LoginWorkers::Submitted::AddressFull);
    EXPECT_GE(queued, kPerAddress);
    EXPECT_LE(queued, kPerAddress + 1);
    EXPECT_EQ(workers.submit(job(100, 0x7F000003)), LoginWorkers::Submitted::Queued) << "another address still gets in";
    EXPECT_EQ(finishOrder(workers).size(), queued + 1);
}

TEST(LoginWorkersTest, CancelledChecksAreNeverRun)
{
    LoginWorkers workers(1, HashCost::minimal(), 100, 50);
    HeldWorker held(workers, job(0, 0x7F0000FF));
    for (uint64_t t = 1; t <= 30; ++t)
        ASSERT_EQ(workers.submit(job(t, 0x7F000002 + t % 3)), LoginWorkers::Submitted::Queued);
    std::vector<uint64_t> cancelled;
    for (uint64_t t = 1; t <= 30; ++t)
        if (t % 2 == 0 && workers.cancel(t))
            cancelled.push_back(t);
    EXPECT_EQ(cancelled.size(), 15u) << "all of them wait behind the held check";
    EXPECT_FALSE(workers.cancel(999));
    held.release();
    std::vector<uint64_t> order = finishOrder(workers);
    EXPECT_EQ(order.size(), 30 - cancelled.size());
    for (uint64_t t : cancelled)
        EXPECT_EQ(std::count(order.begin(), order.end(), t), 0) << t;
}

TEST(LoginWorkersTest, AddressesSomebodyLoggedInFromGoFirst)
{
    LoginWorkers workers(1, HashCost::minimal(), 100, 50);
    HeldWorker held(workers, job(0, 0x7F0000FF));
    for (uint64_t t = 1; t <= 40; ++t)
        ASSERT_EQ(workers.submit(job(t, 0x7F000100 + t)), LoginWorkers::Submitted::Queued);
    LoginWorkers::Job player = job(1000, 0x7F000002);
    player.account = 7;
    player.known = true;
    ASSERT_EQ(workers.submit(std::move(player)), LoginWorkers::Submitted::Queued);
    held.release();
    std::vector<uint64_t> order = finishOrder(workers);
    ASSERT_EQ(order.size(), 41u);
    // Only the held check was running when it came: it is next.
    EXPECT_EQ(order.front(), 1000u);
}

TEST(LoginWorkersTest, AGoodPasswordIsHashedAgainWhenItsHashWasMadeAtAnotherCost)
{
    LoginWorkers workers(1, HashCost::interactive());
    const std::string weak = PasswordHash::make("secret99", HashCost::minimal());
    const std::string strong = PasswordHash::make("secret99", HashCost::interactive());
    struct Row {
        const char* name;
        const std::string& stored;
        const char* password;
        bool ok;
        bool remade;
    };
    const Row rows[] = {
        {"weak hash, good password", weak, "secret99", true, true},
        {"weak hash, wrong password", weak, "secret98", false, false},
        {"hash at the current cost", strong, "secret99", true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LoginWorkers::Job j = job(1, 0x7F000002);
        j.hash = r.stored;
        j.password = r.password;
        std::optional<LoginWorkers::Job> done = workers.check(std::move(j));
        ASSERT_TRUE(done);
        EXPECT_EQ(done->ok, r.ok);
        EXPECT_TRUE(done->password.empty()) << "wiped once checked";
        ASSERT_EQ(!done->newHash.empty(), r.remade);
        if (r.remade) {
            EXPECT_TRUE(PasswordHash::verify(done->newHash, "secret99"));
            EXPECT_FALSE(PasswordHash::needsRehash(done->newHash, HashCost::interactive()));
        }
    }
}

}

namespace {

// Checks that waited long in the queue leave the typical check time at what a
// hash takes: a name without an account waits that long, not the queue.
TEST(LoginWorkersTest, TheTypicalCheckIsTheHashAloneNotTheWaitInTheQueue)
{
    LoginWorkers workers(1, HashCost::minimal(), 100, 50);
    const auto before = workers.typicalCheck();
    HeldWorker held(workers, job(0, 0x7F0000FF));
    for (uint64_t t = 1; t <= 16; ++t)
        ASSERT_EQ(workers.submit(job(t, 0x7F000100 + t)), LoginWorkers::Submitted::Queued);
    // Each of them waits in the queue two seconds at least.
    const auto heldFrom = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - heldFrom < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    held.release();
    ASSERT_EQ(finishOrder(workers).size(), 16u);
    EXPECT_LT(workers.typicalCheck(), std::max(before * 4, std::chrono::milliseconds(500)))
        << "before: " << before.count() << " ms";
}

// A new account's password is hashed among the checks, with the caller's hasher.
TEST(LoginWorkersTest, ANewAccountsHashIsMadeByTheWorkers)
{
    LoginWorkers workers(1, HashCost::interactive());
    LoginWorkers::Job j = job(1, 0x7F000002);
    j.hash.clear();
    j.password = "secret99";
    std::thread::id madeOn;
    j.make = [&madeOn](const std::string& password, HashCost) {
        madeOn = std::this_thread::get_id();
        return PasswordHash::make(password, HashCost::minimal());
    };
    std::optional<LoginWorkers::Job> done = workers.check(std::move(j));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->ok);
    EXPECT_NE(madeOn, std::this_thread::get_id());
    EXPECT_TRUE(PasswordHash::verify(done->newHash, "secret99"));
    EXPECT_TRUE(done->password.empty()) << "wiped once hashed";
}

// A newcomer who would wait longer than the bound behind the checks under
// way is refused at once; a login from the account's own address goes first,
// and is taken.
TEST(LoginWorkersTest, ACheckThatWouldWaitTooLongIsRefusedUnlessItGoesFirst)
{
    LoginWorkers workers(1, HashCost::interactive(), 100, 100, std::chrono::milliseconds(1));
    HeldWorker held(workers, job(0, 0x7F0000FF));
    ASSERT_GT(workers.typicalCheck().count(), 1);
    EXPECT_EQ(workers.submit(job(1, 0x7F000002)), LoginWorkers::Submitted::Full);
    LoginWorkers::Job owner = job(2, 0x7F000003);
    owner.account = 7;
    owner.known = true;
    EXPECT_EQ(workers.submit(std::move(owner)), LoginWorkers::Submitted::Queued);
    held.release();
    EXPECT_EQ(finishOrder(workers), std::vector<uint64_t>{2});
}

}

namespace {

// Logins from the accounts' own addresses fill the queue: a newcomer from an
// address of his own is told his wait by his own line's, one known check
// ahead of him, not the whole queue's, and runs second.
TEST(LoginWorkersTest, ANewcomerWaitsForHisLineNotForACrowdOfKnownChecks)
{
    constexpr uint64_t kCrowd = 200;
    // The bound: twenty checks (as a check takes here now) of the crowd's two hundred.
    const auto typical = LoginWorkers(1, HashCost::interactive()).typicalCheck();
    LoginWorkers workers(1, HashCost::interactive(), 4096, 8, std::max(typical, std::chrono::milliseconds(1)) * 20);
    HeldWorker held(workers, job(0, 0x7F0000FF));
    for (uint64_t t = 1; t <= kCrowd; ++t) {
        LoginWorkers::Job j = job(t, 0x7F020000 + uint32_t(t));
        j.account = uint32_t(t);
        j.known = true;
        ASSERT_EQ(workers.submit(std::move(j)), LoginWorkers::Submitted::Queued) << t;
    }
    ASSERT_EQ(workers.submit(job(1000, 0x7F030001)), LoginWorkers::Submitted::Queued)
        << "one check ~" << workers.typicalCheck().count() << " ms";
    held.release();
    std::vector<uint64_t> order = finishOrder(workers);
    ASSERT_EQ(order.size(), kCrowd + 1);
    EXPECT_EQ(std::find(order.begin(), order.end(), 1000u) - order.begin(), 1);
}

}
