// lobbyd: the lobby server and the community web service; see --help.
#include "servers/lobbyd/AccountSeeding.h"
#include "servers/lobbyd/LobbyServer.h"
#include "servers/lobbyd/WebService.h"
#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/locations/CgLocationMgr.h"
#include "foundation/core/SuiteVersion.h"
#include "platform/http/HttpServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {
lobbyd::LobbyServer* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

const char* kUsage =
    "usage: lobbyd [--port N] [--bind ADDRESS] [--web-port N] [--web-bind ADDRESS]\n"
    "              [--database FILE] [--locations FILE] [--ticket-key FILE]\n"
    "              [--gamed GAME=HOST:PORT,...] [--tls-cert FILE --tls-key FILE]\n"
    "              [--demo-name NAME] [--demo-password TEXT] [--version TEXT] [--welcome TEXT]\n"
    "              [--ticket-seconds N] [--login-threads N] [--fan-out-threads N] [--max-frames N] [--quiet]\n"
    "              [--max-input-bytes N] [--frame-deadline-ms N] [--max-connections N] [--max-per-address N]\n"
    "       lobbyd --add-user NAME [--database FILE]   (the password is read from standard input)\n"
    "  --port N          the lobby port (default 1717); game servers link to it too\n"
    "  --web-port N      the community web service (default 8080)\n"
    "  --gamed LIST      where each game's server listens, e.g. lord=127.0.0.1:7101\n"
    "  --tls-cert/--tls-key  PEM files; any address but loopback speaks TLS 1.3\n"
    "  --welcome TEXT    the system message each player gets after logging in\n"
    "  --no-link-needed  hand out seats even while a game server has no link\n"
    "  --fan-out-threads N  threads beside the loop that write a room's presence\n"
    "                    changes (default 3; 0: the loop alone)\n"
    "  --fast-hash       cheapest password hashing (tests and benchmarks only)\n";

int addUser(const lobbyd::LobbyConfig& config, lobbyd::AccountStore& store)
{
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    std::string reason;
    uint32_t id = 0;
    auto cost = config.fastHash ? lobbyd::HashCost::minimal() : lobbyd::HashCost::interactive();
    // The operator may name staff accounts with the reserved words.
    switch (store.create(config.addUser, password, cost, &id, &reason, false, true)) {
    case lobbyd::AccountStore::CreateResult::Created:
        std::printf("lobbyd: account %s created (user id %u)\n", config.addUser.c_str(), id);
        return 0;
    case lobbyd::AccountStore::CreateResult::Duplicate:
        std::fprintf(stderr, "lobbyd: the name %s is taken\n", config.addUser.c_str());
        return 1;
    case lobbyd::AccountStore::CreateResult::Invalid:
        std::fprintf(stderr, "lobbyd: %s\n", reason.c_str());
        return 1;
    case lobbyd::AccountStore::CreateResult::Failed:
        break;
    }
    std::fprintf(stderr, "lobbyd: the account could not be written\n");
    return 1;
}
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    lobbyd::LobbyConfig config;
    std::string error;
    if (!config.parse(argc, argv, error)) {
        std::fprintf(stderr, "lobbyd: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    auto store = lobbyd::AccountStore::open(config.database, error);
    if (!store) {
        std::fprintf(stderr, "lobbyd: cannot open the database %s: %s\n", config.database.c_str(), error.c_str());
        return 1;
    }
    if (!config.addUser.empty())
        return addUser(config, *store);

    lobbyd::HashCost cost = config.fastHash ? lobbyd::HashCost::minimal() : lobbyd::HashCost::interactive();
    if (!lobbyd::seedAccounts(*store, config.demoName, config.demoPassword, cost, error)) {
        std::fprintf(stderr, "lobbyd: %s\n", error.c_str());
        return 1;
    }
    CgLocationMgr tree;
    std::filesystem::path locations(config.locations);
    std::string base = locations.has_parent_path() ? locations.parent_path().parent_path().string() : std::string();
    if (!tree.load(config.locations.c_str(), base)) {
        std::fprintf(stderr, "lobbyd: cannot read the location tree %s\n", config.locations.c_str());
        return 1;
    }
    std::string keyPath = config.ticketKeyPath.empty() ? servers::defaultTicketKeyPath() : config.ticketKeyPath;
    auto key = servers::TicketKey::loadOrCreate(keyPath, true);
    if (!key) {
        std::fprintf(stderr, "lobbyd: cannot read or create the ticket key %s\n", keyPath.c_str());
        return 1;
    }
    std::map<std::string, lobbyd::GamedEndpoint> gamed;
    config.gamedEndpoints(gamed, error);
    registerLobbyCommands();
    registerLinkCommands();

    auto webStore = lobbyd::AccountStore::open(config.database, error);
    std::string version = config.version.empty() ? NzFoundation::kSuiteVersion : config.version;
    // Both doors that check passwords count wrong ones together.
    auto guesses = std::make_shared<lobbyd::GuessLimiter>();
    lobbyd::WebService web(std::move(webStore), lobbyd::WebOptions{version, cost, 600, guesses});
    platform::http::HttpServer http([&web](const platform::http::Request& r) { return web.handle(r); });
    if (!http.listen(config.webBind, config.webPort)) {
        std::fprintf(stderr, "lobbyd: cannot listen for the web service on %s:%u\n", config.webBind.c_str(),
                     config.webPort);
        return 1;
    }

    lobbyd::LobbyServer server(config, std::move(store), tree, *key, gamed);
    server.shareGuesses(guesses);
    if (!server.listen(&error)) {
        std::fprintf(stderr, "lobbyd: %s\n", error.c_str());
        return 1;
    }
    http.start();
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::printf("lobbyd: lobby on %s:%u%s, web service on %s:%u, %zu locations\n", config.bindAddress.c_str(),
                server.port(), config.wantsTls() ? " (TLS 1.3)" : "", config.webBind.c_str(), http.port(),
                tree.nodeCount());
    std::fflush(stdout);
    server.run();
    g_server = nullptr;
    http.stop();
    std::printf("lobbyd: stopped\n");
    return 0;
}
