/*
 * Turns the link's commands into bytes and back; a writeFields and its readFields must keep the
 * same fields in the same order, because no field names or tags are written. Signed amounts travel
 * as u64 and are cast back on reading. Some commands end in an optional tail, which the reader
 * detects by bytes remaining after the required fields, so a new field placed before such a tail
 * would shift everything behind it. The hello's proof is made at the bottom, by signing source and
 * challenge with the shared key.
 */
#include "servers/common/LinkCommands.h"

#include "foundation/core/CzClassRegistry.h"

#include <algorithm>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

void CmLinkHello::writeFields(CzByteStream& s) const
{
    s.writeString(source).writeString(proof);
}

bool CmLinkHello::readFields(CzReadCursor& s)
{
    // The proof is read even if the source failed, and `&& ok` carries the first failure into the
    // result.
    bool ok = s.readString(source);
    return s.readString(proof) && ok;
}

void CmLinkChallenge::writeFields(CzByteStream& s) const
{
    s.writeString(challenge);
}

bool CmLinkChallenge::readFields(CzReadCursor& s)
{
    return s.readString(challenge);
}

void CmLinkWelcome::writeFields(CzByteStream& s) const
{
    s.writeU64(lastReport);
}

bool CmLinkWelcome::readFields(CzReadCursor& s)
{
    return s.readU64(lastReport);
}

void CmLinkUserAsk::writeFields(CzByteStream& s) const
{
    s.writeVarint(userId);
    // Chair 0 is sent as nothing at all, so the message ends after the user id.
    if (chairId != 0)
        s.writeVarint(chairId);
}

bool CmLinkUserAsk::readFields(CzReadCursor& s)
{
    // Cleared first, or an object read twice would keep its old chair when the second message
    // names none.
    chairId = 0;
    if (!s.readVarint(userId))
        return false;
    return s.remaining() == 0 || s.readVarint(chairId);
}

void CmLinkUser::writeFields(CzByteStream& s) const
{
    s.writeVarint(userId).writeU8(known).writeString(nickname).writeU64(static_cast<uint64_t>(wealth)).writeU8(seated);
}

bool CmLinkUser::readFields(CzReadCursor& s)
{
    uint64_t w = 0;
    bool ok = s.readVarint(userId);
    ok = s.readU8(known) && ok;
    ok = s.readString(nickname) && ok;
    ok = s.readU64(w) && ok;
    wealth = static_cast<int64_t>(w);
    // A message that ends after the wealth still reads as good and means not seated.
    seated = 0;
    if (ok && s.remaining() != 0)
        ok = s.readU8(seated);
    return ok;
}

void CmLinkHandReport::writeFields(CzByteStream& s) const
{
    // Capped to match readFields, which refuses a whole report whose count is above kMaxSeats.
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(seats.size(), kMaxSeats));
    s.writeU64(number).writeVarint(n);
    for (uint32_t i = 0; i < n; ++i)
        s.writeVarint(seats[i].userId).writeU64(static_cast<uint64_t>(seats[i].delta)).writeVarint(seats[i].experience);
    // One seat with a chair or a result is enough to send the tail for all n seats, since the
    // reader pairs its entries with the seats by position.
    bool placed = false;
    for (uint32_t i = 0; i < n; ++i)
        placed = placed || seats[i].chairId != 0 || seats[i].result != 0;
    if (!placed)
        return;
    s.writeVarint(n);
    for (uint32_t i = 0; i < n; ++i)
        s.writeVarint(seats[i].chairId).writeU8(seats[i].result);
}

bool CmLinkHandReport::readFields(CzReadCursor& s)
{
    uint32_t n = 0;
    // The count is checked before it sizes the vector, so a received number can't ask for more
    // than kMaxSeats entries.
    if (!s.readU64(number) || !s.readVarint(n) || n > kMaxSeats)
        return false;
    // Fresh seats replace any old ones, so chairId and result stay 0 when the tail is absent.
    seats.assign(n, Seat{});
    for (Seat& seat : seats) {
        uint64_t delta = 0;
        if (!s.readVarint(seat.userId) || !s.readU64(delta) || !s.readVarint(seat.experience))
            return false;
        seat.delta = static_cast<int64_t>(delta);
    }
    if (s.remaining() == 0)
        return true; // no chairs named
    uint32_t placed = 0;
    // Both counts must agree: after 3 seats, a tail that says 2 is refused, not applied to the
    // first two.
    if (!s.readVarint(placed) || placed != n)
        return false;
    for (Seat& seat : seats)
        if (!s.readVarint(seat.chairId) || !s.readU8(seat.result))
            return false;
    return true;
}

void CmLinkHandAck::writeFields(CzByteStream& s) const
{
    s.writeU64(number);
}

bool CmLinkHandAck::readFields(CzReadCursor& s)
{
    return s.readU64(number);
}

void CmLinkPlaying::writeFields(CzByteStream& s) const
{
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(players.size(), kMaxUsers));
    s.writeU8(running).writeVarint(n);
    for (uint32_t i = 0; i < n; ++i)
        s.writeVarint(players[i].userId).writeVarint(players[i].chairId);
}

bool CmLinkPlaying::readFields(CzReadCursor& s)
{
    uint32_t n = 0;
    // As with the seats of a hand report, the limit is tested before the count sizes the vector.
    if (!s.readU8(running) || !s.readVarint(n) || n > kMaxUsers)
        return false;
    players.assign(n, Player{});
    for (Player& player : players)
        if (!s.readVarint(player.userId) || !s.readVarint(player.chairId))
            return false;
    return true;
}

void CmLinkSeatLeft::writeFields(CzByteStream& s) const
{
    s.writeVarint(userId).writeVarint(chairId);
}

bool CmLinkSeatLeft::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(userId);
    return s.readVarint(chairId) && ok;
}

std::string linkProofText(const std::string& source, const std::string& challenge)
{
    // Spaces keep it apart from every seat ticket, whose signed text has none.
    return "link " + source + " " + challenge;
}

std::string linkProof(const servers::TicketKey& key, const std::string& source, const std::string& challenge)
{
    return key.mac(linkProofText(source, challenge));
}

void registerLinkCommands()
{
    using NzFoundation::CzClassRegistry;
    CzClassRegistry::add<CmLinkHello>();
    CzClassRegistry::add<CmLinkChallenge>();
    CzClassRegistry::add<CmLinkWelcome>();
    CzClassRegistry::add<CmLinkUserAsk>();
    CzClassRegistry::add<CmLinkUser>();
    CzClassRegistry::add<CmLinkHandReport>();
    CzClassRegistry::add<CmLinkHandAck>();
    CzClassRegistry::add<CmLinkPlaying>();
    CzClassRegistry::add<CmLinkSeatLeft>();
}
