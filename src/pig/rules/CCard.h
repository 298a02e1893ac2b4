#pragma once
// The pig card: values 2 to 14 (ace high), suits 1 spades, 2 hearts, 3 clubs,
// 4 diamonds. A fresh card (and a read past the end of a list) is the two of
// hearts; {0, 0} marks an empty slot.

#include "cardgame/cards/CardList.h"

#include <cstdint>

namespace pig {

using CCard = cardgame::BasicCard<2, 2>;

enum Suit : uint32_t { kSpades = 1, kHearts = 2, kClubs = 3, kDiamonds = 4 };
enum Rank : uint32_t { kTwo = 2, kTen = 10, kJack = 11, kQueen = 12, kKing = 13, kAce = 14 };

// The four cards that score by kind; the numbers are those of the shown flags + 1.
enum class CardKind : uint32_t { None = 0, Pig = 1, Sheep = 2, Transformer = 3, HeartAce = 4 };

inline constexpr CCard kPig {kQueen, kSpades};
inline constexpr CCard kSheep {kJack, kDiamonds};
inline constexpr CCard kTransformer {kTen, kClubs};
inline constexpr CCard kHeartAce {kAce, kHearts};
inline constexpr CCard kClubTwo {kTwo, kClubs};
// A card of another seat that the player may not see: the server sends it in
// place of every card of another hand. It matches no real card.
inline constexpr CCard kHiddenCard {0, kSpades};

CardKind kindOf(const CCard& c);
// The card of a kind; None (or any other number) gives the default card.
CCard cardOfKind(CardKind kind);
// The suit whose first lead lifts the showing restriction on the kind's card.
uint32_t suitOfKind(CardKind kind);
bool isValidCard(const CCard& c);
// What a hand on the wire may hold: a real card or the hidden card.
inline bool isHandCard(const CCard& c) { return isValidCard(c) || c == kHiddenCard; }
inline bool isHeart(const CCard& c) { return c.suit == kHearts; }
// Hearts, the pig, the sheep and the transformer.
bool isScoringCard(const CCard& c);
// Index of a suit in the engine's not-yet-led flags (hearts, spades, clubs,
// diamonds), or -1 for a suit that is not one of the four.
int notLedIndex(uint32_t suit);
// What a heart counts in a won pile: 2 to 4 nothing, 5 to 10 -10, jack -20,
// queen -30, king -40, ace -50; 0 for anything that is not a heart.
int32_t heartValue(const CCard& c);

}
