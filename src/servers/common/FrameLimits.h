#pragma once
// What one frame server lets its clients hold: the bytes of a frame not yet
// complete, how long such a frame may take, how long a new connection may
// take to log in or join, how much work its commands may ask for, and how
// many connections there may be (in all and from one address).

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
    // A connection that has not logged in or joined (see FrameServer::settle)
    // is closed after this; a TLS handshake must be done within frameDeadlineMs.
    uint32_t settleDeadlineMs = 15000;
    // Connections from one address that have not logged in or joined yet:
    // silent ones must not crowd out the players behind that address.
    uint32_t maxUnsettledPerAddress = 32;
    // Connections kept for those who have logged in or joined: the others
    // together may hold all the server can take but this many (at most half
    // of it). When they reach that, one of them is closed for a new one: the
    // oldest of the address that holds the most.
    uint32_t reservedForSettled = 1000;
    // Descriptors the process needs beside this server's connections (its
    // files, links, another service's connections): what the open-files
    // limit leaves over caps the connections too.
    uint32_t otherDescriptors = 64;
    // Work one connection may ask for per second: each command costs one
    // unit, handlers charge more for costly ones (FrameServer::charge). A
    // connection that keeps asking for more is closed.
    uint32_t workPerSecond = 2000;
    // Work that may be spent at once, out of what accrued while a connection
    // asked less; never less than twice workPerSecond.
    uint32_t workBurst = 0;

    // For servers whose commands are small by nature (chat lines, moves).
    static FrameLimits forSmallCommands()
    {
        FrameLimits limits;
        limits.maxInputBytes = 16 * 1024;
        return limits;
    }
};

}
