#pragma once
// The sevens state image of the reconnect snapshot, 12,080 bytes, written and
// read field by field. Each player's leading class word and the padding behind
// its flag are written as zero and ignored when read.

#include "foundation/core/CzByteStream.h"
#include "ladder/rules/LadderGameState.h"

namespace ladder {

class LadderImageCodec {
public:
    static constexpr uint32_t kSize = 12080;

    static void write(NzFoundation::CzByteStream& s, const LadderGameState& g);
    // False on a short image, a list count above 120 or a counted card that is
    // not a sevens card (hands and face-down piles may also hold the hidden
    // card); the state is then left as it was.
    static bool read(NzFoundation::CzByteStream& s, LadderGameState& g);
};

}
