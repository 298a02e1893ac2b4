#pragma once
// What differs between the card clients built on this framework: seats, frame
// rate, card geometry, the turn clock's timer and warning sounds, resource ids
// and the render hook. Each client passes one set to its table dialog, view
// and frame; nothing in the framework hard-codes a game.

#include <cstdint>

namespace cardgame {

struct CardGameParams {
    uint32_t seatCount = 3;
    uint8_t frameRate = 10;
    // Card sprites: the dealt size, the click box, fan step, raise and pile step.
    uint32_t cardWidth = 87;
    uint32_t cardHeight = 114;
    uint32_t hitWidth = 88;
    uint32_t hitHeight = 115;
    uint32_t fanStep = 20;
    uint32_t raiseStep = 20;
    uint32_t pileStep = 2;
    uint32_t backTexture = 102;
    // Turn clock: its dialog timer and the sound index played at 0 (then 1..5
    // count up from it); kNoSound for a silent clock.
    static constexpr uint32_t kNoSound = 0xFFFFFFFF;
    uint32_t clockTimerId = 4;
    uint32_t clockSoundAtZero = 4;
    // Resource ids.
    uint32_t bitmapId = 206;
    uint32_t shortMsgDialogId = 213;
    // Per-seat values in one history row.
    uint32_t historySeats = 3;
    // The later build draws through a render hook a game may override.
    bool renderHook = false;
    // The title of the table's chat window.
    const char16_t* chatTitle = u"斗地主聊天";
};

// The landlord client's set.
inline constexpr CardGameParams kLordParams{};

}
