#pragma once
// The pig client's build of the card framework: four seats, 20 frames a
// second, 71 x 94 cards fanned 16 pixels apart, the clock on dialog timer 5
// with its warning sounds from index 6, and the pig resource ids.

#include "cardgame/client/CardGameParams.h"

namespace pig {

inline constexpr cardgame::CardGameParams kPigParams = [] {
    cardgame::CardGameParams p;
    p.seatCount = 4;
    p.frameRate = 20;
    p.cardWidth = 71;
    p.cardHeight = 94;
    p.hitWidth = 72;
    p.hitHeight = 95;
    p.fanStep = 16;
    p.raiseStep = 20;
    p.pileStep = 0;
    p.backTexture = 71;
    p.clockTimerId = 5;
    p.clockSoundAtZero = 6;
    p.bitmapId = 201;
    p.shortMsgDialogId = 202;
    p.historySeats = 4;
    p.renderHook = true;
    p.chatTitle = u"拱猪聊天";
    return p;
}();

// The small cards of the piles.
inline constexpr cardgame::CardGameParams kSmallCardParams = [] {
    cardgame::CardGameParams p = kPigParams;
    p.cardWidth = 13;
    p.cardHeight = 22;
    p.hitWidth = 13;
    p.hitHeight = 22;
    p.fanStep = 13;
    return p;
}();

}
