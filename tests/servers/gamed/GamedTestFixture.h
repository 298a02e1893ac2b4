#pragma once
// A real GameServer on loopback in a thread of the test, with scripted players.
#include "LordTestClient.h"
#include "MahjongTestClient.h"

#include "servers/gamed/GameServer.h"
#include "servers/gamed/TableGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

namespace gamedtest {

constexpr int kHandTimeoutMs = 30000;

inline servers::TicketKey testKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return servers::TicketKey::fromBytes(bytes);
}

// True when the player received this notice code.
inline bool noticed(const LordTestClient& p, uint32_t code)
{
    return std::find(p.notices.begin(), p.notices.end(), code) != p.notices.end();
}

class GamedTest : public ::testing::Test {
protected:
    void start(gamed::ServerConfig config = {}, const std::string& game = "lord")
    {
        config.game = game;
        config.port = 0;
        if (config.seed == 0)
            config.seed = 1234;
        config.quiet = true;
        gamed::registerServerCommands(game);
        m_server = std::make_unique<gamed::GameServer>(config, m_key);
        ASSERT_TRUE(m_server->listen());
        m_thread = std::thread([this] { m_server->run(); });
    }

    void TearDown() override
    {
        if (m_server) {
            m_server->stop();
            m_thread.join();
        }
    }

    template <class Client = LordTestClient>
    std::unique_ptr<Client> player(uint32_t userId, uint32_t table, uint32_t seat)
    {
        auto c = std::make_unique<Client>(m_server->port(), userId, m_key);
        EXPECT_TRUE(c->connect());
        c->join(table, seat);
        return c;
    }

    // Polls every player until done() holds.
    static bool pollAll(const std::vector<GamedTestClient*>& players, const std::function<bool()>& done, int timeoutMs)
    {
        return players.front()->pollUntil(
            [&] {
                for (size_t i = 1; i < players.size(); ++i)
                    players[i]->poll();
                return done();
            },
            timeoutMs);
    }
    template <class Client>
    static bool pollAll(const std::vector<Client*>& players, const std::function<bool()>& done, int timeoutMs)
    {
        return pollAll(std::vector<GamedTestClient*>(players.begin(), players.end()), done, timeoutMs);
    }
    static bool pollAll(std::initializer_list<GamedTestClient*> players, const std::function<bool()>& done,
                        int timeoutMs)
    {
        return pollAll(std::vector<GamedTestClient*>(players), done, timeoutMs);
    }

    static gamed::ServerConfig fastConfig()
    {
        gamed::ServerConfig c;
        c.botWaitMs = 50;
        c.botActMs = 1;
        c.nextHandDelayMs = 20;
        return c;
    }

    // Every seat is a scripted player's: no server-side players fill seats.
    // On a loaded machine they would take seats whose joins are still on
    // their way, start the hand, and the late joins would be refused.
    static gamed::ServerConfig fullTableConfig()
    {
        gamed::ServerConfig c = fastConfig();
        c.botWaitMs = 600000;
        return c;
    }

    servers::TicketKey m_key = testKey();
    std::unique_ptr<gamed::GameServer> m_server;
    std::thread m_thread;
};

}
