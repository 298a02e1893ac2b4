/*
 * Flattens an engine into a fixed-size image and rebuilds it. The write functions and readState()
 * must walk the same fields in the same order, since the image has no tags. The two-deck form is
 * the one-deck image plus a second deck, so both readers share readState() and fill a local
 * engine, which replaces the caller's only after the last field has been read.
 */
#include "pig/commands/PigImageCodec.h"

#include "pig/commands/RawCardList.h"

namespace pig {

using NzFoundation::CzByteStream;

namespace {

// Refuses the hidden card. Empty slots never get this far, because the cardimage readers accept
// them before calling the test.
bool isPigCard(const CCard& c)
{
    return isValidCard(c);
}

void writeFlags(CzByteStream& s, const std::array<uint8_t, 4>& flags)
{
    for (uint8_t f : flags)
        s.writeU8(f);
}

bool readFlags(CzByteStream& s, std::array<uint8_t, 4>& flags)
{
    for (uint8_t& f : flags)
        if (!s.readU8(f))
            return false;
    return true;
}

template <size_t N>
bool readDeck(CzByteStream& s, std::array<CCard, N>& deck)
{
    for (CCard& c : deck)
        if (!cardimage::readCard(s, c, isPigCard))
            return false;
    return true;
}

}

// With lists of 120 slots a list takes 120 * 8 + 4 = 964 bytes and a seat 4 + 3 * 964 + 4 = 2900.
// Four seats, two more lists, 52 cards, 12 flags and ten single words add up to 14,004, so any
// added field changes the size.
void PigImageCodec::writeOneDeck(CzByteStream& s, const CGameAL& g)
{
    s.writeU32(0); // the sender's operation table: no meaning on the wire
    for (const SeatHand& seat : g.seats) {
        s.writeU32(seat.userId);
        cardimage::writeList(s, seat.hand);
        cardimage::writeList(s, seat.won);
        cardimage::writeList(s, seat.shown);
        s.writeU8(seat.flag).writeU8(0).writeU8(0).writeU8(0);
    }
    s.writeU32(g.pigHolderAtDeal).writeU32(g.clubTwoHolderAtDeal).writeU32(g.gamesWithSameSeating);
    s.writeU32(g.tricksPlayed).writeU32(g.leader);
    cardimage::writeList(s, g.lead);
    cardimage::writeList(s, g.trick);
    s.writeU32(g.lastPigHolder).writeU32(g.lastPlayer).writeU32(g.toPlay).writeU32(g.lastTrickWinner);
    for (const CCard& c : g.deck)
        cardimage::writeCard(s, c);
    writeFlags(s, g.seatShown);
    writeFlags(s, g.kindShown);
    writeFlags(s, g.suitNotLed);
    s.writeU32(g.phase).writeU32(g.reserved);
}

void PigImageCodec::writeTwoDeck(CzByteStream& s, const CGameAL2& g)
{
    writeOneDeck(s, g);
    for (const CCard& c : g.deck2)
        cardimage::writeCard(s, c);
}

// Leaves g partly filled on failure, so it must be given a scratch engine, as both callers do.
bool PigImageCodec::readState(CzByteStream& s, CGameAL& g)
{
    uint32_t tableWord = 0;
    if (!s.readU32(tableWord))
        return false;
    for (SeatHand& seat : g.seats) {
        uint8_t padding[3];
        // A hand may hold the hidden cards of a seat the receiver may not see.
        if (!s.readU32(seat.userId) || !cardimage::readList(s, seat.hand, isHandCard)
            || !cardimage::readList(s, seat.won, isPigCard) || !cardimage::readList(s, seat.shown, isPigCard)
            || !s.readU8(seat.flag) || !s.readBytes(padding, sizeof padding))
            return false;
    }
    return s.readU32(g.pigHolderAtDeal) && s.readU32(g.clubTwoHolderAtDeal) && s.readU32(g.gamesWithSameSeating)
        && s.readU32(g.tricksPlayed) && s.readU32(g.leader) && cardimage::readList(s, g.lead, isPigCard)
        && cardimage::readList(s, g.trick, isPigCard) && s.readU32(g.lastPigHolder) && s.readU32(g.lastPlayer)
        && s.readU32(g.toPlay) && s.readU32(g.lastTrickWinner) && readDeck(s, g.deck) && readFlags(s, g.seatShown)
        && readFlags(s, g.kindShown) && readFlags(s, g.suitNotLed) && s.readU32(g.phase) && s.readU32(g.reserved);
}

bool PigImageCodec::readOneDeck(CzByteStream& s, CGameAL& g)
{
    CGameAL read;
    if (!readState(s, read))
        return false;
    g = read;
    return true;
}

bool PigImageCodec::readTwoDeck(CzByteStream& s, CGameAL2& g)
{
    CGameAL2 read;
    if (!readState(s, read) || !readDeck(s, read.deck2))
        return false;
    g = read;
    return true;
}

}
