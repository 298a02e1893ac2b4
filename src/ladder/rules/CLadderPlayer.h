/*
 * Holds one seat's id, cards and latest outcome as a plain value.
 */
#pragma once
// One seat of a sevens hand.

#include "ladder/rules/CardList.h"

#include <cstdint>

namespace ladder {

struct CLadderPlayer {
    enum LastAction : uint32_t { kPlayed = 0, kFaceDown = 1 };
    enum Finish : uint32_t { kPlaying = 0, kFinished = 1, kFinishedOnSeven = 2 };

    uint32_t userId = 0;
    CardList hand;
    CardList faceDown;
    uint32_t lastAction = kPlayed;
    uint32_t finishStatus = kPlaying;
    uint8_t flag = 0;

    // Clears userId too, so a caller that keeps the player must restore it.
    void reset() { *this = CLadderPlayer(); }
};

}
