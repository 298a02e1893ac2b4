#pragma once
// The sevens card: values 1 (ace) to 13 (king), which are also its penalty
// face down; suits 1 spades, 2 hearts, 3 clubs, 4 diamonds. A fresh card (and
// a read past the end of a list) is the ace of hearts; {0, 0} is no card.

#include "cardgame/cards/CardList.h"

#include <cstdint>

namespace ladder {

using CCard = cardgame::BasicCard<1, 2>;

enum Suit : uint32_t { kSpades = 1, kHearts = 2, kClubs = 3, kDiamonds = 4 };
enum Rank : uint32_t { kAce = 1, kSeven = 7, kKing = 13 };

inline constexpr CCard kSevenOfSpades {kSeven, kSpades};

inline bool isValidCard(const CCard& c)
{
    return c.value >= kAce && c.value <= kKing && c.suit >= kSpades && c.suit <= kDiamonds;
}

// What the server sends in place of a card the player may not see (another
// seat's hand or face-down card): never playable, worth nothing face down.
inline constexpr CCard kHiddenCard {0, kSpades};

// A card of a hand or a face-down pile on the wire: a real card or a hidden one.
inline bool isHeldCard(const CCard& c)
{
    return isValidCard(c) || c == kHiddenCard;
}

}
