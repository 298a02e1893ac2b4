#pragma once
// Playing cards of 87 x 114 pixels in the card coding of the card games:
// values 3..15 (11 J, 12 Q, 13 K, 14 A, 15 the two), 16 the small joker, 17
// the big joker; suits 1 hearts, 2 spades, 3 clubs, 4 diamonds. The rank and a
// small suit mark sit in the left-hand strip that stays visible when the cards
// are fanned 20 pixels apart; a large suit mark fills the middle.

#include "ImageCanvas.h"

#include <cstdint>
#include <string>

namespace assetgen {

inline constexpr int32_t kCardWidth = 87;
inline constexpr int32_t kCardHeight = 114;
// Where the marks are, in card pixels.
inline constexpr Rect kRankBox{2, 4, 20, 28};
inline constexpr Rect kSmallSuitBox{3, 30, 19, 46};
inline constexpr Rect kLargeSuitBox{26, 40, 70, 84};

inline constexpr Color kRed = 0xFFD0202A;
inline constexpr Color kBlack = 0xFF1A1A1A;
inline constexpr Color kCardWhite = 0xFFFCFCF8;

// "3".."10", "J", "Q", "K", "A", "2"; empty for other values.
std::string rankText(uint32_t value);
// Red for hearts and diamonds, black for spades and clubs.
Color suitColor(uint32_t suit);

// A suit mark (1..4) filling the square box.
void drawSuit(ImageCanvas& canvas, uint32_t suit, const Rect& box, Color color);

ImageCanvas cardFace(uint32_t value, uint32_t suit);
ImageCanvas jokerFace(bool big);
ImageCanvas cardBack(int32_t width = kCardWidth, int32_t height = kCardHeight);

}
