#pragma once
// Message frames over a pair of non-blocking pipe ends: one the lobby writes
// and a game client reads, the other the reverse. Copies of a handle share one
// receive queue. A pipe channel never closes its descriptors: their owner does
// (the lobby's process record, or the game client at exit).

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMessage.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace NzMessaging {

class CzByteQueue;

class CzPipeChannel {
public:
    CzPipeChannel();
    CzPipeChannel(int readHandle, int writeHandle);

    // 0 when the whole frame was written; -1 without both handles, on a broken
    // pipe, or when the time-out ended before the frame was written whole.
    int send(CzMessage& message, int timeoutMs);
    // 0 a frame is in message; -6 none yet; -1 without handles or when the
    // other side has gone (end of file or a broken pipe).
    int receive(CzMessage& message);

    int readHandle() const { return m_readHandle; }
    int writeHandle() const { return m_writeHandle; }

private:
    std::shared_ptr<CzByteQueue> m_queue;
    int m_readHandle = 0;
    int m_writeHandle = 0;
};

// Writes every byte, waiting for room up to timeoutMs in all; the count
// written, or -1 when the pipe broke. A count below length means the time ran out.
long writePipeAll(int handle, const void* data, size_t length, int timeoutMs);
// One read of at most 512 bytes: the count, -6 when no data waits, -1 on end of
// file or any other failure.
long readPipe(int handle, void* buffer);

// Finds "-r" and "-w", each followed by a number (decimal, 0x hexadecimal,
// leading-0 octal); the last occurrence of each wins; a missing switch leaves
// its handle unchanged. True when at least one switch was seen.
bool parsePipeHandles(std::u16string_view commandLine, int& readHandle, int& writeHandle);

}
