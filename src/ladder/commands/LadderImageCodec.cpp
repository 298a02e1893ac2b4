#include "ladder/commands/LadderImageCodec.h"

#include "pig/commands/RawCardList.h"

namespace ladder {

using NzFoundation::CzByteStream;

namespace {

bool isLadderCard(const CCard& c)
{
    return isValidCard(c);
}

// Hands and face-down piles may hold cards the receiver may not see.
bool isHandCard(const CCard& c)
{
    return isHeldCard(c);
}

}

void LadderImageCodec::write(CzByteStream& s, const LadderGameState& g)
{
    for (const CLadderPlayer& p : g.players) {
        s.writeU32(0); // the sender's class word: no meaning on the wire
        s.writeU32(p.userId);
        cardimage::writeList(s, p.hand);
        cardimage::writeList(s, p.faceDown);
        s.writeU32(p.lastAction).writeU32(p.finishStatus);
        s.writeU8(p.flag).writeU8(0).writeU8(0).writeU8(0);
    }
    for (const CardList& row : g.rows)
        cardimage::writeList(s, row);
    s.writeU32(g.reserved).writeU32(g.toPlay).writeU32(g.laidCount).writeU32(g.phase);
    for (const CCard& c : g.deck)
        cardimage::writeCard(s, c);
}

bool LadderImageCodec::read(CzByteStream& s, LadderGameState& g)
{
    LadderGameState read;
    for (CLadderPlayer& p : read.players) {
        uint32_t classWord = 0;
        uint8_t padding[3];
        if (!s.readU32(classWord) || !s.readU32(p.userId) || !cardimage::readList(s, p.hand, isHandCard)
            || !cardimage::readList(s, p.faceDown, isHandCard) || !s.readU32(p.lastAction)
            || !s.readU32(p.finishStatus) || !s.readU8(p.flag) || !s.readBytes(padding, sizeof padding))
            return false;
    }
    for (CardList& row : read.rows) {
        if (!cardimage::readList(s, row, isLadderCard))
            return false;
        row.sortBySuit(); // the rules keep every row in order
    }
    if (!s.readU32(read.reserved) || !s.readU32(read.toPlay) || !s.readU32(read.laidCount) || !s.readU32(read.phase))
        return false;
    // The deal's slots: the client never uses them; any value is kept as sent.
    for (CCard& c : read.deck)
        if (!s.readU32(c.value) || !s.readU32(c.suit))
            return false;
    g = read;
    return true;
}

}
