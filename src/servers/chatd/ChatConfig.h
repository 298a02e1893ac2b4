#pragma once
// Settings of one chatd process, from its command line.

#include "servers/common/FrameLimits.h"

#include <cstdint>
#include <string>

namespace chatd {

struct ChatConfig {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 20000;
    uint32_t maxFramesPerSecond = 200;
    // The panes' input box takes 100 characters; a line longer than this
    // (UTF-16 units) did not come from a pane and is refused.
    uint32_t maxTextLength = 200;
    uint32_t maxNameLength = 32; // longer names are cut
    // Lines a connection may send at once, and how fast that allowance returns:
    // one frame may carry many commands, so the frame limit alone would let one
    // client make the server send thousands of lines to every member of a room.
    uint32_t lineBurst = 10;
    uint32_t linesPerSecond = 5;
    bool quiet = false; // no per-connection log lines
    // The shared seat-ticket key; empty: entering needs no ticket.
    std::string ticketKeyPath;
    // The lobby's location tree, which says the table of a ticket's chair;
    // empty: a chair id is table id x 10000 + seat.
    std::string locations;
    // Where to write the port it listens on, once it does (for --port 0).
    std::string portFile;
    servers::FrameLimits limits = servers::FrameLimits::forSmallCommands();

    // Parses "--name value" pairs; false with a message on a bad option.
    bool parse(int argc, char** argv, std::string& error);
};

}
