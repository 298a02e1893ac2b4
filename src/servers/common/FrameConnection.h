#pragma once
// One client connection of a frame server: the socket, the bytes received but
// not yet framed, the bytes not yet sent, and what the application bound to it
// (a verified user id, and a context such as the table it sits at).

#include "foundation/messaging/CzByteQueue.h"
#include "platform/os/TlsStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace servers {

struct FrameConnection {
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    // A client that lets this much pile up unsent is too slow to keep.
    static constexpr size_t kMaxPendingOut = 1u << 20;

    uint64_t id = 0;
    int fd = -1;
    std::string peer;
    uint32_t peerAddress = 0; // IPv4, network byte order
    NzMessaging::CzByteQueue in{512}; // grows for bigger frames; most connections hold a few bytes
    std::vector<uint8_t> out;
    size_t outHead = 0;
    bool wantWrite = false;
    std::unique_ptr<platform::net::TlsStream> tls; // set when the server speaks TLS
    bool closing = false;

    // Set by the application once it trusts who this is; 0 until then.
    uint32_t userId = 0;
    void* context = nullptr;
    uint32_t slot = kNoSlot;

    // When the frame now arriving began (0: none in progress).
    int64_t frameStartMs = 0;
    int64_t acceptedMs = 0;
    // Logged in or joined: no longer held to the deadline of new connections.
    bool settled = false;
    // Its login waits for its check: not closed to make room (FrameServer::keepPlace).
    bool placeKept = false;

    // Work budget: units left, as of workRefillMs; the rate when it is not
    // the server's (0), such as a trusted peer's that is budgeted elsewhere.
    uint32_t workPerSecond = 0;
    double workCredit = 0;
    int64_t workRefillMs = 0;

    // Flood control: frames in the current one-second window, and this
    // connection's own cap (0: the server's).
    int64_t windowStartMs = 0;
    uint32_t framesInWindow = 0;
    uint32_t maxFramesPerSecond = 0;

    // Frames held while the server's send batch is open (a chain of its
    // pieces; kNoPiece: none), written in one go when the batch closes.
    static constexpr uint32_t kNoPiece = 0xFFFFFFFFu;
    uint32_t heldFirst = kNoPiece;
    uint32_t heldLast = kNoPiece;
    size_t heldBytes = 0;

    size_t pendingOut() const { return out.size() - outHead; }
};

}
