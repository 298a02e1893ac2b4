#pragma once
// What one frame server lets its clients hold: the bytes of a frame not yet
// complete, how long such a frame may take, and how many connections there
// may be (in all and from one address).

#include "foundation/messaging/CzMessage.h"

#include <cstddef>
#include <cstdint>

namespace servers {

struct FrameLimits {
    // Bytes a connection may hold received but not yet framed; a frame that
    // announces more is refused at once. Servers of small commands set far less.
    size_t maxInputBytes = NzMessaging::CzMessage::kHeaderSize + NzMessaging::CzMessage::kMaxPayload;
    // A frame begun must be complete within this, or the connection is closed.
    uint32_t frameDeadlineMs = 10000;
    uint32_t maxConnections = 10000;
    // Players behind one shared address (a café, a campus) each need one.
    uint32_t maxConnectionsPerAddress = 256;

    // For servers whose commands are small by nature (chat lines, moves).
    static FrameLimits forSmallCommands()
    {
        FrameLimits limits;
        limits.maxInputBytes = 16 * 1024;
        return limits;
    }
};

}
