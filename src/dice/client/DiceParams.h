#pragma once
// The dice client's build of the card framework: two seats, the 30-second
// clock on dialog timer 4 and no sound.

#include "cardgame/client/CardGameParams.h"

namespace dice {

inline constexpr cardgame::CardGameParams kDiceParams{
    .seatCount = 2,
    .frameRate = 10,
    .clockTimerId = 4,
    .clockSoundAtZero = cardgame::CardGameParams::kNoSound,
    .bitmapId = 202,
    .shortMsgDialogId = 207,
    .historySeats = 2,
    .chatTitle = u"骰子聊天",
};

}
