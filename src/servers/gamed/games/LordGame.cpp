/*
 * Runs a hand of the landlord card game through bidding and play, with the rules and the phase
 * held in m_state. Client commands and the timer meet in bid, passBid, play and pass, which let
 * the state accept the move, broadcast it and then call afterMove. From the phase and the winner,
 * afterMove tells three cases apart: the next turn, a finished hand, or a deal nobody bid on. In
 * the last case m_running stays true and the timer leads back to deal, so a hand may take several
 * deals before it is scored.
 */
#include "servers/gamed/games/LordGame.h"

#include "lord/commands/CgCurGameInfo.h"
#include "lord/commands/LordCommands.h"

#include <algorithm>

namespace gamed {

using lord::CardList;
using lord::LordGameState;
using lord::LordMoveError;
using lord::LordPhase;

namespace {
// A human gets the client's clock and a little more before the server acts.
constexpr uint32_t kTurnGraceMs = 3000;
}

void LordGame::startHand()
{
    m_running = true;
    m_redeals = 0;
    // Dealing is a separate step so that a repeated deal within the same hand keeps the redeal
    // count, which is reset only here.
    deal();
}

void LordGame::deal()
{
    std::array<uint32_t, LordGameState::kSeats> users{};
    for (uint32_t s = 0; s < LordGameState::kSeats; ++s)
        users[s] = m_host.seatUser(s);
    auto deck = LordGameState::shuffledDeck(m_host.random());
    // The first caller is drawn at random on each deal, repeated deals included, and does not
    // depend on who won or spoke last.
    uint32_t first = static_cast<uint32_t>(m_host.random()() % LordGameState::kSeats);
    // Entrusting and dealing start afresh each hand; the seats keep their players.
    m_state = LordGameState{};
    // The state was just replaced, so the users must be passed in again. The tag lives outside the
    // state and grows with each deal, so two deals of one hand also carry different tags.
    m_state.deal(users, deck, first, ++m_handTag);

    // The hands go out seat by seat with other players' cards replaced one for one by hidden
    // cards; a broadcast would have to show everyone the same hands.
    for (uint32_t viewer = 0; viewer < LordGameState::kSeats; ++viewer) {
        CgLordStart start;
        for (uint32_t s = 0; s < LordGameState::kSeats; ++s) {
            start.seatUserIds[s] = users[s];
            const CardList& hand = m_state.seats[s].hand;
            CardList shown;
            for (const lord::CCard& c : hand)
                shown.add(s == viewer ? c : lord::kHiddenCard);
            start.setSeatHand(s, shown);
        }
        m_host.sendTo(viewer, start);
    }
    CgLordFirstCallMu first_;
    first_.setUserId(m_state.currentPlayerId);
    m_host.broadcast(first_);
    scheduleTurn();
}

bool LordGame::automated(uint32_t userId) const
{
    int seat = m_state.seatOf(userId);
    // A user without a seat counts as automated, which also keeps the -1 from being used as an
    // index below.
    if (seat < 0)
        return true;
    return m_host.seatAbsent(static_cast<uint32_t>(seat)) || m_state.seats[static_cast<size_t>(seat)].entrusted;
}

void LordGame::scheduleTurn()
{
    if (!m_running)
        return;
    uint32_t current = m_state.currentPlayerId;
    m_host.armTimer(automated(current) ? m_host.serverPlayerMs() : m_host.turnMs() + kTurnGraceMs);
}

void LordGame::onTimer()
{
    if (!m_running)
        return;
    // An idle phase during a running hand means the pause after three passed bids is over. This
    // must be tested before the turn logic, as there is no player to entrust or act for.
    if (m_state.phase == LordPhase::Idle) {
        deal(); // nobody bid: a new deal
        return;
    }
    uint32_t current = m_state.currentPlayerId;
    if (!automated(current))
        setEntrusted(current, true); // the player let the clock run out
    actFor(current);
}

uint32_t LordGame::serverBid(const lord::SeatHand& seat) const
{
    // Strength: jokers, twos, aces and bombs. A seat bids what its hand is worth,
    // and the last to speak bids 1 rather than have the hand dealt again.
    uint32_t strength = 0;
    // Big joker 3, other cards from the two upward 2, ace 1. The bomb loop adds 4 for four of a
    // kind, so four twos alone make 8 + 4 = 12 and are worth a bid of 3.
    for (const lord::CCard& c : seat.hand)
        if (c.value >= lord::CardValue::kTwo)
            strength += c.value == lord::CardValue::kBigJoker ? 3 : 2;
        else if (c.value == lord::CardValue::kAce)
            strength += 1;
    for (uint32_t v = lord::CardValue::kLowest; v <= lord::CardValue::kTwo; ++v)
        if (seat.hand.countOfValue(v) == 4)
            strength += 4;
    // A big joker, a two and two aces make 3 + 2 + 2 = 7, which is worth a bid of 1.
    uint32_t wanted = strength >= 12 ? 3 : strength >= 9 ? 2 : strength >= 6 ? 1 : 0;
    uint32_t passes = 0;
    for (const auto& s : m_state.seats)
        passes += s.passedBid;
    // This applies only when the other two seats have passed and no bid stands, so an automated
    // last speaker saves the deal even with a weak hand.
    if (wanted == 0 && m_state.highestBid == 0 && passes == LordGameState::kSeats - 1)
        wanted = 1;
    // A bid has to beat the highest one. A hand worth 2 facing a bid of 2 returns 0, which actFor
    // turns into a pass.
    return wanted > m_state.highestBid ? wanted : 0;
}

void LordGame::actFor(uint32_t userId)
{
    int seat = m_state.seatOf(userId);
    if (seat < 0)
        return;
    lord::SeatHand& hand = m_state.seats[static_cast<size_t>(seat)];
    if (m_state.phase == LordPhase::Bidding) {
        uint32_t points = serverBid(hand);
        // The pass is the fallback for a refused bid as well as for a worthless hand, so the
        // bidding moves on either way.
        if (points == 0 || !bid(userId, points))
            passBid(userId);
        return;
    }
    if (m_state.phase == LordPhase::Playing) {
        CardList suggestion;
        m_state.suggestPlay(userId, suggestion);
        // An empty suggestion means nothing to play, and a refused one is treated the same way:
        // the seat tries to pass.
        if (suggestion.empty() || !play(userId, suggestion))
            pass(userId);
    }
}

bool LordGame::bid(uint32_t userId, uint32_t points)
{
    if (m_state.bid(userId, points) != LordMoveError::None)
        return false;
    CgLordCallMu notice;
    notice.bid = points;
    notice.userId = userId;
    m_host.broadcast(notice);
    // The bid notice goes out first, then the landlord if this bid ended the bidding, and
    // afterMove last, so clients see the events in order before the next clock starts.
    announceLandlordWhenDecided();
    afterMove();
    return true;
}

bool LordGame::passBid(uint32_t userId)
{
    if (m_state.passBid(userId) != LordMoveError::None)
        return false;
    CgLordGiveUpCallMu notice;
    notice.setUserId(userId);
    m_host.broadcast(notice);
    // A pass can end the bidding too, when an earlier bid stands, so the landlord has to be
    // checked for here as well.
    announceLandlordWhenDecided();
    afterMove();
    return true;
}

bool LordGame::play(uint32_t userId, const CardList& cards)
{
    if (m_state.play(userId, cards) != LordMoveError::None)
        return false;
    CgLordDiscard notice;
    notice.userId = userId;
    notice.setPlay(cards);
    m_host.broadcast(notice);
    afterMove();
    return true;
}

bool LordGame::pass(uint32_t userId)
{
    if (m_state.pass(userId) != LordMoveError::None)
        return false;
    CgLordGiveUpDiscard notice;
    notice.setUserId(userId);
    m_host.broadcast(notice);
    afterMove();
    return true;
}

void LordGame::setEntrusted(uint32_t userId, bool on)
{
    // The flag lives in m_state, so each deal wipes it, a repeated deal included.
    m_state.setEntrusted(userId, on);
    CgLordEntrust notice;
    notice.userId = userId;
    notice.on = on ? 1 : 0;
    m_host.broadcast(notice);
}

void LordGame::announceLandlordWhenDecided()
{
    // Playing right after a bidding move means the bidding has just closed. Only bid and passBid
    // may call this; from play or pass the same test would announce the landlord again on each
    // move.
    if (m_state.phase != LordPhase::Playing)
        return;
    // The bidding just ended: everyone sees the landlord's bottom cards.
    CgLordDecideLord decided;
    decided.landlordId = m_state.landlordId;
    decided.bottomCards = m_state.bottomCards;
    m_host.broadcast(decided);
}

// The reveal travels as the reconnect snapshot every client already reads:
// the hand as it stood at the last play (phase Playing, no winner yet), with
// every remaining card real. The end of the hand follows at once.
void LordGame::revealHands()
{
    // The winner must still be set in m_state, since it is copied in as the last player while the
    // copy's own winner is cleared.
    CgCurGameInfo info;
    info.state = m_state;
    info.state.phase = LordPhase::Playing;
    info.state.winnerId = 0;
    info.state.lastPlayerId = m_state.winnerId;
    info.state.currentPlayerId = 0; // nobody is to move: a client that takes it for a resume must not act
    info.state.deck.fill(lord::CCard{0, 0});
    m_host.broadcast(info);
}

void LordGame::afterMove()
{
    if (m_state.phase == LordPhase::Idle) {
        // An idle phase has two meanings here, and the winner decides: a set id ends the hand,
        // zero means the bidding failed.
        if (m_state.winnerId != 0) {
            m_running = false;
            m_host.cancelTimer();
            revealHands();
            lord::LordHandResult result = m_state.result(kBaseScore);
            std::array<int64_t, 10> scores{};
            for (uint32_t s = 0; s < LordGameState::kSeats; ++s)
                scores[s] = result.scores[s];
            // The base passed on grows with the bid, so a highest bid of 3 gives three times
            // kBaseScore. The lower bound of 1 keeps it from becoming zero.
            m_host.handOver(scores, kBaseScore * std::max<uint32_t>(1, m_state.highestBid));
            return;
        }
        // Every seat passed the bid: deal again after a pause.
        ++m_redeals;
        // m_running is left true on purpose: onTimer ignores a hand that is not running, and the
        // new deal would not come.
        m_host.armTimer(1500);
        return;
    }
    scheduleTurn();
}

bool LordGame::onCommand(uint32_t seat, NzMessaging::CzCommand& command)
{
    uint32_t own = m_host.seatUser(seat);
    auto mine = [&](uint32_t userId) {
        if (userId == own)
            return true;
        m_host.refuse(seat, "move named another user");
        return false;
    };
    // Returns true so that a branch can refuse and report the command as handled in one statement.
    auto refused = [&](LordMoveError e) {
        m_host.refuse(seat, lord::lordMoveErrorName(e));
        return true;
    };
    if (auto* c = dynamic_cast<CgLordCallMu*>(&command)) {
        if (!mine(c->userId))
            return true;
        // The check runs ahead of the move to obtain the exact error for the player; bid itself
        // returns just true or false.
        if (auto e = m_state.checkBid(own, c->bid); e != LordMoveError::None)
            return refused(e);
        bid(own, c->bid);
        return true;
    }
    if (auto* c = dynamic_cast<CgLordGiveUpCallMu*>(&command)) {
        if (!mine(c->userId()))
            return true;
        if (auto e = m_state.checkPassBid(own); e != LordMoveError::None)
            return refused(e);
        passBid(own);
        return true;
    }
    if (auto* c = dynamic_cast<CgLordDiscard*>(&command)) {
        if (!mine(c->userId))
            return true;
        CardList cards = c->play();
        if (auto e = m_state.checkPlay(own, cards); e != LordMoveError::None)
            return refused(e);
        play(own, cards);
        return true;
    }
    if (auto* c = dynamic_cast<CgLordGiveUpDiscard*>(&command)) {
        if (!mine(c->userId()))
            return true;
        if (auto e = m_state.checkPass(own); e != LordMoveError::None)
            return refused(e);
        pass(own);
        return true;
    }
    if (auto* c = dynamic_cast<CgLordEntrust*>(&command)) {
        // The sender is checked first, so a foreign user id is refused even between hands, while
        // an own request at that time is silently dropped.
        if (!mine(c->userId) || !m_running)
            return true;
        setEntrusted(own, c->on != 0);
        if (m_state.currentPlayerId == own)
            scheduleTurn();
        return true;
    }
    return false;
}

void LordGame::onPresenceChanged(uint32_t seat)
{
    // Only the current player's presence affects the wait. A player who leaves on its turn gets
    // the short server wait, and one who returns gets a full turn.
    if (m_running && m_state.currentPlayerId == m_host.seatUser(seat))
        scheduleTurn();
}

LordGameState LordGame::viewFor(uint32_t seat) const
{
    LordGameState view = m_state;
    for (uint32_t s = 0; s < LordGameState::kSeats; ++s) {
        if (s == seat)
            continue;
        CardList hidden;
        for (uint32_t i = 0; i < view.seats[s].hand.count(); ++i)
            hidden.add(lord::kHiddenCard);
        view.seats[s].hand = hidden;
    }
    // During the bidding the bottom cards are still secret, even from the viewer;
    // announceLandlordWhenDecided makes them public later.
    if (m_state.phase == LordPhase::Bidding)
        view.bottomCards.fill(lord::kHiddenCard);
    // The deck is blanked in every view, because its order could reveal the cards hidden above.
    view.deck.fill(lord::CCard{0, 0});
    return view;
}

void LordGame::sendSnapshot(uint32_t seat)
{
    CgCurGameInfo info;
    info.state = viewFor(seat);
    m_host.sendTo(seat, info);
}

bool LordGame::seatEntrusted(uint32_t seat) const
{
    uint32_t user = m_host.seatUser(seat);
    // A seat without a user skips the lookup and gets -1, so it reads as not entrusted.
    int s = user != 0 ? m_state.seatOf(user) : -1;
    return s >= 0 && m_state.seats[static_cast<size_t>(s)].entrusted != 0;
}

}
