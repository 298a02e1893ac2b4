#include "foundation/messaging/CzMessage.h"

#include "foundation/core/CzClassRegistry.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzCommandCache.h"


namespace NzMessaging {

using NzFoundation::CzByteStream;
using NzFoundation::CzClassRegistry;

namespace {
const NzFoundation::CzLogCategory kMessageLog{4, 75};

// A varint at pos, read by the rules of CzByteStream::readVarint.
bool readVarintAt(const uint8_t* bytes, size_t length, size_t& pos, uint32_t& out)
{
    uint32_t value = 0;
    unsigned shift = 0;
    uint8_t byte;
    do {
        if (pos >= length)
            return false;
        byte = bytes[pos++];
        value |= static_cast<uint32_t>(byte & 0x7F) << (shift % 32);
        shift += 7;
    } while (byte & 0x80);
    out = value;
    return true;
}
}

void CzCommandReleaser::operator()(CzCommand* command) const
{
    CzMessage::releaseCommand(command);
}

void CzMessage::reset()
{
    body.clear();
    type = 0;
    payloadLength = 0;
    userId = 0;
    flag = 0;
}

void CzMessage::setCommand(CzCommand& command)
{
    body.writeU32(command.getClassId());
    command.serialize(body);
}

void CzMessage::encode(CzByteStream& out)
{
    type = 1;
    payloadLength = static_cast<uint32_t>(CzByteStream::varintSize(userId) + 1 + body.size());
    out.writeU8(kMagic);
    out.writeU8(type);
    out.writeU32(payloadLength);
    out.writeVarint(userId);
    out.writeU8(flag);
    out.writeBytes(body.data(), body.size());
}

bool CzMessage::decode(const uint8_t* payload, size_t length)
{
    // The user id and the flag are read in place; only the commands are copied.
    size_t pos = 0;
    bool ok = readVarintAt(payload, length, pos, userId);
    if (pos < length)
        flag = payload[pos++];
    else
        ok = false;
    body.clear();
    if (ok)
        body.writeBytes(payload + pos, length - pos);
    return ok;
}

namespace {
// Only classes derived from CzCommand are commands (the base itself is not).
bool isCommandClass(const NzFoundation::CzRuntimeClass& record)
{
    const uint32_t commandId = CzCommand::runtimeClass().classId;
    for (const NzFoundation::CzRuntimeClass* base = record.base; base; base = base->base)
        if (base->classId == commandId)
            return true;
    return false;
}
}

namespace {
// A command of a class this thread keeps none of, from its class's pool after
// the class is checked on its record; null (with a warning for an unknown
// class) when the id names no command class.
CzCommand* takeFromPool(uint32_t classId)
{
    const NzFoundation::CzRuntimeClass* record = CzClassRegistry::instance().find(classId);
    NzFoundation::CzObjectPool* pool = record ? record->pool.load(std::memory_order_acquire) : nullptr;
    if (!pool) {
        NZ_WARN(kMessageLog, "[Warning] CzMessage::getCommand(); Not valid Command,id:[%d]\n", static_cast<int>(classId));
        return nullptr;
    }
    if (!isCommandClass(*record))
        return nullptr;
    CzCommandCache::admit(classId);
    auto* command = static_cast<CzCommand*>(pool->take());
    if (command)
        CzCommandCache::mark(command, classId);
    return command;
}
}

// A command of a class this thread keeps none of, or the end of the body.
CzCommand* CzMessage::getCommandFromPool()
{
    NzFoundation::CzReadCursor in = body.readCursor();
    uint32_t classId = 0;
    if (!in.readU32(classId)) {
        body.moveReadTo(in);
        return nullptr;
    }
    CzCommand* command = takeFromPool(classId);
    if (!command) {
        body.setReadPos(body.size());
        return nullptr;
    }
    if (!command->deserialize(in))
        return failedRead(command);
    body.moveReadTo(in);
    return command;
}

CzCommand* CzMessage::failedRead(CzCommand* command)
{
    NZ_WARN(kMessageLog, "[Warning] CzMessage::getCommand(); load failed,class:[%s]\n", command->getClassName());
    releaseCommand(command);
    body.setReadPos(body.size());
    return nullptr;
}

void CzMessage::giveBack(CzCommand* command)
{
    CzClassRegistry::instance().giveBack(command);
}

int takeFrame(CzByteQueue& queue, CzMessage& message, bool* badHeader)
{
    // The frame is read where it lies in the queue: the lock keeps it there,
    // and the message copies only the commands.
    NzFoundation::CzScopedLock lock(queue.lock());
    const size_t queued = queue.size();
    if (queued < CzMessage::kHeaderSize)
        return kChannelNoData;
    const uint8_t* header = queue.front();
    message.reset();
    if (header[0] != CzMessage::kMagic) {
        if (badHeader)
            *badHeader = true;
        return kChannelError;
    }
    message.type = header[1];
    message.payloadLength = uint32_t(header[2]) | (uint32_t(header[3]) << 8) | (uint32_t(header[4]) << 16)
                            | (uint32_t(header[5]) << 24);
    if (message.payloadLength == 0 || message.payloadLength > CzMessage::kMaxPayload) {
        NZ_WARN(kMessageLog, "[Warning] CzMsgChannel::getMsgFromQue(); bodySize:[%d]\n",
                static_cast<int>(message.payloadLength));
        return kChannelError;
    }
    if (message.payloadLength > queued - CzMessage::kHeaderSize)
        return kChannelNoData;
    if (!message.decode(header + CzMessage::kHeaderSize, message.payloadLength)) {
        NZ_WARN(kMessageLog, "[Warning] CzMsgChannel::getMsgFromQue(); extract body error\n");
        return kChannelError;
    }
    queue.dropFront(CzMessage::kHeaderSize + message.payloadLength);
    return kChannelOk;
}

}
