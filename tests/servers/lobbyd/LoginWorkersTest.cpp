// The password-check queue: addresses are served in turn, one address can
// queue only a few checks, and a cancelled check is never run.
#include "servers/lobbyd/LoginWorkers.h"

#include "servers/lobbyd/PasswordHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    LoginWorkers workers(1, 100, 50);
    for (uint64_t t = 1; t <= 40; ++t)
        ASSERT_EQ(workers.submit(job(t, 0x7F000002)), LoginWorkers::Submitted::Queued);
    ASSERT_EQ(workers.submit(job(1000, 0x7F000003)), LoginWorkers::Submitted::Queued);
    std::vector<uint64_t> order = finishOrder(workers);
    ASSERT_EQ(order.size(), 41u);
    // At most one job of the busy address ran before it and one is its turn.
    auto at = std::find(order.begin(), order.end(), 1000u) - order.begin();
    EXPECT_LE(at, 2);
}

TEST(LoginWorkersTest, OneAddressQueuesOnlyAFewChecks)
{
    constexpr size_t kPerAddress = 3;
    LoginWorkers workers(1, 100, kPerAddress);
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
    LoginWorkers workers(1, 100, 50);
    for (uint64_t t = 1; t <= 30; ++t)
        ASSERT_EQ(workers.submit(job(t, 0x7F000002 + t % 3)), LoginWorkers::Submitted::Queued);
    std::vector<uint64_t> cancelled;
    for (uint64_t t = 1; t <= 30; ++t)
        if (t % 2 == 0 && workers.cancel(t))
            cancelled.push_back(t);
    EXPECT_GE(cancelled.size(), 13u) << "all but those already taken";
    EXPECT_FALSE(workers.cancel(999));
    std::vector<uint64_t> order = finishOrder(workers);
    EXPECT_EQ(order.size(), 30 - cancelled.size());
    for (uint64_t t : cancelled)
        EXPECT_EQ(std::count(order.begin(), order.end(), t), 0) << t;
}

}
