#pragma once
// The sevens client's build of the card framework: four seats, 71 x 94 cards
// fanned 16 pixels apart, columns of 18, the 20-second clock on dialog timer 5
// with the warning sounds from index 6.

#include "cardgame/client/CardGameParams.h"

namespace ladder {

inline constexpr cardgame::CardGameParams kLadderParams{
    .seatCount = 4,
    .frameRate = 10,
    .cardWidth = 71,
    .cardHeight = 94,
    .hitWidth = 71,
    .hitHeight = 94,
    .fanStep = 16,
    .raiseStep = 20,
    .pileStep = 18,
    .backTexture = 98,
    .clockTimerId = 5,
    .clockSoundAtZero = 6,
    .bitmapId = 201,
    .shortMsgDialogId = 213,
    .historySeats = 4,
    .chatTitle = u"攀梯聊天",
};

// Texture ids of the card faces: value + 99 hearts, + 112 spades, + 125
// clubs, + 138 diamonds; 98 the back, 99 the prompt triangle.
inline constexpr uint32_t kBackTexture = 98;
inline constexpr uint32_t kTriangleTexture = 99;
inline uint32_t imageIdOf(uint32_t value, uint32_t suit)
{
    switch (suit) {
    case 1:
        return value + 112;
    case 3:
        return value + 125;
    case 4:
        return value + 138;
    default:
        return value + 99;
    }
}

}
