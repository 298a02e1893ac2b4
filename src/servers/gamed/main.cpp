// gamed: the game server of one game. Many tables on one port; see --help.
#include "servers/gamed/GameServer.h"
#include "servers/gamed/TableGame.h"

#include "foundation/core/CzLog.h"
#include "foundation/commands/CmUserInfoOp.h"

#include "servers/common/PortFile.h"

#include "servers/common/CommandLine.h"
#include "platform/os/FileLimit.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {
// The server that a signal stops. It is null except while main is about to run the server or is
// running it, and a signal at other times does nothing.
gamed::GameServer* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

// The defaults written here are plain text and do not follow ServerConfig; a changed default must
// be changed here too. The frame limits and the --help line are appended by usage().
const char* kUsage =
    "usage: gamed --game lord|mahjong|pig|crest|ladder|dice [--port N] [--bind ADDRESS] [--ticket-key FILE]\n"
    "             [--bot-wait-ms N] [--bot-act-ms N] [--turn-seconds N] [--verify-seconds N] [--next-hand-ms N]\n"
    "             [--start-wealth N] [--min-wealth N] [--seed N] [--quiet] [--port-file FILE] [--max-frames N]\n"
    "             [--max-input-bytes N] [--frame-deadline-ms N] [--max-connections N] [--max-per-address N]\n"
    "             [--lobby HOST:PORT] [--lobby-ca FILE] [--locations FILE]\n"
    "             [--rule-mode N] [--trick-pause-ms N]\n"
    "  --game NAME         the game whose tables it hosts (default lord)\n"
    "  --port N            TCP port (default 0: a free one)\n"
    "  --bind ADDRESS      address to listen on (default 127.0.0.1)\n"
    "  --ticket-key FILE   the seat-ticket key shared with the lobby server\n"
    "  --bot-wait-ms N     how long a seat stays empty before a server-side player takes it (default 3000)\n"
    "  --bot-act-ms N      a server-side player's thinking time (default 700)\n"
    "  --turn-seconds N    a player's time for one turn before the server plays for the seat (default 20)\n"
    "  --verify-seconds N  a seated player's time to ready once the table is full (one under\n"
    "                      take-over when the hand ended: a turn's time at most), or a mahjong\n"
    "                      player's to answer the start request (default 30)\n"
    "  --next-hand-ms N    from the scores to the next hand (default 2000)\n"
    "  --start-wealth N    wealth of a user it has not seen before (default 10000)\n"
    "  --min-wealth N      below this a join is refused (default 0)\n"
    "  --seed N            fixed deals (default 0: a random seed per table)\n"
    "  --quiet             no log line per connection\n"
    "  --port-file FILE    write the port it listens on to FILE (for --port 0)\n"
    "  --max-frames N      frames a connection may send a second (default 200)\n"
    "  --lobby HOST:PORT   take users' wealth from the lobby server and report hands to it\n"
    "  --lobby-ca FILE     a lobby server not on loopback speaks TLS; its certificate's CA\n"
    "  --locations FILE    the lobby's location tree, which names the chairs\n"
    "  --rule-mode N       the tables' rule variant: pig 1 plays with two decks\n"
    "  --trick-pause-ms N  how long clients show a finished trick before play goes on\n";

// The limits come from a freshly built ServerConfig, so the help shows the defaults and not the
// values given on the command line.
std::string usage()
{
    return kUsage + servers::CommandLine::frameLimitsHelp(gamed::ServerConfig().limits) + "  --help                    this text\n";
}
}

// Exits with 0 after --help or an ordinary stop, with 2 for a command line it cannot use, and with
// 1 when the key, the location tree, the port or the port file fails.
int main(int argc, char** argv)
{
    // Looked for ahead of parsing, so --help works even beside options that parse would reject.
    // Help goes to stdout, while the usage after an error goes to stderr.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
    gamed::ServerConfig config;
    std::string error;
    if (!config.parse(argc, argv, error)) {
        std::fprintf(stderr, "gamed: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    // One descriptor a connection: as many as the system lets this process have.
    platform::os::raiseOpenFileLimit();
    if (!gamed::isHostedGame(config.game)) {
        std::fprintf(stderr, "gamed: no game named \"%s\"\n", config.game.c_str());
        return 2;
    }
    std::string keyPath = config.ticketKeyPath.empty() ? servers::defaultTicketKeyPath() : config.ticketKeyPath;
    auto key = servers::TicketKey::loadOrCreate(keyPath, true);
    if (!key) {
        std::fprintf(stderr, "gamed: cannot read or create the ticket key %s\n", keyPath.c_str());
        return 1;
    }
    gamed::registerServerCommands(config.game);

    gamed::GameServer server(config, *key);
    if (!config.locations.empty() && !server.useLocations(config.locations)) {
        std::fprintf(stderr, "gamed: cannot read the location tree %s\n", config.locations.c_str());
        return 1;
    }
    if (!server.listen()) {
        std::fprintf(stderr, "gamed: cannot listen on %s:%u\n", config.bindAddress.c_str(), config.port);
        return 1;
    }
    // Written only after listen has succeeded: with --port 0 the real port is known from then on,
    // and it comes from server.port(), not from the configuration.
    if (!config.portFile.empty() && !servers::writePortFile(config.portFile, server.port())) {
        std::fprintf(stderr, "gamed: cannot write the port file %s\n", config.portFile.c_str());
        return 1;
    }
    if (!config.lobby.empty()) {
        // The last colon splits, so a host part may hold colons itself: a:b:7000 gives host a:b
        // and port 7000. A missing colon counts as port 0 and is refused like text that is no
        // number or a port above 65535, such as 70000.
        size_t colon = config.lobby.rfind(':');
        unsigned long lobbyPort = colon == std::string::npos ? 0 : std::strtoul(config.lobby.c_str() + colon + 1, nullptr, 10);
        if (lobbyPort == 0 || lobbyPort > 65535) {
            std::fprintf(stderr, "gamed: --lobby wants HOST:PORT\n");
            return 2;
        }
        server.useLobby(config.lobby.substr(0, colon), static_cast<uint16_t>(lobbyPort), config.lobbyCaFile);
    }
    // Set before the handlers are installed; in the other order a signal arriving in between would
    // be swallowed and the server would start regardless.
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::printf("gamed: %s tables on %s:%u\n", config.game.c_str(), config.bindAddress.c_str(), server.port());
    // Stdout into a pipe or file is usually buffered in blocks, so without the flush a program
    // waiting for this line would not see it while the server runs.
    std::fflush(stdout);
    server.run();
    // The handlers stay installed, so the pointer must be null before the server object is
    // destroyed at the end of main.
    g_server = nullptr;
    std::printf("gamed: stopped\n");
    return 0;
}
