#pragma once
// One seat of a Crest deal: its player, hand, call, cast-off, kick decision
// and finishing place. A plain value.

#include "crest/rules/CardList.h"

#include <cstdint>

namespace crest {

// Call values.
enum CrestCall : uint32_t {
    kCallNone = 0,
    kCallXuan = 1,    // 宣
    kCallTan = 2,     // 摊: the hand is shown
    kCallBao = 3,     // 报: only the red-ace holder
    kCallTanBao = 4,  // 摊报: the red-ace holder shows the hand
};

class SeatHand {
public:
    uint32_t userId = 0;
    CardList hand;
    uint8_t passedCall = 0;
    uint8_t entrusted = 0;
    uint32_t call = kCallNone;
    uint32_t castOffStrength = 0;
    uint8_t kickDecided = 0;
    uint8_t kicked = 0;
    uint32_t place = 0; // 0 while in play, else 1, 2 or 3

    void clearHand() { hand.clear(); }
    // Clears the seven per-deal flags; the user id and the hand stay.
    void clearFlags();
    bool addCard(uint32_t value, uint32_t suit) { return hand.add(value, suit); }
    // One copy of each listed card leaves the hand; true when it is then empty.
    bool removeCards(const CardList& cards);
    // Before cards of a hidden hand are removed: each listed card the hand
    // does not show takes the place of one hidden card, so the count stays right.
    void uncoverCards(const CardList& cards);
    bool hasHiddenCards() const { return hand.contains(kHiddenCard); }
    // A free lead offers the hand's first card as it stands; otherwise the
    // lowest play that beats lastPlay (the hand gets sorted ascending).
    void suggestPlay(const CardList& lastPlay, bool mustBeat, CardList& dest);

    friend bool operator==(const SeatHand&, const SeatHand&) = default;
};

}
