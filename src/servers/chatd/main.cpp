// chatd: the chat server of the game clients' chat panes; see --help.
#include "servers/chatd/ChatServer.h"

#include "foundation/commands/CommonCommands.h"

#include "servers/common/PortFile.h"

#include "servers/common/CommandLine.h"
#include "platform/os/FileLimit.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
chatd::ChatServer* g_server = nullptr;

// Does nothing but call stop(), which may be called from a signal handler; the final message and
// the teardown wait in main() until run() has returned.
void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

const char* kUsage =
    "usage: chatd [--port N] [--bind ADDRESS] [--ticket-key FILE] [--locations FILE] [--quiet] [--port-file FILE]\n"
    "             [--max-text N] [--line-burst N] [--lines-per-second N] [--max-frames N]\n"
    "  --port N              TCP port (default 20000; 0 picks a free one)\n"
    "  --bind ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --ticket-key FILE     the seat-ticket key shared with the lobby and game servers;\n"
    "                        with it, entering a room or table needs a ticket\n"
    "  --locations FILE      the lobby's LocationCfg/locations.xml, which says each\n"
    "                        chair's table (as gamed takes it)\n"
    "  --max-text N          longest chat line accepted, in UTF-16 units (default 200)\n"
    "  --line-burst N        lines a connection may send at once (default 10)\n"
    "  --lines-per-second N  how fast that allowance comes back (default 5)\n"
    "  --max-frames N        frames a connection may send a second (default 200)\n"
    "  --quiet               no log line per connection\n"
    "  --port-file FILE      write the port it listens on to FILE (for --port 0)\n";

std::string usage()
{
    // The limits shown come from a default ChatConfig, so the help states this server's defaults
    // and not values given on the command line.
    return kUsage + servers::CommandLine::frameLimitsHelp(chatd::ChatConfig().limits) + "  --help                    this text\n";
}
}

int main(int argc, char** argv)
{
    // Looked for before parsing, so --help works anywhere on the line, even beside a bad option or
    // in the place of a value.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
    chatd::ChatConfig config;
    std::string error;
    if (!config.parse(argc, argv, error)) {
        std::fprintf(stderr, "chatd: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    // One descriptor a connection: as many as the system lets this process have.
    platform::os::raiseOpenFileLimit();
    registerCommonCommands();

    std::optional<servers::TicketKey> key;
    if (!config.ticketKeyPath.empty()) {
        key = servers::TicketKey::loadOrCreate(config.ticketKeyPath, true);
        // Going on without the key would leave it empty, and the server would then admit
        // connections without tickets.
        if (!key) {
            std::fprintf(stderr, "chatd: cannot read or create the ticket key %s\n", config.ticketKeyPath.c_str());
            return 1;
        }
    }
    chatd::ChatServer server(config, key);
    // A tree that was asked for must load: otherwise chairs would be split by chair id / 10000,
    // and tickets could be matched to the wrong tables.
    if (!config.locations.empty() && !server.useLocations(config.locations)) {
        std::fprintf(stderr, "chatd: cannot load the location tree %s\n", config.locations.c_str());
        return 1;
    }
    if (!server.listen()) {
        std::fprintf(stderr, "chatd: cannot listen on %s:%u\n", config.bindAddress.c_str(), config.port);
        return 1;
    }
    // Comes after listen(), since with --port 0 the port is not known until then.
    if (!config.portFile.empty() && !servers::writePortFile(config.portFile, server.port())) {
        std::fprintf(stderr, "chatd: cannot write the port file %s\n", config.portFile.c_str());
        return 1;
    }
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::printf("chatd: listening on %s:%u\n", config.bindAddress.c_str(), server.port());
    // Stdout to a pipe or file is buffered and run() blocks, so without the flush a reader would
    // not see this line while the server runs.
    std::fflush(stdout);
    server.run();
    // The handlers stay installed, so the pointer is cleared before server is destroyed at the end
    // of main(); a later signal then finds null.
    g_server = nullptr;
    std::printf("chatd: stopped\n");
    return 0;
}
