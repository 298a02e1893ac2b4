// Writing one frame to many sockets on helper threads: every socket gets the
// whole frame once, a full socket reports how much it took, a broken one
// fails, and jobs that follow each other never mix their sockets.
#include "servers/common/FanOutWriter.h"

#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace net = platform::net;
using servers::FanOutWriter;

namespace {

struct Pairs {
    explicit Pairs(size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            int fds[2];
            if (!net::socketPair(fds))
                ADD_FAILURE() << "socket pair " << i;
            writers.push_back(fds[0]);
            readers.push_back(fds[1]);
        }
    }
    ~Pairs()
    {
        for (int fd : writers)
            ::close(fd);
        for (int fd : readers)
            if (fd >= 0)
                ::close(fd);
    }
    std::string drain(size_t i)
    {
        std::string got;
        char buffer[4096];
        net::IoResult r;
        while ((r = net::recvSome(readers[i], buffer, sizeof buffer)).status == net::IoStatus::Done && r.bytes > 0)
            got.append(buffer, r.bytes);
        return got;
    }
    std::vector<int> writers, readers;
};

TEST(FanOutWriter, EverySocketGetsTheWholeFrameOnce)
{
    struct Row {
        const char* name;
        unsigned helpers;
        size_t sockets;
    } rows[] = {
        {"the caller alone", 0, 100},
        {"fewer sockets than a block: no helper woken", 3, 5},
        {"helpers and the caller share blocks", 3, 1000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FanOutWriter writer(r.helpers);
        Pairs pairs(r.sockets);
        // Several jobs in a row, each with its own bytes: none may reach a
        // socket of another job or twice.
        for (int job = 0; job < 20; ++job) {
            std::string frame = "frame " + std::to_string(job) + std::string(static_cast<size_t>(job) * 7, 'x');
            std::vector<FanOutWriter::Outcome> outcomes(r.sockets);
            writer.write(pairs.writers, reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), outcomes);
            for (size_t i = 0; i < r.sockets; ++i) {
                ASSERT_FALSE(outcomes[i].failed) << i;
                ASSERT_EQ(outcomes[i].sent, frame.size()) << i;
                ASSERT_EQ(pairs.drain(i), frame) << "socket " << i << ", job " << job;
            }
        }
    }
}

TEST(FanOutWriter, AFullSocketTakesWhatFitsAndABrokenOneFails)
{
    FanOutWriter writer(2);
    Pairs pairs(200);
    // Socket 10 is full already; socket 20's reader is gone.
    std::vector<uint8_t> filler(4096, 0x55);
    while (net::sendSome(pairs.writers[10], filler.data(), filler.size()).status == net::IoStatus::Done) {
    }
    ::close(pairs.readers[20]);
    pairs.readers[20] = -1;

    std::vector<uint8_t> frame(100);
    std::iota(frame.begin(), frame.end(), uint8_t(1));
    std::vector<FanOutWriter::Outcome> outcomes(pairs.writers.size());
    writer.write(pairs.writers, frame.data(), frame.size(), outcomes);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 10) {
            EXPECT_FALSE(outcomes[i].failed);
            EXPECT_LT(outcomes[i].sent, frame.size());
        } else if (i == 20) {
            EXPECT_TRUE(outcomes[i].failed);
        } else {
            EXPECT_FALSE(outcomes[i].failed);
            EXPECT_EQ(outcomes[i].sent, frame.size());
        }
    }
}

}
