/*
 * Ties each command-line option to the ChatConfig field it fills and gives numbers their accepted
 * range; port may be 0, while the rate and length limits start at 1. No option sets maxNameLength.
 */
#include "servers/chatd/ChatConfig.h"

#include "servers/common/CommandLine.h"

namespace chatd {

bool ChatConfig::parse(int argc, char** argv, std::string& error)
{
    return servers::CommandLine()
        .flag("--quiet", quiet)
        .text("--bind", bindAddress)
        .text("--ticket-key", ticketKeyPath)
        .text("--port-file", portFile)
        .text("--locations", locations)
        .frameLimits(limits)
        .number("--port", 0, 65535, port)
        .number("--max-frames", 1, 100000, maxFramesPerSecond)
        .number("--max-text", 1, 100000, maxTextLength)
        .number("--line-burst", 1, 1000, lineBurst)
        .number("--lines-per-second", 1, 1000, linesPerSecond)
        .parse(argc, argv, error);
}

}
