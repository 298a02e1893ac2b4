// lobbyd: the lobby server and the community web service; see --help.
#include "servers/lobbyd/AccountSeeding.h"
#include "servers/lobbyd/LobbyServer.h"
#include "servers/lobbyd/WebService.h"
#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "atrium/locations/CgLocationMgr.h"
#include "foundation/core/SuiteVersion.h"
#include "platform/http/HttpServer.h"

#include "servers/common/CommandLine.h"
#include "platform/os/FileLimit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {
// The whole-system tests build this program once more with the cheapest
// hashes; what ships hashes at the interactive cost.
#ifdef LOBBYD_TEST_HASH_COST
const lobbyd::HashCost kHashCost = lobbyd::HashCost::minimal();
#else
// The hash cost main() puts into the config; --add-user, the seeded accounts, web registrations
// and the shared workers take it from there.
const lobbyd::HashCost kHashCost = lobbyd::HashCost::interactive();
#endif
// Points at main()'s server only around run(): it is set just before the signal handlers are
// installed and is null again once run() returns, so a late signal finds nothing to stop.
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
    "              [--demo-name NAME] [--version TEXT] [--release FOLDER] [--welcome TEXT]\n"
    "              [--ticket-seconds N] [--login-threads N] [--fan-out-threads N] [--max-frames N] [--quiet]\n"
    "              [--max-input-bytes N] [--frame-deadline-ms N] [--max-connections N] [--max-per-address N]\n"
    "              [--web-max-connections N] [--web-max-per-address N] [--web-idle-ms N] [--web-request-ms N]\n"
    "              [--no-link-needed]\n"
    "       lobbyd --add-user NAME [--database FILE]   (the password is read from standard input)\n"
    "  --port N          the lobby port (default 1717); game servers link to it too\n"
    "  --bind ADDRESS    address of the lobby port (default 127.0.0.1)\n"
    "  --web-port N      the community web service (default 8080)\n"
    "  --web-bind ADDRESS  address of the web service (default 127.0.0.1)\n"
    "  --database FILE   the accounts (default lobbyd.db; created readable by its owner alone)\n"
    "  --locations FILE  the location tree (default LocationCfg/locations.xml)\n"
    "  --ticket-key FILE the seat-ticket key shared with the game and chat servers\n"
    "  --gamed LIST      where each game's server listens, e.g. lord=127.0.0.1:7101\n"
    "  --tls-cert/--tls-key  PEM files; on any address but loopback the lobby port and the\n"
    "                    web service speak TLS 1.3\n"
    "  --demo-name NAME  the demo account made on the first start (default demo; \"\": none);\n"
    "                    its password comes from the environment's LOBBYD_DEMO_PASSWORD\n"
    "  --version TEXT    the version every update.xml answers (default the suite's)\n"
    "  --release FOLDER  hand out the release in FOLDER under /update/: its update.xml files and\n"
    "                    the files they list\n"
    "  --welcome TEXT    the system message each player gets after logging in\n"
    "  --ticket-seconds N  how long a seat or chat ticket stays good (default 600)\n"
    "  --login-threads N threads that check passwords, for the lobby port and the web\n"
    "                    service together (default 2; each check takes 64 MiB)\n"
    "  --fan-out-threads N  threads beside the loop that write a room's presence\n"
    "                    changes (default 3; 0: the loop alone)\n"
    "  --max-frames N    frames a connection may send a second (default 200)\n"
    "  --quiet           no log line per connection\n"
    "  --web-max-connections N  web service connections in all (default 512)\n"
    "  --web-max-per-address N  web service connections from one address (default 32; fewer as it fills)\n"
    "  --web-idle-ms N   time a web connection may stay silent (rounded up to seconds; default 5000)\n"
    "  --web-request-ms N  time a page request may take to arrive whole (default 10000)\n"
    "  --no-link-needed  hand out seats even while a game server has no link\n"
    "  --add-user NAME   create an account (the password on standard input) and exit\n";

std::string usage()
{
    // The limits come from a default-constructed config, so the help shows the built-in values
    // whatever else is on the command line.
    return kUsage + servers::CommandLine::frameLimitsHelp(lobbyd::LobbyConfig().limits) + "  --help                    this text\n";
}

