/*
 * Stores a whole CrestGameState as an image of fixed layout and loads it back. write and read walk
 * the same fields in the same order, with zero bytes filling up after the single-byte fields. read
 * works on a local state and copies it out only when the bytes sufficed and isConsistent agrees,
 * so the caller's state is replaced whole or not at all.
 */
#include "crest/commands/CrestStateImage.h"

namespace crest {

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

namespace {

// n must not exceed 8, the size of the array. The calls here pass 2 after two single bytes and 3
// after one, which makes four bytes each time.
void writeZeros(CzByteStream& stream, uint32_t n)
{
    static constexpr uint8_t zeros[8] = {};
    stream.writeBytes(zeros, n);
}

// The same limit of 8 holds here. The skipped bytes are not compared with zero.
bool skip(CzReadCursor& stream, uint32_t n)
{
    uint8_t scratch[8];
    return stream.readBytes(scratch, n);
}

}

// Unused slots are written as empty cards, so a list takes the same room at any length; the real
// count follows the slots.
void CrestStateImage::writeCards(CzByteStream& stream, const CardList& list)
{
    for (size_t i = 0; i < CardList::kCapacity; ++i) {
        CCard c = i < list.count() ? list[i] : CCard::empty();
        stream.writeU32(c.value).writeU32(c.suit);
    }
    stream.writeU32(list.count());
}

bool CrestStateImage::readCards(CzReadCursor& stream, CardList& list)
{
    // The count comes after the slots, so they are all read before it is known how many hold
    // cards. A count above kCapacity is refused, as it would index past this array, and list stays
    // untouched until then.
    CCard slots[CardList::kCapacity];
    for (CCard& c : slots)
        if (!stream.readU32(c.value) || !stream.readU32(c.suit))
            return false;
    uint32_t count = 0;
    if (!stream.readU32(count) || count > CardList::kCapacity)
        return false;
    list.clear();
    for (uint32_t i = 0; i < count; ++i)
        list.add(slots[i]);
    return true;
}

void CrestStateImage::write(CzByteStream& stream, const CrestGameState& state)
{
    for (const SeatHand& s : state.seats) {
        stream.writeU32(s.userId);
        writeCards(stream, s.hand);
        stream.writeU8(s.passedCall).writeU8(s.entrusted);
        writeZeros(stream, 2);
        stream.writeU32(s.call).writeU32(s.castOffStrength);
        stream.writeU8(s.kickDecided).writeU8(s.kicked);
        writeZeros(stream, 2);
        stream.writeU32(s.place);
    }
    stream.writeU32(state.reservedWord);
    stream.writeU32(state.declarer).writeU32(state.leader).writeU32(state.shownCallerPassed);
    writeCards(stream, state.lastPlay);
    writeCards(stream, state.castOffCards);
    stream.writeU32(state.lastPlayer).writeU32(state.lastWinner).writeU32(state.current);
    stream.writeU8(state.freeLead);
    writeZeros(stream, 3);
    // No count is written for dealCards; the reader loops over its own container, so both sides
    // must agree on the size.
    for (const CCard& c : state.dealCards)
        stream.writeU32(c.value).writeU32(c.suit);
    stream.writeU32(static_cast<uint32_t>(state.phase));
    stream.writeU8(state.playMark).writeU8(state.subsidy);
    writeZeros(stream, 2);
}

bool CrestStateImage::read(CzReadCursor& stream, CrestGameState& state)
{
    CrestGameState s;
    // Once ok turns false, the && chains stop every later read.
    bool ok = true;
    for (SeatHand& seat : s.seats) {
        ok = ok && stream.readU32(seat.userId) && readCards(stream, seat.hand);
        ok = ok && stream.readU8(seat.passedCall) && stream.readU8(seat.entrusted) && skip(stream, 2);
        ok = ok && stream.readU32(seat.call) && stream.readU32(seat.castOffStrength);
        ok = ok && stream.readU8(seat.kickDecided) && stream.readU8(seat.kicked) && skip(stream, 2);
        ok = ok && stream.readU32(seat.place);
    }
    ok = ok && stream.readU32(s.reservedWord);
    ok = ok && stream.readU32(s.declarer) && stream.readU32(s.leader) && stream.readU32(s.shownCallerPassed);
    ok = ok && readCards(stream, s.lastPlay) && readCards(stream, s.castOffCards);
    ok = ok && stream.readU32(s.lastPlayer) && stream.readU32(s.lastWinner) && stream.readU32(s.current);
    ok = ok && stream.readU8(s.freeLead) && skip(stream, 3);
    for (CCard& c : s.dealCards)
        ok = ok && stream.readU32(c.value) && stream.readU32(c.suit);
    uint32_t phase = 0;
    ok = ok && stream.readU32(phase);
    // Any number can be cast here; isConsistent then refuses all but the three known phases.
    s.phase = static_cast<CrestPhase>(phase);
    ok = ok && stream.readU8(s.playMark) && stream.readU8(s.subsidy) && skip(stream, 2);
    if (!ok || !isConsistent(s))
        return false;
    state = s;
    return true;
}

bool CrestStateImage::isConsistent(const CrestGameState& s)
{
    if (s.phase != CrestPhase::Waiting && s.phase != CrestPhase::Calling && s.phase != CrestPhase::TrickPlay)
        return false;
    for (const SeatHand& seat : s.seats)
        if (seat.place > 3)
            return false;
    // An id of 0 stands for nobody and passes. With users 11, 12 and 13 seated, a declarer of 14
    // makes the image fail.
    for (uint32_t id : {s.declarer, s.leader, s.shownCallerPassed, s.lastPlayer, s.current})
        if (id != 0 && s.seatOf(id) < 0)
            return false;
    return true;
}

}
