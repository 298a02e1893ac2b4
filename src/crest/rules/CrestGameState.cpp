/*
 * Applies moves to the record of a deal and passes the turn on, without checking whether a move is
 * legal. A call names the declarer, kick decisions follow, and plays empty hands and hand out
 * places until assignRoles completes them and recordWinner keeps the winner for the next deal.
 * Passes, cast-offs, kicks and plays go through nextPlayer, which picks the next seat and also
 * updates freeLead. That flag, together with lastPlayer, decides in mustBeat and in the hint
 * whether the standing play has to be beaten.
 */
#include "crest/rules/CrestGameState.h"

#include <algorithm>

namespace crest {

int CrestGameState::seatOf(uint32_t userId) const
{
    for (int i = 0; i < kSeats; ++i)
        if (seats[i].userId == userId)
            return i;
    return -1;
}

SeatHand* CrestGameState::seatOfUser(uint32_t userId)
{
    int i = seatOf(userId);
    return i < 0 ? nullptr : &seats[i];
}

const SeatHand* CrestGameState::seatOfUser(uint32_t userId) const
{
    int i = seatOf(userId);
    return i < 0 ? nullptr : &seats[i];
}

void CrestGameState::reset()
{
    // Only the hands go here; calls, kick decisions and places last until setSeats clears them, so
    // a new deal needs both calls.
    for (SeatHand& s : seats)
        s.clearHand();
    reservedWord = 0;
    declarer = 0;
    leader = 0;
    current = 0;
    shownCallerPassed = 0;
    lastPlayer = 0;
    lastPlay.clear();
    castOffCards.clear();
    playMark = 0;
    subsidy = 0;
    freeLead = 1;
    phase = CrestPhase::Waiting;
}

void CrestGameState::setSeats(uint32_t user0, uint32_t user1, uint32_t user2, uint32_t reserved)
{
    for (SeatHand& s : seats)
        s.clearFlags();
    // Must run before the new ids are stored. Seat order counts: the same three players in other
    // seats also lose lastWinner.
    if (seats[0].userId != user0 || seats[1].userId != user1 || seats[2].userId != user2)
        lastWinner = 0;
    reservedWord = reserved;
    seats[0].userId = user0;
    seats[1].userId = user1;
    seats[2].userId = user2;
}

void CrestGameState::beginCalling(uint32_t firstCaller)
{
    phase = CrestPhase::Calling;
    current = firstCaller;
}

void CrestGameState::beginTrickPlay(uint32_t leaderId)
{
    phase = CrestPhase::TrickPlay;
    leader = leaderId;
    current = leaderId;
}

void CrestGameState::recordCall(uint32_t userId, uint32_t call)
{
    if (SeatHand* s = seatOfUser(userId))
        s->call = call;
    // The turn stays with the caller, who may have a cast-off to make before the kicks.
    current = userId;
    declarer = userId;
}

uint32_t CrestGameState::recordGiveUpCall(uint32_t userId)
{
    if (SeatHand* s = seatOfUser(userId))
        s->passedCall = 1;
    current = nextPlayer(userId);
    return current;
}

bool CrestGameState::findCrestAceHolder()
{
    // A declarer of 0 means that nobody has called yet, so the question is whether all passed;
    // otherwise the same method reports on the kicks.
    if (declarer == 0) {
        bool allPassed = std::all_of(seats.begin(), seats.end(), [](const SeatHand& s) { return s.passedCall; });
        if (!allPassed)
            return false;
        for (const SeatHand& s : seats)
            if (s.hand.holdsCrestAce()) {
                declarer = s.userId;
                break;
            }
        return true;
    }
    bool anyKicked = false;
    for (const SeatHand& s : seats) {
        if (s.userId == declarer)
            continue;
        if (!s.kickDecided)
            return false;
        anyKicked = anyKicked || s.kicked;
    }
    // With no kick there is nothing to answer, so the declarer's own kickDecided is not awaited.
    // If seat 0 declares, seat 1 kicks and seat 2 declines, the last test stays false until seat 0
    // has decided too.
    if (!anyKicked)
        return true;
    return std::all_of(seats.begin(), seats.end(), [](const SeatHand& s) { return s.kickDecided; });
}

bool CrestGameState::settleAllPassed()
{
    if (!std::all_of(seats.begin(), seats.end(), [](const SeatHand& s) { return s.passedCall; }))
        return false;
    const SeatHand* holder = nullptr;
    for (const SeatHand& s : seats)
        if (s.hand.holdsCrestAce()) {
            holder = &s;
            break;
        }
    // One card of 15 or more stops the outright win: queens, kings and aces alone qualify, while a
    // single two returns false and leaves places and declarer as they were.
    if (holder)
        for (const CCard& c : holder->hand)
            if (c.value >= kTwo)
                return false;
    declarer = holder ? holder->userId : 0;
    for (SeatHand& s : seats)
        s.place = holder == &s ? 1 : 2;
    return true;
}

uint32_t CrestGameState::recordCastOff(uint32_t userId, const CardList& cards)
{
    if (SeatHand* s = seatOfUser(userId)) {
        s->castOffStrength = cards.callStrength();
        s->hand.removeAll(cards);
    }
    // A filled castOffCards is also what makes checkCastOff refuse a second cast-off.
    castOffCards = cards;
    current = nextPlayer(userId);
    return current;
}

uint32_t CrestGameState::recordChuai(uint32_t userId)
{
    if (SeatHand* s = seatOfUser(userId)) {
        s->kickDecided = 1;
        s->kicked = 1;
    }
    current = nextPlayer(userId);
    return current;
}

uint32_t CrestGameState::recordGiveUpChuai(uint32_t userId)
{
    if (SeatHand* s = seatOfUser(userId)) {
        s->kickDecided = 1;
        s->kicked = 0;
    }
    current = nextPlayer(userId);
    return current;
}

void CrestGameState::recordChuaiBack(uint32_t userId)
{
    // The counter-kick uses the same two fields on the declarer's seat, where findCrestAceHolder
    // looks for it. The turn does not move; beginTrickPlay sets it.
    if (SeatHand* s = seatOfUser(userId)) {
        s->kickDecided = 1;
        s->kicked = 1;
    }
}

void CrestGameState::recordGiveUpChuaiBack(uint32_t userId)
{
    if (SeatHand* s = seatOfUser(userId)) {
        s->kickDecided = 1;
        s->kicked = 0;
    }
}

bool CrestGameState::recordDiscard(uint32_t userId, const CardList& cards)
{
    playMark = 0;
    lastPlay = cards;
    // Must be set before nextPlayer runs. If seat 2 beats the last card of seat 0, a stale
    // lastPlayer would match the empty seat 0 and wrongly give seat 1 a free lead.
    lastPlayer = userId;
    current = nextPlayer(userId);
    SeatHand* s = seatOfUser(userId);
    if (!s || !s->removeCards(cards))
        return false;
    // The new place follows the highest one given so far: 1 for the first empty hand, 2 when a
    // seat already has 1.
    uint32_t highest = 0;
    for (const SeatHand& other : seats)
        highest = std::max(highest, other.place);
    // A place is set once; a hand emptied again keeps its place.
    if (s->place == 0)
        s->place = highest + 1;
    return true;
}

uint32_t CrestGameState::recordGiveUpDiscard(uint32_t userId)
{
    const SeatHand* d = seatOfUser(declarer);
    if (d && userId == declarer && (d->call == kCallTan || d->call == kCallTanBao))
        shownCallerPassed = userId;
    current = nextPlayer(userId);
    return current;
}

bool CrestGameState::assignRoles()
{
    int placed = 0;
    for (const SeatHand& s : seats)
        placed += s.place >= 1;
    // Two placed seats leave one loser, who gets 3. This comes first, so a declarer who finishes
    // second ends with places 1, 2 and 3.
    if (placed == 2) {
        for (SeatHand& s : seats)
            if (s.place == 0)
                s.place = 3;
        return true;
    }
    // A declarer who is out first ends the deal at once, and both others get 2. If another seat is
    // out first, play goes on. The test for 0 keeps "no declarer" from matching a seat whose user
    // id is still 0.
    const SeatHand* d = declarer ? seatOfUser(declarer) : nullptr;
    if (d && d->place != 0) {
        for (SeatHand& s : seats)
            if (s.place == 0)
                s.place = 2;
        return true;
    }
    return false;
}

void CrestGameState::recordWinner()
{
    for (const SeatHand& s : seats)
        if (s.place == 1)
            lastWinner = s.userId;
    // The subsidy overrides the places: the declarer counts as the winner whoever holds place 1.
    if (subsidy == 1)
        lastWinner = declarer;
    phase = CrestPhase::Waiting;
}

uint32_t CrestGameState::nextPlayer(uint32_t userId)
{
    int i = seatOf(userId);
    // An unknown user changes nothing but the turn, which goes to seat 0.
    if (i < 0)
        return seats[0].userId;
    const SeatHand& next = seats[(i + 1) % kSeats];
    if (!next.hand.empty()) {
        freeLead = 0;
        return next.userId;
    }
    // Seat 0 goes out and seats 1 and 2 pass: the turn skips the empty seat 0, whose play stands,
    // and seat 1 leads freely. The seat after the skipped one is not tested for cards, since two
    // placed seats already decide the deal.
    if (next.userId == lastPlayer)
        freeLead = 1;
    return seats[(i + 2) % kSeats].userId;
}

bool CrestGameState::mustBeat(uint32_t userId) const
{
    // The test of lastPlayer is needed because passes and kicks already clear freeLead through
    // nextPlayer, before any card is played.
    return lastPlayer != 0 && userId != lastPlayer && freeLead != 1;
}

void CrestGameState::suggestPlay(uint32_t userId, CardList& dest)
{
    // Unlike the play check, the hint does not ask whether a play stands: the
    // first lead after the kicks (no play yet, no free lead) searches against the
    // empty play, which sorts the hand and offers its lowest card.
    if (SeatHand* s = seatOfUser(userId))
        s->suggestPlay(lastPlay, userId != lastPlayer && freeLead != 1, dest);
}

}
