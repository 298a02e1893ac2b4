#pragma once
// The pig table's sounds by play index: 0 deal, 1 play, 2 none, 3 a trick
// collected, 4 hand over, 5 rocket, 6 time out, 7..11 the clock's last
// seconds, 12 a press out of turn.

#include "cardgame/client/GameSound.h"

namespace pig {

enum PigSoundIndex : uint32_t { kSoundDeal = 0, kSoundPlay = 1, kSoundCollect = 3, kSoundHandOver = 4, kSoundMistake = 12 };

class CGameSound : public cardgame::GameSound {
public:
    CGameSound();
};

}
