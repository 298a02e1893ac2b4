#pragma once
// One message frame: 0xAB, type (1), u32 payload length, the sender's user id
// as a varint, a flag byte (0), then one or more commands, each its u32 class
// id followed by its body.

#include "foundation/core/CzByteStream.h"
#include "foundation/messaging/CzCommand.h"
#include "foundation/messaging/CzCommandCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace NzMessaging {

class CzByteQueue;

// Gives a received command back to its pool when it goes out of scope.
struct CzCommandReleaser {
    void operator()(CzCommand* command) const;
};
using CzCommandPtr = std::unique_ptr<CzCommand, CzCommandReleaser>;

// Result codes of the channel layer.
enum : int {
    kChannelOk = 0,
    kChannelError = -1,
    kChannelTimeout = -2,
    kChannelClosed = -5,
    kChannelNoData = -6,
};

class CzMessage {
public:
    static constexpr uint8_t kMagic = 0xAB;
    static constexpr size_t kHeaderSize = 6;
    // A frame announcing more than this is refused as broken.
    static constexpr uint32_t kMaxPayload = 4u * 1024 * 1024;

    uint8_t type = 0;
    uint32_t payloadLength = 0;
    uint32_t userId = 0;
    uint8_t flag = 0;
    NzFoundation::CzByteStream body{100};

    void reset();
    // Appends the command's class id and body; call again for more commands.
    void setCommand(CzCommand& command);
    void encode(NzFoundation::CzByteStream& out);
    // Parses a received payload (the bytes behind the 6-byte header).
    bool decode(const uint8_t* payload, size_t length);

    // The next command of the body from its class's pool, or null when the body
    // is used up or broken (an unknown class, a class that is not a command, or a
    // body that fails to decode ends the reading of the frame).
    // A reading thread takes the same classes frame after frame: a command it
    // gave back is read again here in line, everything else out of line.
    CzCommand* getCommand()
    {
        NzFoundation::CzReadCursor in = body.readCursor();
        const uint8_t* p = in.position();
        if (in.remaining() >= 4) {
            const uint32_t classId = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)
                                     | (uint32_t(p[3]) << 24);
            if (CzCommand* command = CzCommandCache::take(classId)) {
                in = NzFoundation::CzReadCursor(p + 4, in.end());
                if (!command->deserialize(in))
                    return failedRead(command);
                body.moveReadTo(in);
                return command;
            }
        }
        return getCommandFromPool();
    }
    CzCommandPtr takeCommand() { return CzCommandPtr(getCommand()); }
    static void releaseCommand(CzCommand* command)
    {
        if (command && !CzCommandCache::keep(command))
            giveBack(command);
    }

private:
    CzCommand* getCommandFromPool();
    // Gives back a command whose body failed and ends the reading of the frame.
    CzCommand* failedRead(CzCommand* command);
    static void giveBack(CzCommand* command);
};

// Takes one whole frame out of a receive queue into message: 0 when a frame
// was taken, -6 while more bytes are needed, -1 when the queue holds something
// that is not a frame (nothing is consumed then; the owner closes the channel).
// On a bad first byte, badHeader (when given) is set to true.
int takeFrame(CzByteQueue& queue, CzMessage& message, bool* badHeader = nullptr);

}
