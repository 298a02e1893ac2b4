#pragma once
// lobbyd in-process on loopback, on the small location tree of
// LobbyTreeFiles.h: room 1001 (tables 10010000 and 10010004, chairs
// 10010001-3 and 10010005-7) and room 1002, which holds one user. Accounts alice, bob_1 and carol, password
// "secret99"; the game server of landlord is said to be at 127.0.0.1:7101.

#include "LobbyTestClient.h"
#include "TempFolder.h"

#include "servers/lobbyd/LobbyServer.h"
#include "servers/common/SeatTicket.h"

#include "atrium/locations/CgLocationMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

class LobbyFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kRoom = 1001;
    static constexpr uint32_t kSmallRoom = 1002;
    static constexpr uint32_t kTable0 = 10010000;
    static constexpr uint32_t kTable1 = 10010004;
    static constexpr uint16_t kGamedPort = 7101;
    static const char* password() { return "secret99"; }

    void SetUp() override;
    void TearDown() override;
    // Starts the server; tests may change m_config first.
    void start();
    void stopServer();
    std::unique_ptr<LobbyTestClient> client();
    // A connected client logged in as name.
    std::unique_ptr<LobbyTestClient> player(const std::string& name);
    static servers::TicketKey key();
    // A game server's link as gamed makes it: the hello, the challenge, the
    // signed hello. Null when the lobby server does not welcome it.
    std::unique_ptr<LobbyTestClient> link(const std::string& source);
    std::unique_ptr<lobbyd::AccountStore> openStore();

    testsupport::TempFolder m_dir;
    lobbyd::LobbyConfig m_config;
    // The game servers' addresses as configured; a test may clear them first.
    std::map<std::string, lobbyd::GamedEndpoint> m_gamedEndpoints{{"lord", {"127.0.0.1", kGamedPort}}};
    CgLocationMgr m_tree;
    std::unique_ptr<lobbyd::LobbyServer> m_server;
    std::thread m_thread;
    uint16_t m_port = 0;
};
