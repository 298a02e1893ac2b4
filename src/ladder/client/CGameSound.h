#pragma once
// The sevens table's sounds by play index: 0 deal, 1 play, 2 none, 3 cards
// collected, 4 hand over, 5 rocket, 6 time out, 7..11 the clock's last
// seconds, 12 a press out of turn.

#include "cardgame/client/GameSound.h"

namespace ladder {

class CGameSound : public cardgame::GameSound {
public:
    CGameSound();
};

}
