/*
 * Picks a seat's move by trying the choices in a fixed order and returning the first that applies.
 * chooseTurn serves the seat whose turn it is, chooseClaim a seat offered another's discard;
 * neither changes the state.
 */
#include "pavilion/rules/CgMjAutoPlayer.h"

#include "pavilion/rules/CgMjHandValue.h"

namespace pavilion {

CgMjTurnChoice CgMjAutoPlayer::chooseTurn(const CgMjGameState& state, uint8_t seat)
{
    using Kind = CgMjTurnChoice::Kind;
    if (state.winVerdict(seat).win)
        return {Kind::Win, CgMjTile::kNone};
    const CgMjSeat& hand = state.seat(seat);
    // A concealed kong lays down a new set, so it needs a free place. The lowest code with four
    // copies wins.
    if (state.wall().canReplace() && !hand.sets.full()) {
        for (uint8_t code = 0; code < CgMjTile::kCodeLimit; ++code)
            if (hand.counts[code] == 4)
                return {Kind::ConcealedKong, code};
    }
    // No room check here: the fourth tile joins a peng already laid down.
    if (state.wall().canReplace())
        for (const CgMjLaidSet& set : hand.sets)
            if (set.kind == MjSetKind::Peng && hand.counts[set.tile] > 0)
                return {Kind::AddedKong, set.tile};
    // Comes after the win and kong tests, so an empty wall does not cost the seat a win.
    if (!state.wall().isThereHaveCardToDeliver())
        return {Kind::Drawn, CgMjTile::kNone};
    return {Kind::Discard, CgMjHandValue::chooseDiscard(hand.counts, state.wildcard1(), state.wildcard2())};
}

uint8_t CgMjAutoPlayer::chooseClaim(const CgMjGameState& state, uint8_t seat)
{
    // A seat that is not the claimant passes.
    if (seat != state.claimant())
        return 0;
    if (state.claimOffer() == 2)
        return 2;
    return CgMjHandValue::worthPeng(state.seat(seat).counts, state.lastDiscard()) ? 1 : 0;
}

}
