/*
 * Moves message frames over a pair of pipe descriptors and parses those descriptors from a command
 * line. Sending encodes a message into a byte stream and pushes it out under one time-out;
 * receiving does a single bounded read, appends the bytes to the shared queue and tries to cut one
 * frame from it. The queue keeps partial frames between calls, so a caller polls until one is
 * complete.
 */
#include "foundation/messaging/CzPipeChannel.h"

#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "platform/os/Process.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace NzMessaging {

namespace os = platform::os;

namespace {
const NzFoundation::CzLogCategory kPipeLog{4, 73};
constexpr size_t kReadChunk = 512;
}

CzPipeChannel::CzPipeChannel() : m_queue(std::make_shared<CzByteQueue>(1024)) {}

CzPipeChannel::CzPipeChannel(int readHandle, int writeHandle)
    : m_queue(std::make_shared<CzByteQueue>(1024)), m_readHandle(readHandle), m_writeHandle(writeHandle)
{
}

int CzPipeChannel::send(CzMessage& message, int timeoutMs)
{
    // Both handles are required although only one is written. 0 counts as missing, because a
    // default-constructed channel holds 0 in both.
    if (m_readHandle <= 0 || m_writeHandle <= 0)
        return -1;
    NzFoundation::CzByteStream out(100);
    message.encode(out);
    long written = writePipeAll(m_writeHandle, out.data(), out.size(), timeoutMs);
    // A frame cut short would corrupt every later frame on the pipe: report it.
    return written == static_cast<long>(out.size()) ? 0 : -1;
}

int CzPipeChannel::receive(CzMessage& message)
{
    if (m_readHandle <= 0 || m_writeHandle <= 0)
        return -1;
    uint8_t buffer[kReadChunk];
    long n = readPipe(m_readHandle, buffer);
    // A frame longer than one chunk is put together over several calls: 1200 bytes need at least
    // three reads, such as 512, 512 and 176.
    if (n > 0)
        m_queue->append(buffer, static_cast<size_t>(n));
    bool badHeader = false;
    int r = takeFrame(*m_queue, message, &badHeader);
    if (badHeader)
        NZ_WARN(kPipeLog, "[Warning] CzMsgChannel::getMsgFromQue(); extract header error\n");
    if (r == kChannelNoData && n == -1)
        return -1; // the other side has gone and no whole frame is left
    return r;
}

long writePipeAll(int handle, const void* data, size_t length, int timeoutMs)
{
    if (handle <= 0)
        return 0;
    using clock = std::chrono::steady_clock;
    // One deadline covers the whole write, so partial progress does not extend it.
    auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    while (written < length) {
        os::PipeResult r = os::writeFd(handle, bytes + written, length - written);
        if (r.status == os::PipeIo::Closed || r.status == os::PipeIo::Error)
            return -1;
        written += r.bytes;
        if (written == length)
            break;
        // Checked only after a write attempt, so a time-out of 0 still tries once. Less than a
        // whole millisecond left truncates to 0 and ends the loop.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0)
            break;
        os::waitWritable(handle, static_cast<int>(left));
    }
    return static_cast<long>(written);
}

long readPipe(int handle, void* buffer)
{
    if (handle <= 0)
        return 0;
    // The caller passes no size, so its buffer must have room for kReadChunk bytes.
    os::PipeResult r = os::readFd(handle, buffer, kReadChunk);
    switch (r.status) {
    case os::PipeIo::Done:
        return static_cast<long>(r.bytes);
    case os::PipeIo::NoData:
        return -6;
    default:
        return -1;
    }
}

bool parsePipeHandles(std::u16string_view commandLine, int& readHandle, int& writeHandle)
{
    if (commandLine.empty())
        return false;
    bool seen = false;
    for (size_t i = 0; i + 1 < commandLine.size(); ++i) {
        if (commandLine[i] != u'-' || (commandLine[i + 1] != u'r' && commandLine[i + 1] != u'w'))
            continue;
        // The number behind the switch, as strtol with base 0 reads it.
        std::string digits;
        // "-r0x1F -w12" gives 31 for reading and 12 for writing: the space ends the first number
        // and the 0x prefix selects base 16. Without digits strtol yields 0, which the channel
        // treats as no handle.
        for (size_t j = i + 2; j < commandLine.size() && commandLine[j] < 0x80; ++j) {
            char c = static_cast<char>(commandLine[j]);
            bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x'
                        || c == 'X' || ((c == '-' || c == '+') && j == i + 2);
            if (!part)
                break;
            digits.push_back(c);
        }
        long value = std::strtol(digits.c_str(), nullptr, 0);
        if (commandLine[i + 1] == u'r')
            readHandle = static_cast<int>(value);
        else
            writeHandle = static_cast<int>(value);
        seen = true;
    }
    return seen;
}

}
