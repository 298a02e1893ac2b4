/*
 * Runs a four-seat sevens hand in which a seat lays a card or, when it cannot, puts one face down.
 * Client commands and the timer both lead to play or faceDown, which validate, change m_state,
 * notify the seats and then call afterMove. That method either settles the hand or finds the next
 * seat holding cards and arms the timer again. m_entrusted marks seats the server plays for; it is
 * cleared at the deal, set by a timeout or a command, and shortens the wait for later turns.
 */
#include "servers/gamed/games/LadderGame.h"

#include "ladder/commands/LadderCommands.h"

namespace gamed {

using ladder::CardList;
using ladder::CCard;
using ladder::LadderGameState;

namespace {
// A human gets the client's 20 s clock and a little more before the server acts.
constexpr uint32_t kTurnGraceMs = 3000;
// A signed copy of the seat count, so that loops over int seats and the score arithmetic stay
// signed.
constexpr int kSeats = LadderGameState::kSeats;

const char* refusalName(LadderGameState::Refusal r)
{
    switch (r) {
    case LadderGameState::Refusal::WrongPhase:
        return "no hand under way";
    case LadderGameState::Refusal::NotSeated:
        return "not seated";
    case LadderGameState::Refusal::NotYourTurn:
        return "not the player's turn";
    case LadderGameState::Refusal::NotInHand:
        return "card not held";
    case LadderGameState::Refusal::NotPlayable:
        return "card cannot be laid";
    case LadderGameState::Refusal::HasPlayableCard:
        return "face-down card while one can be laid";
    default:
        return "refused";
    }
}

// Keeps the number of cards while hiding which they are, so a client can still draw the right size
// of hand.
CardList hiddenCards(uint32_t n)
{
    CardList hidden;
    for (uint32_t i = 0; i < n; ++i)
        hidden.add(ladder::kHiddenCard);
    return hidden;
}
}

void LadderGame::startHand()
{
    m_running = true;
    m_entrusted.fill(false);
    m_state = LadderGameState();
    m_state.setSeats(m_host.seatUser(0), m_host.seatUser(1), m_host.seatUser(2), m_host.seatUser(3));
    m_state.deal(m_host.random());

    // The start message is built anew for each viewer, because one shared broadcast would give
    // real hands to the wrong seats.
    for (uint32_t viewer = 0; viewer < kSeats; ++viewer) {
        ladder::CmLadderStart start;
        for (int s = 0; s < kSeats; ++s) {
            start.m_userIds[static_cast<size_t>(s)] = m_state.players[s].userId;
            const CardList& hand = m_state.players[s].hand;
            start.setHand(s, static_cast<uint32_t>(s) == viewer ? hand : hiddenCards(hand.count()));
        }
        m_host.sendTo(viewer, start);
    }
    ladder::CmLadderFirstDiscard first;
    first.m_userId = m_state.toPlay;
    m_host.broadcast(first);
    scheduleTurn();
}

bool LadderGame::automated(uint32_t seat) const
{
    // Callers cast the result of findSeat, so a missing seat (-1) arrives as a huge number. The
    // range test catches it and must stay first, ahead of the array access.
    return seat >= kSeats || m_host.seatAbsent(seat) || m_entrusted[seat];
}

void LadderGame::scheduleTurn()
{
    if (!m_running)
        return;
    int seat = m_state.findSeat(m_state.toPlay);
    m_host.armTimer(automated(static_cast<uint32_t>(seat)) ? m_host.serverPlayerMs() : m_host.turnMs() + kTurnGraceMs);
}

void LadderGame::onTimer()
{
    if (!m_running)
        return;
    int seat = m_state.findSeat(m_state.toPlay);
    if (seat < 0)
        return;
    // Unlike a single missed move, this lasts: later turns of the seat use the short server wait
    // until the player switches entrusting off or a new hand starts.
    if (!automated(static_cast<uint32_t>(seat)))
        setEntrusted(static_cast<uint32_t>(seat), true); // the player let the clock run out
    actFor(m_state.toPlay);
}

void LadderGame::actFor(uint32_t userId)
{
    // Laying a card has priority because the rules refuse a face-down card while one can be laid.
    // In both cases the lowest candidate is taken, and an empty hand leads to no move.
    CardList playable;
    m_state.findPlayableCard(userId, playable);
    if (!playable.empty()) {
        play(userId, playable.chooseLowestCard());
        return;
    }
    int seat = m_state.findSeat(userId);
    if (seat >= 0 && !m_state.players[seat].hand.empty())
        faceDown(userId, m_state.players[seat].hand.chooseLowestCard());
}

bool LadderGame::play(uint32_t userId, const CCard& card)
{
    // Validation comes before any change, so a refused card leaves the hand, the turn and the
    // timer untouched.
    if (m_state.validatePlay(userId, card) != LadderGameState::Refusal::None)
        return false;
    m_state.applyPlay(userId, CardList{card});
    ladder::CmLadderDiscard notice;
    notice.m_userId = userId;
    notice.m_card = card;
    m_host.broadcast(notice);
    afterMove();
    return true;
}

bool LadderGame::faceDown(uint32_t userId, const CCard& card)
{
    if (m_state.validateFaceDown(userId, card) != LadderGameState::Refusal::None)
        return false;
    m_state.applyFaceDown(userId, CardList{card});
    // The card itself only to its owner; the others learn that one went down.
    ladder::CmLadderFaceDownCard notice;
    notice.m_userId = userId;
    // One notice object is reused, so its card has to be set again for each seat before sending;
    // otherwise the owner's card would go on to the next seat.
    for (uint32_t s = 0; s < kSeats; ++s) {
        notice.m_card = m_host.seatUser(s) == userId ? card : ladder::kHiddenCard;
        m_host.sendTo(s, notice);
    }
    afterMove();
    return true;
}

void LadderGame::setEntrusted(uint32_t seat, bool on)
{
    // The index is not checked here; callers must pass a seat below kSeats.
    m_entrusted[seat] = on;
    ladder::CmGameEntrust notice;
    notice.m_userId = m_host.seatUser(seat);
    notice.m_entrust = on ? 1 : 0;
    m_host.broadcast(notice);
}

std::array<int64_t, 10> LadderGame::scoresOf(const LadderGameState& finished)
{
    // Settling every pair comes to the total minus four times the own penalty. Penalties 10, 0, 5
    // and 25 total 40 and give 0, 40, 20 and -60, which sum to zero.
    int64_t total = 0;
    for (int s = 0; s < kSeats; ++s)
        total += finished.penalty(s);
    std::array<int64_t, 10> scores{};
    for (int s = 0; s < kSeats; ++s)
        scores[static_cast<size_t>(s)] = (total - kSeats * static_cast<int64_t>(finished.penalty(s))) * kPointValue;
    return scores;
}

void LadderGame::afterMove()
{
    if (m_state.isHandOver()) {
        // The running flag and the timer are cleared before the host hears of the end, so no late
        // timer can act on a finished hand.
        m_running = false;
        m_host.cancelTimer();
        // Every card in the open before the end: nobody is to act in this image.
        ladder::CmCurGameInfo reveal;
        reveal.m_state = m_state;
        reveal.m_state.toPlay = 0;
        reveal.m_state.deck.fill(CCard());
        m_host.broadcast(reveal);
        // finishHand works on a copy taken after the reveal, so the closing changes reach neither
        // the image sent to clients nor m_state. Only the copy is used for the scores.
        LadderGameState finished = m_state;
        finished.finishHand();
        m_state.phase = LadderGameState::kIdle;
        m_host.handOver(scoresOf(finished), kPointValue);
        return;
    }
    // A seat with no cards has no move: the turn goes on to one that has.
    uint32_t before = m_state.toPlay;
    // The loop is bounded by the seat count, so it ends even if no seat with cards is found. The
    // move has already advanced toPlay, so a difference from before means that an empty hand was
    // skipped.
    for (int i = 0; i < kSeats; ++i) {
        int seat = m_state.findSeat(m_state.toPlay);
        if (seat >= 0 && !m_state.players[seat].hand.empty())
            break;
        m_state.toPlay = m_state.nextSeat(m_state.toPlay);
    }
    // Clients are told the seat to act only after a skip; a normal change of turn goes out with
    // the move's own notice alone.
    if (m_state.toPlay != before) {
        ladder::CmLadderFirstDiscard turn;
        turn.m_userId = m_state.toPlay;
        m_host.broadcast(turn);
    }
    scheduleTurn();
}

bool LadderGame::onCommand(uint32_t seat, NzMessaging::CzCommand& command)
{
    uint32_t own = m_host.seatUser(seat);
    // Gives one refusal at most and returns true only for a legal move by the sender. A wrong user
    // id is reported ahead of any rule error, although the rule check has already been evaluated
    // as an argument.
    auto checked = [&](uint32_t userId, LadderGameState::Refusal r) {
        if (userId != own)
            m_host.refuse(seat, "move named another user");
        else if (r != LadderGameState::Refusal::None)
            m_host.refuse(seat, refusalName(r));
        else
            return true;
        return false;
    };
    if (auto* c = dynamic_cast<ladder::CmLadderDiscard*>(&command)) {
        if (checked(c->m_userId, m_state.validatePlay(own, c->m_card)))
            play(own, c->m_card);
        return true;
    }
    if (auto* c = dynamic_cast<ladder::CmLadderFaceDownCard*>(&command)) {
        if (checked(c->m_userId, m_state.validateFaceDown(own, c->m_card)))
            faceDown(own, c->m_card);
        return true;
    }
    if (auto* c = dynamic_cast<ladder::CmGameEntrust*>(&command)) {
        if (c->m_userId != own) {
            m_host.refuse(seat, "move named another user");
            return true;
        }
        // Entrusting outside a hand is dropped without a refusal, since the next deal would clear
        // the flag anyway.
        if (!m_running)
            return true;
        setEntrusted(seat, c->m_entrust != 0);
        // If the sender is to act, the wait must change at once: short when the server takes over,
        // a full turn when the player returns.
        if (m_state.toPlay == own)
            scheduleTurn();
        return true;
    }
    return false;
}

void LadderGame::onPresenceChanged(uint32_t seat)
{
    if (m_running && m_state.toPlay == m_host.seatUser(seat))
        scheduleTurn();
}

LadderGameState LadderGame::viewFor(uint32_t seat) const
{
    LadderGameState view = m_state;
    // Face-down cards are hidden along with the hands, because their values decide the penalties.
    // The counts stay true.
    for (uint32_t s = 0; s < kSeats; ++s) {
        if (s == seat)
            continue;
        ladder::CLadderPlayer& p = view.players[s];
        p.hand = hiddenCards(p.hand.count());
        p.faceDown = hiddenCards(p.faceDown.count());
    }
    // The deck array could give away the cards hidden above, so it is blanked for the viewer's own
    // seat too.
    view.deck.fill(CCard());
    return view;
}

void LadderGame::sendSnapshot(uint32_t seat)
{
    ladder::CmCurGameInfo info;
    info.m_state = viewFor(seat);
    m_host.sendTo(seat, info);
}

bool LadderGame::seatEntrusted(uint32_t seat) const
{
    return seat < m_entrusted.size() && m_entrusted[seat];
}

}
