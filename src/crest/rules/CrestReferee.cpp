/*
 * Builds and deals the deck, and judges moves against a state that it only reads. The checks look
 * at the phase first, then at the seat, then at the move itself, and return the first refusal, so
 * their order decides which reason a player sees. Whose turn it is comes from current for calls
 * and plays, but from the seats' kickDecided flags for kicks.
 */
#include "crest/rules/CrestReferee.h"

#include "cardgame/cards/Shuffle.h"

#include <algorithm>

namespace crest {

std::array<CCard, CrestGameState::kDealCards> CrestReferee::buildDeck()
{
    // Four values in four suits plus two jokers fill the 18 places exactly; a change to the value
    // range needs a matching kDealCards.
    std::array<CCard, CrestGameState::kDealCards> deck{};
    size_t n = 0;
    for (uint32_t suit = 1; suit <= 4; ++suit)
        for (uint32_t value = 12; value <= kTwo; ++value)
            deck[n++] = CCard(value, suit);
    // The jokers carry suit 1 because isSingle accepts suits 1 to 4 only.
    deck[n++] = CCard(kSmallJoker, 1);
    deck[n++] = CCard(kBigJoker, 1);
    return deck;
}

void CrestReferee::deal(CrestGameState& state, const std::array<uint32_t, 3>& userIds, std::mt19937& rng)
{
    // Both calls are needed: reset empties the hands that addCard fills below, and setSeats clears
    // the calls and places of the last deal.
    state.reset();
    state.setSeats(userIds[0], userIds[1], userIds[2], 0);
    state.dealCards = buildDeck();
    cardgame::shuffleDeck(state.dealCards, rng);
    // Cards 0, 3, 6, 9, 12 and 15 go to seat 0, the following ones to seats 1 and 2.
    for (size_t i = 0; i < state.dealCards.size(); ++i)
        state.seats[i % CrestGameState::kSeats].addCard(state.dealCards[i].value, state.dealCards[i].suit);
}

CrestRefusal CrestReferee::checkCallTurn(const CrestGameState& state, uint32_t userId)
{
    // The first call sets the declarer and so closes the calling, even though the phase is still
    // Calling.
    if (state.phase != CrestPhase::Calling || state.declarer != 0)
        return CrestRefusal::WrongPhase;
    const SeatHand* s = state.seatOfUser(userId);
    if (!s)
        return CrestRefusal::UnknownPlayer;
    // Tested before the turn, so a player who has passed gets this answer even when another seat
    // is to move.
    if (s->passedCall)
        return CrestRefusal::AlreadyDecided;
    if (state.current != userId)
        return CrestRefusal::NotYourTurn;
    return CrestRefusal::Ok;
}

CrestRefusal CrestReferee::checkCall(const CrestGameState& state, uint32_t userId, uint32_t call)
{
    // Ok also proves that the user has a seat, which the lookup of the hand below relies on.
    CrestRefusal r = checkCallTurn(state, userId);
    if (r != CrestRefusal::Ok)
        return r;
    // 报 and 摊报 belong to the red-ace holder, whose 摊 is always 摊报.
    bool ace = state.seatOfUser(userId)->hand.holdsCrestAce();
    // The red-ace holder may call 1, 3 or 4, the other two players 1 or 2.
    switch (call) {
    case kCallXuan:
        return CrestRefusal::Ok;
    case kCallTan:
        return ace ? CrestRefusal::BadCall : CrestRefusal::Ok;
    case kCallBao:
    case kCallTanBao:
        return ace ? CrestRefusal::Ok : CrestRefusal::BadCall;
    default:
        return CrestRefusal::BadCall;
    }
}

CrestRefusal CrestReferee::checkGiveUpCall(const CrestGameState& state, uint32_t userId)
{
    return checkCallTurn(state, userId);
}

int CrestReferee::kickSeatDue(const CrestGameState& state)
{
    int d = state.seatOf(state.declarer);
    // A declarer named because everyone passed has made no call, so no kicks are due.
    if (state.phase != CrestPhase::Calling || d < 0 || state.seats[d].call == kCallNone)
        return -1;
    // With the declarer in seat 2, seat 0 is asked first and then seat 1. The declarer's own flag
    // belongs to the counter-kick and is not looked at.
    for (int k = 1; k < CrestGameState::kSeats; ++k) {
        int i = (d + k) % CrestGameState::kSeats;
        if (!state.seats[i].kickDecided)
            return i;
    }
    return -1;
}

CrestRefusal CrestReferee::checkCastOff(const CrestGameState& state, uint32_t userId, const CardList& cards)
{
    if (state.phase != CrestPhase::Calling)
        return CrestRefusal::WrongPhase;
    const SeatHand* s = state.seatOfUser(userId);
    if (!s)
        return CrestRefusal::UnknownPlayer;
    if (userId != state.declarer)
        return CrestRefusal::NotDeclarer;
    if (s->call != kCallTan && s->call != kCallTanBao)
        return CrestRefusal::BadCall;
    // Due until the first kick decision.
    if (!state.castOffCards.empty())
        return CrestRefusal::AlreadyDecided;
    for (const SeatHand& o : state.seats)
        if (o.kickDecided)
            return CrestRefusal::AlreadyDecided;
    // The shape is tested before the hand, so a list that fails both answers NotCastOffSet.
    if (!cards.isCastOffSet())
        return CrestRefusal::NotCastOffSet;
    if (!s->hand.containsAll(cards))
        return CrestRefusal::CardsNotHeld;
    return CrestRefusal::Ok;
}

CrestRefusal CrestReferee::checkChuai(const CrestGameState& state, uint32_t userId)
{
    if (state.phase != CrestPhase::Calling || state.declarer == 0)
        return CrestRefusal::WrongPhase;
    int i = state.seatOf(userId);
    if (i < 0)
        return CrestRefusal::UnknownPlayer;
    if (userId == state.declarer)
        return CrestRefusal::NotYourTurn;
    if (state.seats[i].kickDecided)
        return CrestRefusal::AlreadyDecided;
    // When no kick is due the result is -1, which matches no seat and gives NotYourTurn.
    return kickSeatDue(state) == i ? CrestRefusal::Ok : CrestRefusal::NotYourTurn;
}

CrestRefusal CrestReferee::checkChuaiBack(const CrestGameState& state, uint32_t userId)
{
    if (state.phase != CrestPhase::Calling || state.declarer == 0)
        return CrestRefusal::WrongPhase;
    const SeatHand* s = state.seatOfUser(userId);
    if (!s)
        return CrestRefusal::UnknownPlayer;
    if (userId != state.declarer)
        return CrestRefusal::NotDeclarer;
    if (s->kickDecided)
        return CrestRefusal::AlreadyDecided;
    bool anyKicked = false;
    for (const SeatHand& o : state.seats) {
        if (o.userId == userId)
            continue;
        // While another seat is undecided the declarer is merely early; once both have declined,
        // the counter-kick never comes due and the answer is WrongPhase.
        if (!o.kickDecided)
            return CrestRefusal::NotYourTurn;
        anyKicked = anyKicked || o.kicked;
    }
    return anyKicked ? CrestRefusal::Ok : CrestRefusal::WrongPhase;
}

CrestRefusal CrestReferee::checkDiscard(const CrestGameState& state, uint32_t userId, const CardList& cards)
{
    if (state.phase != CrestPhase::TrickPlay)
        return CrestRefusal::WrongPhase;
    const SeatHand* s = state.seatOfUser(userId);
    if (!s)
        return CrestRefusal::UnknownPlayer;
    if (state.current != userId || s->place != 0)
        return CrestRefusal::NotYourTurn;
    // Settles what outranks needs beforehand, because it would also compare two lists that are no
    // play.
    if (!cards.isPlay())
        return CrestRefusal::NoPlay;
    if (!s->hand.containsAll(cards))
        return CrestRefusal::CardsNotHeld;
    // A free lead accepts any play. Otherwise a pair of kings against a single ace is WrongKind
    // and against a pair of aces TooLow; equal values are TooLow as well, since only a higher card
    // beats.
    if (state.mustBeat(userId) && cards.doesNotOutrank(state.lastPlay))
        return cards.playKind() != state.lastPlay.playKind() || cards.count() != state.lastPlay.count()
            ? CrestRefusal::WrongKind
            : CrestRefusal::TooLow;
    return CrestRefusal::Ok;
}

CrestRefusal CrestReferee::checkGiveUpDiscard(const CrestGameState& state, uint32_t userId)
{
    if (state.phase != CrestPhase::TrickPlay)
        return CrestRefusal::WrongPhase;
    const SeatHand* s = state.seatOfUser(userId);
    if (!s)
        return CrestRefusal::UnknownPlayer;
    if (state.current != userId || s->place != 0)
        return CrestRefusal::NotYourTurn;
    // A pass needs a play to pass on, so the first lead of the deal and the maker of the standing
    // play are refused too.
    return state.mustBeat(userId) ? CrestRefusal::Ok : CrestRefusal::MustLead;
}

}
