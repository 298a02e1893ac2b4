/*
 * Runs a real lobby server on its own thread against a temporary tree and account database, and
 * hands tests clients that are connected, logged in or linked as a game server. SetUp fills
 * m_config and creates the accounts but starts nothing, so a test can change the settings before
 * it calls start(). Clients need the port that start() stores.
 */
#include "LobbyFixture.h"
#include "LobbyTreeFiles.h"

#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/core/CzLog.h"

void LobbyFixture::SetUp()
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    registerLobbyCommands();
    registerLinkCommands();
    std::string main = testsupport::writeLobbyTree(m_dir);
    ASSERT_TRUE(m_tree.load(main.c_str(), m_dir.path().string()));
    m_config.port = 0;
    m_config.database = m_dir.file("lobbyd.db");
    m_config.hashCost = lobbyd::HashCost::minimal();
    m_config.quiet = true;
    m_config.requireLink = false;
    m_config.maxFramesPerSecond = 100000;
    auto store = openStore();
    for (const char* name : {"alice", "bob_1", "carol"})
        ASSERT_EQ(store->create(name, password(), lobbyd::HashCost::minimal()), lobbyd::AccountStore::CreateResult::Created);
}

void LobbyFixture::TearDown()
{
    stopServer();
}

std::unique_ptr<lobbyd::AccountStore> LobbyFixture::openStore()
{
    std::string error;
    auto store = lobbyd::AccountStore::open(m_config.database, error);
    EXPECT_TRUE(store) << error;
    return store;
}

// A fixed key (1, 8, 15 and so on, modulo 256), so that link() computes its proof with the same
// key start() gave the server.
servers::TicketKey LobbyFixture::key()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return servers::TicketKey::fromBytes(bytes);
}

void LobbyFixture::start()
{
    m_server = std::make_unique<lobbyd::LobbyServer>(m_config, openStore(), m_tree, key(), m_gamedEndpoints);
    ASSERT_TRUE(m_server->listen());
    m_port = m_server->port();
    // Listening comes before the thread, so the port is known and a client can connect even if
    // run() has not begun.
    m_thread = std::thread([this] { m_server->run(); });
}

// The thread uses m_server, so it must be joined before the server is destroyed. A second call
// does nothing, and start() may follow again.
void LobbyFixture::stopServer()
{
    if (!m_server)
        return;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

std::unique_ptr<LobbyTestClient> LobbyFixture::client()
{
    auto c = std::make_unique<LobbyTestClient>(m_port);
    EXPECT_TRUE(c->connect());
    return c;
}

std::unique_ptr<LobbyTestClient> LobbyFixture::player(const std::string& name)
{
    auto c = client();
    EXPECT_NE(c->login(name, password()), 0u) << name;
    EXPECT_TRUE(c->nextOf<CmSysMsg>()); // the welcome notice comes right behind the login
    return c;
}

std::unique_ptr<LobbyTestClient> LobbyFixture::link(const std::string& source)
{
    auto c = client();
    CmLinkHello hello;
    hello.source = NzFoundation::CzString(source.c_str());
    auto challenge = c->reply(c->send(hello, 0));
    auto* asked = dynamic_cast<CmLinkChallenge*>(challenge.get());
    if (!asked)
        return nullptr;
    // The proof covers the server's challenge, so the first hello goes without one. A missing or
    // different answer at either step gives nullptr.
    hello.proof = NzFoundation::CzString(linkProof(key(), source, asked->challenge.utf8()).c_str());
    auto welcome = c->reply(c->send(hello, 0));
    if (!dynamic_cast<CmLinkWelcome*>(welcome.get()))
        return nullptr;
    return c;
}
