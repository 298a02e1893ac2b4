#pragma once
// The pig engines' state images of the reconnect snapshot, written and read
// field by field: one deck 14,004 bytes, two decks 14,836 (the one-deck image
// followed by the 104 cards of the two-deck deck). The leading operation-table
// word and the padding behind each seat's flag are written as zero and ignored
// when read.

#include "foundation/core/CzByteStream.h"
#include "pig/rules/CGameAL2.h"

namespace pig {

class PigImageCodec {
public:
    static constexpr uint32_t kOneDeckSize = 14004;
    static constexpr uint32_t kTwoDeckSize = 14836;

    static void writeOneDeck(NzFoundation::CzByteStream& s, const CGameAL& g);
    static void writeTwoDeck(NzFoundation::CzByteStream& s, const CGameAL2& g);
    // False on a short image, a list count above 120 or a card that is not a
    // pig card; the engine is then left as it was.
    static bool readOneDeck(NzFoundation::CzReadCursor& s, CGameAL& g);
    static bool readTwoDeck(NzFoundation::CzReadCursor& s, CGameAL2& g);
    // The same from a stream's unread bytes, which they consume.
    static bool readOneDeck(NzFoundation::CzByteStream& s, CGameAL& g)
    {
        return s.readWith([&](NzFoundation::CzReadCursor& c) { return readOneDeck(c, g); });
    }
    static bool readTwoDeck(NzFoundation::CzByteStream& s, CGameAL2& g)
    {
        return s.readWith([&](NzFoundation::CzReadCursor& c) { return readTwoDeck(c, g); });
    }

private:
    static bool readState(NzFoundation::CzReadCursor& s, CGameAL& g);
};

}
