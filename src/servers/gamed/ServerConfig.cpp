/*
 * Binds the command-line options of a gamed process to the fields of its settings, with the
 * accepted range beside each number's name.
 */
#include "servers/gamed/ServerConfig.h"

#include "servers/common/CommandLine.h"

namespace gamed {

bool ServerConfig::parse(int argc, char** argv, std::string& error)
{
    // The upper bounds leave room for later arithmetic: 600 turn seconds become 600000 ms in
    // Table::turnMs(), and a wealth of 2^62 still leaves half of int64_t's positive range for
    // scores.
    return servers::CommandLine()
        .flag("--quiet", quiet)
        .text("--game", game)
        .text("--bind", bindAddress)
        .text("--ticket-key", ticketKeyPath)
        .text("--port-file", portFile)
        .frameLimits(limits)
        .text("--lobby", lobby)
        .text("--locations", locations)
        .text("--lobby-ca", lobbyCaFile)
        .number("--port", 0, 65535, port)
        .number("--bot-wait-ms", 0, 600000, botWaitMs)
        .number("--bot-act-ms", 0, 60000, botActMs)
        .number("--turn-seconds", 1, 600, turnSeconds)
        .number("--next-hand-ms", 0, 600000, nextHandDelayMs)
        .number("--rule-mode", 0, 1, ruleMode)
        .number("--trick-pause-ms", 0, 60000, trickPauseMs)
        .number("--start-wealth", 0, 1ull << 62, startWealth)
        .number("--min-wealth", 0, 1ull << 62, minWealth)
        .number("--max-frames", 1, 100000, maxFramesPerSecond)
        .number("--seed", 0, UINT64_MAX, seed)
        .parse(argc, argv, error);
}

}
