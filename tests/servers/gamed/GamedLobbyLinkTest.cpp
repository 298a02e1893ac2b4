// gamed's link to the lobby server against a stand-in lobby that takes its
// time to acknowledge: a backlog of hand reports goes out a window at a time.
#include "GamedTestFixture.h"

#include "servers/common/FrameServer.h"
#include "servers/common/LinkCommands.h"
#include "servers/gamed/LobbyLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr uint64_t kBacklog = 40;
const char* const kChallenge = "c0ffee";

// Welcomes a link that signs its challenge, then acknowledges five reports
// a moment after sixteen wait, and everything once the last one is in. A
// link that does not wait for acknowledgements has more in flight meanwhile.
class SlowLobby : public servers::FrameServerHandler {
public:
    explicit SlowLobby(const servers::TicketKey& key) : m_key(key) {}

    servers::FrameServer frames{*this, servers::FrameServerOptions{"lobby", 100000, true, {}, 0}};

    void onCommand(servers::FrameConnection& conn, NzMessaging::CzCommand& command, uint32_t) override
    {
        if (auto* hello = dynamic_cast<CmLinkHello*>(&command)) {
            if (hello->proof.empty()) {
                CmLinkChallenge challenge;
                challenge.challenge = NzFoundation::CzString(kChallenge);
                frames.send(conn, challenge);
            } else if (hello->proof.utf8() == linkProof(m_key, hello->source.utf8(), kChallenge)) {
                CmLinkWelcome welcome;
                frames.send(conn, welcome);
            }
            return;
        }
        auto* report = dynamic_cast<CmLinkHandReport*>(&command);
        if (!report)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        received = std::max(received, report->number);
        maxInFlight = std::max(maxInFlight, received - acked);
        if (received == kBacklog)
            acknowledge(conn, received);
        else if (received - acked >= 16 && !m_ackDue) {
            m_ackDue = true;
            frames.schedule(20, [this, &conn] {
                std::lock_guard<std::mutex> later(m_mutex);
                m_ackDue = false;
                acknowledge(conn, std::min(acked + 5, received));
            });
        }
    }
    void acknowledge(servers::FrameConnection& conn, uint64_t upTo)
    {
        if (upTo <= acked)
            return;
        acked = upTo;
        CmLinkHandAck ack;
        ack.number = acked;
        frames.send(conn, ack);
        m_changed.notify_all();
    }
    void onClosed(servers::FrameConnection&) override {}

    bool waitAllAcknowledged(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return acked == kBacklog; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t received = 0, acked = 0, maxInFlight = 0;

private:
    bool m_ackDue = false;
    const servers::TicketKey& m_key;
};

class NoPlayers : public servers::FrameServerHandler {
public:
    void onCommand(servers::FrameConnection&, NzMessaging::CzCommand&, uint32_t) override {}
    void onClosed(servers::FrameConnection&) override {}
};

TEST(GamedLobbyLink, ABacklogOfReportsGoesOutAWindowAtATime)
{
    registerLinkCommands();
    const servers::TicketKey key = gamedtest::testKey();
    SlowLobby lobby(key);
    ASSERT_TRUE(lobby.frames.listen("127.0.0.1", 0));
    std::thread lobbyThread([&] { lobby.frames.run(); });

    NoPlayers players;
    servers::FrameServer frames(players, servers::FrameServerOptions{"gamed", 200, true, {}, 0});
    ASSERT_TRUE(frames.listen("127.0.0.1", 0));
    gamed::LobbyLink link(frames, key, "lord@127.0.0.1:1", "127.0.0.1", lobby.frames.port());
    // The hands ended while the lobby server was away: all queued before the link is up.
    frames.schedule(0, [&] {
        for (uint64_t n = 0; n < kBacklog; ++n)
            link.reportHand({{7, 1, 0}});
        link.start();
    });
    std::thread gamedThread([&] { frames.run(); });

    bool done = lobby.waitAllAcknowledged(20000);
    frames.stop();
    gamedThread.join();
    lobby.frames.stop();
    lobbyThread.join();
    ASSERT_TRUE(done) << "acknowledged " << lobby.acked << " of " << kBacklog;
    EXPECT_EQ(lobby.maxInFlight, gamed::LobbyLink::kReportsInFlight);
}

}
