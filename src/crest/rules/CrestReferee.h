#pragma once
// What the game server checks before it applies a Crest move to the state,
// and the deal. Each check answers Ok or the reason for a refusal; it never
// changes the state. The state's record operations apply an accepted move.
//
// The state does not record a declarer's pass of the cast-off; the server
// keeps that one decision itself and calls checkCastOff only while it is due.

#include "crest/rules/CrestGameState.h"

#include <array>
#include <cstdint>
#include <random>

namespace crest {

enum class CrestRefusal {
    Ok,
    WrongPhase,
    NotYourTurn,
    UnknownPlayer,
    AlreadyDecided,
    BadCall,        // a call value this hand may not make
    NotDeclarer,
    NotCastOffSet,
    NoPlay,         // the cards form no play
    WrongKind,      // another kind or count than the standing play
    TooLow,         // does not beat the standing play
    CardsNotHeld,
    MustLead,       // a free lead cannot be passed
};

class CrestReferee {
public:
    // The 18 cards of a deal: queens to twos in the four suits and both jokers.
    static std::array<CCard, CrestGameState::kDealCards> buildDeck();
    // New deal for the three players: reset, seats, shuffled cards (kept in
    // dealCards), six to each seat in turn. The phase stays Waiting.
    static void deal(CrestGameState& state, const std::array<uint32_t, 3>& userIds, std::mt19937& rng);

    static CrestRefusal checkCall(const CrestGameState& state, uint32_t userId, uint32_t call);
    static CrestRefusal checkGiveUpCall(const CrestGameState& state, uint32_t userId);
    static CrestRefusal checkCastOff(const CrestGameState& state, uint32_t userId, const CardList& cards);
    // The kicks go round from the seat after the declarer.
    static CrestRefusal checkChuai(const CrestGameState& state, uint32_t userId);
    // Due once both others decided and one of them kicked.
    static CrestRefusal checkChuaiBack(const CrestGameState& state, uint32_t userId);
    static CrestRefusal checkDiscard(const CrestGameState& state, uint32_t userId, const CardList& cards);
    static CrestRefusal checkGiveUpDiscard(const CrestGameState& state, uint32_t userId);

    // The seat whose kick decision is due, or -1.
    static int kickSeatDue(const CrestGameState& state);

private:
    static CrestRefusal checkCallTurn(const CrestGameState& state, uint32_t userId);
};

}
