#include "dice/rules/DiceAdvice.h"

namespace dice {

DiceMove suggestMove(const CDiceAL& state, uint32_t userId)
{
    DiceMove move;
    int i = state.playerIndex(userId);
    if (i < 0)
        return move;
    const CDicePlayer& own = state.players[static_cast<size_t>(i)];
    // Expected dice of a face among the ten, in sixths: own dice for sure,
    // the other five at one in six (one in three while ones are wild).
    auto expected6 = [&](uint32_t face) {
        bool wild = !state.onesCalled && face != 1;
        uint32_t mine = own.countFace(face) + (wild ? own.countFace(1) : 0);
        return static_cast<int>(mine * 6 + (wild ? 10 : 5));
    };
    const CDicePlayer* last = state.lastBid();
    if (last && static_cast<int>(last->bidCount * 6) > expected6(last->bidFace) + 3) {
        move.open = true;
        return move;
    }
    int best = -1000;
    for (uint32_t face = 1; face <= 6; ++face) {
        uint32_t count = !last ? CDiceAL::kMinCount : face > last->bidFace ? last->bidCount : last->bidCount + 1;
        if (count > CDiceAL::kMaxCount)
            continue;
        int margin = expected6(face) - static_cast<int>(count * 6);
        if (margin > best) {
            best = margin;
            move.count = count;
            move.face = face;
        }
    }
    // Nothing left to raise, or every raise is a long shot: open.
    move.open = last && (move.count == 0 || best < -6);
    return move;
}

}
