#pragma once
// The reconnect snapshot's image of a CrestGameState: 1,476 bytes,
// little-endian, written and read field by field. Reading refuses an image
// that is short, holds a card count above a list's capacity, or names a
// phase, a place or a player that the state cannot hold.

#include "crest/rules/CrestGameState.h"
#include "foundation/core/CzByteStream.h"

#include <cstdint>

namespace crest {

class CrestStateImage {
public:
    static constexpr uint32_t kSize = 1476;
    static constexpr uint32_t kSeatSize = 268;
    static constexpr uint32_t kCardListSize = 244;

    static void write(NzFoundation::CzByteStream& stream, const CrestGameState& state);
    static bool read(NzFoundation::CzReadCursor& stream, CrestGameState& state);
    // The same from a stream's unread bytes, which it consumes.
    static bool read(NzFoundation::CzByteStream& stream, CrestGameState& state)
    {
        return stream.readWith([&](NzFoundation::CzReadCursor& c) { return read(c, state); });
    }

private:
    static void writeCards(NzFoundation::CzByteStream& stream, const CardList& list);
    static bool readCards(NzFoundation::CzReadCursor& stream, CardList& list);
    static bool isConsistent(const CrestGameState& state);
};

}
