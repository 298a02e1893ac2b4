#include "foundation/commands/CommonCommands.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/core/CzClassRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

void CmJoinGameCmd::writeFields(CzByteStream& s) const
{
    s.writeVarint(m_nChairId).writeVarint(m_index).writeString(m_checkString);
}

bool CmJoinGameCmd::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(m_nChairId);
    ok = s.readVarint(m_index) && ok;
    return s.readString(m_checkString) && ok;
}

namespace {
std::atomic<uint32_t> g_seatForm{4};
}

void CmJoinGameCmdOp::setProcessSeatForm(uint32_t seats)
{
    g_seatForm.store(std::clamp<uint32_t>(seats, 1, kMaxSeats));
}

uint32_t CmJoinGameCmdOp::processSeatForm()
{
    return g_seatForm.load();
}

void CmJoinGameCmdOp::writeFields(CzByteStream& s) const
{
    s.writeVarintArray(m_seats, std::min(m_seatCount, kMaxSeats));
    s.writeU32(m_userId).writeU32(m_chairId).writeU32(m_chatRoomId);
}

namespace {
// The seat array has no count on the wire, but it is all that precedes the
// three words at the body's end, and varints delimit themselves: count them.
// 0 when the bytes before the words are not whole varints or too many.
uint32_t seatsInBody(const CzReadCursor& s)
{
    if (s.remaining() < 12)
        return 0;
    const uint8_t* p = s.position();
    const uint32_t arrayBytes = s.remaining() - 12;
    uint32_t seats = 0;
    uint32_t run = 0;
    for (uint32_t i = 0; i < arrayBytes; ++i) {
        if (++run > 5)
            return 0;
        if (p[i] < 0x80) {
            run = 0;
            if (++seats > CmJoinGameCmdOp::kMaxSeats)
                return 0;
        }
    }
    return run == 0 ? seats : 0;
}
}

bool CmJoinGameCmdOp::readFields(CzReadCursor& s)
{
    // Both forms are read: four seats from most game clients, ten from the
    // lobby's peers and the sevens game. A body that matches neither is read
    // in the program's own form; a short one shows in the words behind it.
    if (uint32_t seats = seatsInBody(s); seats == 4 || seats == kMaxSeats)
        m_seatCount = seats;
    s.readVarintArray(m_seats, std::min(m_seatCount, kMaxSeats));
    bool ok = s.readU32(m_userId);
    ok = s.readU32(m_chairId) && ok;
    return s.readU32(m_chatRoomId) && ok;
}

void CmSrvInfo::writeFields(CzByteStream& s) const
{
    // The address is kept in network byte order: its first byte in memory is the
    // first dotted part, and so it is on the wire.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&m_srvAddress);
    s.writeBytes(bytes, 4);
    s.writeU16(srvPort).writeVarint(chairId).writeString(m_ticket);
}

bool CmSrvInfo::readFields(CzReadCursor& s)
{
    uint8_t bytes[4] = {};
    bool ok = s.readBytes(bytes, 4);
    std::memcpy(&m_srvAddress, bytes, 4);
    ok = s.readU16(srvPort) && ok;
    ok = s.readVarint(chairId) && ok;
    if (s.remaining() > 0) // the ticket is optional for older senders
        ok = s.readString(m_ticket) && ok;
    return ok;
}

void CmUserInfo::writeFields(CzByteStream& s) const
{
    s.writeVarint(userId).writeU32(infoMask).writeU32(reserved);
}

bool CmUserInfo::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(userId);
    ok = s.readU32(infoMask) && ok;
    return s.readU32(reserved) && ok;
}

void CmThrownMsg::writeFields(CzByteStream& s) const
{
    s.writeVarint(m_msgId).writeString(text1).writeString(text2);
}

bool CmThrownMsg::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(m_msgId);
    ok = s.readString(text1) && ok;
    return s.readString(text2) && ok;
}

void CmNeedReconnect::writeFields(CzByteStream& s) const
{
    s.writeVarint(value1).writeVarint(value2);
}

bool CmNeedReconnect::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(value1);
    return s.readVarint(value2) && ok;
}

void CmChat::writeFields(CzByteStream& s) const
{
    for (uint32_t w : m_words)
        s.writeU32(w);
    s.writeString(m_name).writeString(m_text).writeU32(m_tail);
}

bool CmChat::readFields(CzReadCursor& s)
{
    bool ok = true;
    for (uint32_t& w : m_words)
        ok = s.readU32(w) && ok;
    ok = s.readString(m_name) && ok;
    ok = s.readString(m_text) && ok;
    return s.readU32(m_tail) && ok;
}

void CmChatError::writeFields(CzByteStream& s) const
{
    s.writeString(m_text).writeU32(m_code);
}

bool CmChatError::readFields(CzReadCursor& s)
{
    bool ok = s.readString(m_text);
    return s.readU32(m_code) && ok;
}

void CmSlangMsgCmd::writeFields(CzByteStream& s) const
{
    s.writeU8(m_kind).writeU8(m_index).writeString(m_text);
}

bool CmSlangMsgCmd::readFields(CzReadCursor& s)
{
    bool ok = s.readU8(m_kind);
    ok = s.readU8(m_index) && ok;
    return s.readString(m_text) && ok;
}

void registerCommonCommands()
{
    using NzFoundation::CzClassRegistry;
    NzMessaging::registerBaseClasses();
    CzClassRegistry::add<CmChatEnterRoom>();
    CzClassRegistry::add<CmChatEnterTable>();
    CzClassRegistry::add<CmChatExitTable>();
    CzClassRegistry::add<CmChatExitRoom>();
    CzClassRegistry::add<CmChat>();
    CzClassRegistry::add<CmChatError>();
    CzClassRegistry::add<CmJoinGameCmd>();
    CzClassRegistry::add<CmJoinGameCmdOp>();
    CzClassRegistry::add<CmQuitGame>();
    CzClassRegistry::add<CmNeedReconnect>();
    CzClassRegistry::add<CmSrvInfo>();
    CzClassRegistry::add<CmThrownMsg>();
    CzClassRegistry::add<CmUserInfo>();
    CzClassRegistry::add<CmUserInfoOp>();
    CzClassRegistry::add<CmUserLeaveGameServer>();
    CzClassRegistry::add<CmUserLeaveGameServerOp>();
    CzClassRegistry::add<CmReconnect>();
    CzClassRegistry::add<CmUserLeaveThisTable>();
    CzClassRegistry::add<CmSlangMsgCmd>();
}