// Creates one account and returns the exit code of the process: 0 when it was created, 1
// otherwise. The password is one line of standard input, which keeps it out of the argument list.
int addUser(const lobbyd::LobbyConfig& config, lobbyd::AccountStore& store)
{
    std::string password;
    std::getline(std::cin, password);
    // getline removes only the line feed; input with CRLF line ends would otherwise leave a
    // carriage return as part of the password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    std::string reason;
    uint32_t id = 0;
    auto cost = config.hashCost;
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
    // Leaves the switch for the message below, so each way through the function ends in a return.
    case lobbyd::AccountStore::CreateResult::Failed:
        break;
    }
    std::fprintf(stderr, "lobbyd: the account could not be written\n");
    return 1;
}
}

int main(int argc, char** argv)
{
    // Looked for before anything else is parsed or opened, so --help works even beside options
    // that would be rejected.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
    lobbyd::LobbyConfig config;
    config.hashCost = kHashCost;
    // The demo password comes by the environment, which other users cannot read
    // (a command line they can); nothing this process starts inherits it.
    if (const char* demoPassword = std::getenv("LOBBYD_DEMO_PASSWORD")) {
        // Taken before the variable is removed, because getenv's pointer need not stay valid after
        // unsetenv.
        config.demoPassword = demoPassword;
        ::unsetenv("LOBBYD_DEMO_PASSWORD");
    }
#ifdef LOBBYD_TEST_SETTINGS
    // Compiled in only with LOBBYD_TEST_SETTINGS; other builds ignore this variable.
    if (const char* hold = std::getenv("LOBBYD_TEST_SEAT_HOLD"))
        config.seatAnswerHold = hold;
#endif
    std::string error;
    if (!config.parse(argc, argv, error)) {
        std::fprintf(stderr, "lobbyd: %s\n%s", error.c_str(), usage().c_str());
        // A bad command line exits with 2, while failures further down exit with 1, so a script
        // can tell the two apart.
        return 2;
    }
    // One descriptor a connection: as many as the system lets this process have.
    platform::os::raiseOpenFileLimit();
    auto store = lobbyd::AccountStore::open(config.database, error);
    if (!store) {
        std::fprintf(stderr, "lobbyd: cannot open the database %s: %s\n", config.database.c_str(), error.c_str());
        return 1;
    }
    // Leaves before the location tree, the ticket key or a port is touched, so adding an account
    // needs only the database.
    if (!config.addUser.empty())
        return addUser(config, *store);

    lobbyd::HashCost cost = config.hashCost;
    // Runs before either port opens, so the demo account is dealt with before the first login can
    // arrive.
    if (!lobbyd::seedAccounts(*store, config.demoName, config.demoPassword, cost, error)) {
        std::fprintf(stderr, "lobbyd: %s\n", error.c_str());
        return 1;
    }
    CgLocationMgr tree;
    std::filesystem::path locations(config.locations);
    // The base is the folder above the one that holds the file:
    // "/srv/lobby/LocationCfg/locations.xml" gives "/srv/lobby". The default
    // "LocationCfg/locations.xml" gives an empty base, as does a bare file name.
    std::string base = locations.has_parent_path() ? locations.parent_path().parent_path().string() : std::string();
    if (!tree.load(config.locations.c_str(), base)) {
        std::fprintf(stderr, "lobbyd: cannot read the location tree %s\n", config.locations.c_str());
        return 1;
    }
    // An empty setting means the common default path. The game and chat servers must use the same
    // key file, or the tickets handed out here would not match theirs.
    std::string keyPath = config.ticketKeyPath.empty() ? servers::defaultTicketKeyPath() : config.ticketKeyPath;
    auto key = servers::TicketKey::loadOrCreate(keyPath, true);
    if (!key) {
        std::fprintf(stderr, "lobbyd: cannot read or create the ticket key %s\n", keyPath.c_str());
        return 1;
    }
    std::map<std::string, lobbyd::GamedEndpoint> gamed;
    config.gamedEndpoints(gamed, error);
    // Both registrations come before the ports open, so no message can arrive ahead of them.
    registerLobbyCommands();
    registerLinkCommands();

    // A second store on the same database file: the web service owns this one and guards it with
    // its own mutex, while the first one moves into the lobby server below. That mutex therefore
    // does not order the lobby's accesses.
    auto webStore = lobbyd::AccountStore::open(config.database, error);
    std::string version = config.version.empty() ? NzFoundation::kSuiteVersion : config.version;
    // Both doors that check passwords count wrong ones together, and share
    // one bound on the hashes running at once.
    auto guesses = std::make_shared<lobbyd::GuessLimiter>();
    // The pool takes its thread count from --login-threads. At two threads and 64 MiB a hash,
    // password checks use about 128 MiB at most, whichever door they came through.
    auto checks = std::make_shared<lobbyd::LoginWorkers>(config.loginThreads, cost);
    lobbyd::WebOptions options;
    options.version = version;
    options.hashCost = cost;
    options.releaseFolder = config.release;
    options.guesses = guesses;
    options.checks = checks;
    lobbyd::WebService web(std::move(webStore), std::move(options));
    platform::http::HttpServerOptions webOptions;
    webOptions.maxConnections = static_cast<int>(config.webMaxConnections);
    webOptions.maxConnectionsPerAddress = static_cast<int>(config.webMaxPerAddress);
    webOptions.idleMs = static_cast<int>(config.webIdleMs);
    webOptions.requestDeadlineMs = static_cast<int>(config.webRequestMs);
    // When this is false the certificate options stay unset and the service speaks plain HTTP.
    if (config.webWantsTls()) {
        // Its forms carry passwords: off loopback, only through TLS, as the lobby port.
        webOptions.tlsCertFile = config.tlsCert;
        webOptions.tlsKeyFile = config.tlsKey;
    }
    // The handler holds the web service by reference, so web must outlive http. Declaring web
    // first ensures it, since locals are destroyed in reverse order.
    platform::http::HttpServer http(
        platform::http::AsyncHandler(
            [&web](const platform::http::Request& r, platform::http::Respond respond) { web.handle(r, std::move(respond)); }),
        webOptions);
    // Checked before listening, so an unusable certificate or key ends the start before the web
    // port is opened.
    if (!http.valid(&error)) {
        std::fprintf(stderr, "lobbyd: the web service's TLS: %s\n", error.c_str());
        return 1;
    }
    // Only claims the port; requests are served after start() below. A port already in use is thus
    // reported before the lobby server is built.
    if (!http.listen(config.webBind, config.webPort)) {
        std::fprintf(stderr, "lobbyd: cannot listen for the web service on %s:%u\n", config.webBind.c_str(),
                     config.webPort);
        return 1;
    }

    // Takes over the first store, so store is empty from here on.
    lobbyd::LobbyServer server(config, std::move(store), tree, *key, gamed);
    // Both objects are handed over before the lobby port listens, so from the first login on its
    // wrong guesses and hashes count together with the web service's.
    server.shareGuesses(guesses);
    server.shareLoginWorkers(checks);
    if (!server.listen(&error)) {
        std::fprintf(stderr, "lobbyd: %s\n", error.c_str());
        return 1;
    }
    // Comes after both ports are open, so no page is served by a process that then gives up over
    // the lobby port.
    if (!http.start()) {
        std::fprintf(stderr, "lobbyd: cannot start the web service\n");
        return 1;
    }
    // Set before the handlers are installed, so the first signal they catch already finds the
    // server.
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::printf("lobbyd: lobby on %s:%u%s, web service on %s:%u%s, %zu locations\n", config.bindAddress.c_str(),
                server.port(), config.wantsTls() ? " (TLS 1.3)" : "", config.webBind.c_str(), http.port(),
                config.webWantsTls() ? " (TLS 1.3)" : "", tree.nodeCount());
    // Output to a pipe or file is buffered; without the flush, a program waiting for this line
    // would not see it while the server runs.
    std::fflush(stdout);
    // Blocks for the life of the process, until onSignal() asks the server to stop.
    server.run();
    g_server = nullptr;
    // The web service goes on answering until the lobby has ended, and is stopped while the
    // objects its handler uses still exist.
    http.stop();
    std::printf("lobbyd: stopped\n");
    return 0;
}
