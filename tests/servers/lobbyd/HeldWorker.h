#pragma once
// A first job that holds the only worker of a LoginWorkers pool until
// released, so that what is queued behind it waits however fast the machine.

#include "servers/lobbyd/LoginWorkers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

class HeldWorker {
public:
    HeldWorker(lobbyd::LoginWorkers& workers, lobbyd::LoginWorkers::Job first)
    {
        std::shared_future<void> gate = m_release.get_future().share();
        first.finished = [gate](lobbyd::LoginWorkers::Job&) { gate.wait(); };
        EXPECT_EQ(workers.submit(std::move(first)), lobbyd::LoginWorkers::Submitted::Queued);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (workers.queued() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HeldWorker() { release(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    void release()
    {
        if (!m_released)
            m_release.set_value();
        m_released = true;
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
};
