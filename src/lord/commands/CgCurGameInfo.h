#pragma once
// Server to client after a reconnect: the whole state of the running hand as a
// 2,504-byte image (every u32 little-endian, every card value then suit):
//
//   0     seats 0, 1, 2, 504 bytes each:
//           0 userId, 4 hand (60 cards), 484 count, 488 tripleKey,
//           492 fourKey, 496 bid, 500 passedBid (u8), 501 entrusted (u8),
//           502 two bytes of padding
//   1512  handTag        1516 landlordId     1520 bottomCards (3 cards)
//   1544  lastPlay (60 cards)  2024 count  2028 tripleKey  2032 fourKey
//   2036  lastPlayerId   2040 lastLandlordId 2044 winnerId   2048 spareWord
//   2052  currentPlayerId 2056 deck (54 cards)
//   2488  highestBid     2492 phase          2496 spareWord2 2500 spareWord3
//
// The image is decoded field by field into the state. A short image, a hand or
// play count above 20, a counted card that is no card of the deck, a bid above 3
// or an unknown phase makes the read fail and leaves the state at its default.

#include "foundation/messaging/CzCommand.h"
#include "lord/rules/LordGameState.h"

#include <array>
#include <cstdint>

class CgCurGameInfo : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgCurGameInfo, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kImageSize = 2504;

    lord::LordGameState state;

    // The image of a state, and back; decodeImage() is false (state untouched)
    // for an image the reader refuses.
    static std::array<uint8_t, kImageSize> encodeImage(const lord::LordGameState& state);
    static bool decodeImage(const uint8_t* image, lord::LordGameState& state);

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};
