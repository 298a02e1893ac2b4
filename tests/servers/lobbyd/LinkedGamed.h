#pragma once
// A game server linked to the lobby server under test, running on its own
// thread until the test ends.

#include "servers/gamed/GameServer.h"
#include "servers/gamed/TableGame.h"

#include <memory>
#include <string>
#include <thread>

class LinkedGamed {
public:
    LinkedGamed() = default;
    LinkedGamed(const LinkedGamed&) = delete;
    LinkedGamed& operator=(const LinkedGamed&) = delete;
    ~LinkedGamed() { stop(); }

    // Quick server players on a loopback port of the system's choosing; a
    // test changes what it needs before start.
    static gamed::ServerConfig config(const std::string& game, uint32_t seed)
    {
        gamed::ServerConfig config;
        config.game = game;
        config.port = 0;
        config.seed = seed;
        config.quiet = true;
        config.botWaitMs = 50;
        config.botActMs = 1;
        return config;
    }

    bool start(const gamed::ServerConfig& config, const servers::TicketKey& key, const std::string& locations,
               uint16_t lobbyPort)
    {
        gamed::registerServerCommands(config.game);
        m_server = std::make_unique<gamed::GameServer>(config, key);
        if (!m_server->useLocations(locations) || !m_server->listen())
            return false;
        m_server->useLobby("127.0.0.1", lobbyPort);
        m_thread = std::thread([this] { m_server->run(); });
        return true;
    }

    void stop()
    {
        if (!m_server)
            return;
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
        m_server.reset();
    }

    uint16_t port() const { return m_server->port(); }

private:
    std::unique_ptr<gamed::GameServer> m_server;
    std::thread m_thread;
};
