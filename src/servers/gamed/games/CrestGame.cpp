/*
 * Runs a three-seat card deal from the dealing through calling, casting off, kicks and trick play
 * to the scores. What happens next is not stored but worked out by due() from the shared state,
 * the running flag and the cast-off flag. Player commands are checked in onCommand(), timer moves
 * are chosen in actFor(), and both end in the same move methods. Each of these changes the state
 * first, then broadcasts a notice, then arms the timer for the next decision or ends the deal. The
 * rules themselves sit in the referee and the state; this class adds the clock, the automatic
 * moves, the whole-hand rule and the payment.
 */
#include "servers/gamed/games/CrestGame.h"

#include "cardgame/commands/CardGameCommands.h"
#include "crest/commands/CrestCommands.h"
#include "crest/rules/CrestReferee.h"

#include <algorithm>

namespace gamed {

using crest::CardList;
using crest::CrestGameState;
using crest::CrestPhase;
using crest::CrestReferee;
using crest::CrestRefusal;
using crest::SeatHand;
using crest::CgCrestStart;
using crest::CgCrestFirstCall;
using crest::CgCrestCall;
using crest::CgCrestGiveUpCall;
using crest::CgCrestCastOffCards;
using crest::CgCrestGiveUpCastOff;
using crest::CgCrestChuai;
using crest::CgCrestGiveUpChuai;
using crest::CgCrestChuaiBack;
using crest::CgCrestGiveUpChuaiBack;
using crest::CgCrestFirstDiscardID;
using crest::CgCrestDiscard;
using crest::CgCrestGiveUpDiscard;
using crest::CgCrestEntrust;
using crest::CgCrestChiBuZhu;
using crest::CgCurGameInfo;

namespace {

// A human gets the client's clock and a little more before the server acts.
constexpr uint32_t kTurnGraceMs = 3000;

const char* refusalName(CrestRefusal r)
{
    switch (r) {
    case CrestRefusal::Ok: return "ok";
    case CrestRefusal::WrongPhase: return "move in the wrong phase";
    case CrestRefusal::NotYourTurn: return "move out of turn";
    case CrestRefusal::UnknownPlayer: return "move of a player not seated";
    case CrestRefusal::AlreadyDecided: return "decision already made";
    case CrestRefusal::BadCall: return "call this hand may not make";
    case CrestRefusal::NotDeclarer: return "move only the declarer makes";
    case CrestRefusal::NotCastOffSet: return "cards that are no cast-off set";
    case CrestRefusal::NoPlay: return "cards that form no play";
    case CrestRefusal::WrongKind: return "play of another kind";
    case CrestRefusal::TooLow: return "play that does not beat";
    case CrestRefusal::CardsNotHeld: return "cards not held";
    case CrestRefusal::MustLead: return "pass of a free lead";
    }
    // Reached just for a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new refusal gets no text.
    return "refused";
}

bool isShownCall(uint32_t call) { return call == crest::kCallTan || call == crest::kCallTanBao; }

// How much a call stakes, in units of the base score.
int64_t callFactor(uint32_t call)
{
    switch (call) {
    case crest::kCallXuan: return 2;
    case crest::kCallTan: return 4;
    case crest::kCallBao: return 4;
    case crest::kCallTanBao: return 8;
    default: return 1;
    }
}

// A server-side player's judgement of a hand: jokers and pairs of twos.
uint32_t strengthOf(const SeatHand& seat) { return seat.hand.callStrength(); }

}

// The state is dealt and the per-deal flags are reset before anything is sent. Each seat then gets
// its own start command, and the first caller is announced after that, so clients hold their cards
// before a turn begins.
void CrestGame::startHand()
{
    std::array<uint32_t, 3> users{};
    for (uint32_t s = 0; s < 3; ++s)
        users[s] = m_host.seatUser(s);
    CrestReferee::deal(m_state, users, m_host.random());
    m_running = true;
    m_castOffDecided = false;
    m_hasPlayed = {};
    m_resultWords = {};

    for (uint32_t viewer = 0; viewer < 3; ++viewer) {
        CgCrestStart start;
        start.m_userIds = users;
        // Other seats' cards are replaced one for one by the hidden card, so a client learns how
        // many cards each seat holds but not which.
        for (uint32_t s = 0; s < 3; ++s)
            for (const crest::CCard& c : m_state.seats[s].hand)
                start.m_hands[s].add(s == viewer ? c : crest::kHiddenCard);
        m_host.sendTo(viewer, start);
    }
    // The last deal's winner calls first at an unchanged table (the state
    // forgets the winner when the seating changes); otherwise a seat by lot.
    uint32_t first = m_state.lastWinner != 0 && m_state.seatOf(m_state.lastWinner) >= 0
        ? m_state.lastWinner
        : users[m_host.random()() % 3];
    // The phase must be set before scheduleTurn(), because due() reads it to find the first
    // decision.
    m_state.beginCalling(first);
    CgCrestFirstCall notice;
    notice.m_userId = first;
    m_host.broadcast(notice);
    scheduleTurn();
}

// The order of the tests is the order of the deal. The Calling phase covers four steps: calls
// until there is a declarer, then the cast-off, then kicks while kickSeatDue() names a seat, then
// the counter-kick. With a declarer set and the cast-off decided, a kickSeatDue() of 2 means seat
// 2 decides on a kick, and -1 means the declarer decides on the counter-kick.
CrestGame::Due CrestGame::due() const
{
    if (!m_running)
        return Due::None;
    if (m_state.phase == CrestPhase::TrickPlay)
        return Due::Play;
    if (m_state.phase != CrestPhase::Calling)
        return Due::None;
    if (m_state.declarer == 0)
        return Due::Call;
    if (!m_castOffDecided)
        return Due::CastOff;
    if (CrestReferee::kickSeatDue(m_state) >= 0)
        return Due::Kick;
    return Due::CounterKick;
}

// User 0 stands for nobody, and the timer methods stop on it.
uint32_t CrestGame::dueUser() const
{
    switch (due()) {
    case Due::None: return 0;
    case Due::Call:
    case Due::Play: return m_state.current;
    // The cast to an index holds because due() answers Kick only when kickSeatDue() is not
    // negative.
    case Due::Kick: return m_state.seats[static_cast<size_t>(CrestReferee::kickSeatDue(m_state))].userId;
    case Due::CastOff:
    case Due::CounterKick: return m_state.declarer;
    }
    return 0;
}

// Tells whether the server moves for this user: its seat is absent or entrusted, or the user has
// no seat in the state.
bool CrestGame::automated(uint32_t userId) const
{
    int seat = m_state.seatOf(userId);
    if (seat < 0)
        return true;
    return m_host.seatAbsent(static_cast<uint32_t>(seat)) || m_state.seats[static_cast<size_t>(seat)].entrusted;
}

// Every change that may pass the decision to someone else must end here or in endDeal(), or the
// table would wait on an old timer. Arming replaces the earlier timer, so each decision gets a
// full delay.
void CrestGame::scheduleTurn()
{
    uint32_t user = dueUser();
    if (user == 0)
        return;
    // The state's turn names whoever decides next, so a snapshot shows the right buttons.
    m_state.current = user;
    // With turnMs() at 15000, a present player has 18000 ms before onTimer() moves for him; an
    // automated seat gets just the short server delay.
    m_host.armTimer(automated(user) ? m_host.serverPlayerMs() : m_host.turnMs() + kTurnGraceMs);
}

// The user is worked out anew when the timer fires, so a timer left over after the deal finds
// nobody due and does nothing.
void CrestGame::onTimer()
{
    uint32_t user = dueUser();
    if (user == 0)
        return;
    // Entrusting comes before the move, because the move schedules the next turn: if the same user
    // is due again, as a caller is for his cast-off, he already gets the short delay.
    if (!automated(user))
        setEntrusted(user, true); // the player let the clock run out
    actFor(user);
}

// A change at the seat that is due restarts its timer with the delay that now fits: short when the
// player left, the full clock when he came back. Changes at other seats leave the running timer
// alone.
void CrestGame::onPresenceChanged(uint32_t seat)
{
    if (m_running && dueUser() == m_host.seatUser(seat))
        scheduleTurn();
}

// Chooses a move for the user who is due and makes it through the same methods a player's command
// reaches. Those methods do not check the rules themselves, so calls and suggested plays are put
// to the referee here first.
void CrestGame::actFor(uint32_t userId)
{
    int seat = m_state.seatOf(userId);
    if (seat < 0)
        return;
    const SeatHand& own = m_state.seats[static_cast<size_t>(seat)];
    switch (due()) {
    case Due::Call: {
        // A strength of 2 or more calls: kCallBao with the crest ace in hand, kCallXuan without
        // it. A strength of 1 passes, as does a call the referee refuses. The calls that lay the
        // hand open are never chosen.
        uint32_t value = crest::kCallNone;
        if (strengthOf(own) >= 2)
            value = own.hand.holdsCrestAce() ? crest::kCallBao : crest::kCallXuan;
        if (value != crest::kCallNone && CrestReferee::checkCall(m_state, userId, value) == CrestRefusal::Ok)
            call(userId, value);
        else
            passCall(userId);
        return;
    }
    case Due::CastOff:
        passCastOff(userId);
        return;
    case Due::Kick:
        kick(userId, strengthOf(own) >= 2);
        return;
    case Due::CounterKick:
        counterKick(userId, strengthOf(own) >= 2);
        return;
    case Due::Play: {
        CardList suggestion;
        CrestGameState probe = m_state; // the hint sorts the hand it searches
        probe.suggestPlay(userId, suggestion);
        // Whether there is a play to beat decides the fallback: if the suggestion is empty,
        // refused or the whole hand as a first play, the seat passes when it must beat, and leads
        // one card otherwise.
        bool must = m_state.mustBeat(userId);
        if (!suggestion.empty() && !takesWholeHand(userId, suggestion)
            && CrestReferee::checkDiscard(m_state, userId, suggestion) == CrestRefusal::Ok) {
            play(userId, suggestion);
        } else if (must) {
            passPlay(userId);
        } else {
            // A lead cannot be passed: the lowest card goes.
            CardList sorted = own.hand, lowest;
            sorted.sortByValue();
            lowest.add(sorted[0]);
            play(userId, lowest);
        }
        return;
    }
    case Due::None:
        return;
    }
}

// Sets the flag and tells the whole table, but leaves the timer as it is; a caller that changes
// the flag during that user's turn has to reschedule or move.
void CrestGame::setEntrusted(uint32_t userId, bool on)
{
    if (SeatHand* s = m_state.seatOfUser(userId))
        s->entrusted = on ? 1 : 0;
    CgCrestEntrust notice;
    notice.m_userId = userId;
    notice.m_entrust = on ? 1 : 0;
    m_host.broadcast(notice);
}

void CrestGame::call(uint32_t userId, uint32_t value)
{
    m_state.recordCall(userId, value);
    // Puts the cast-off back ahead of the kicks: once the state names a declarer, due() asks for
    // it first.
    m_castOffDecided = false;
    CgCrestCall notice;
    notice.m_userId = userId;
    notice.m_call = value;
    if (isShownCall(value))
        notice.m_shownHand = m_state.seatOfUser(userId)->hand; // the hand lies open from now on
    m_host.broadcast(notice);
    scheduleTurn();
}

// A pass either hands the calling on or closes it. When it closes without a call, the deal ends at
// once with a subsidy or goes straight to trick play, with no cast-off and no kicks.
void CrestGame::passCall(uint32_t userId)
{
    m_state.recordGiveUpCall(userId);
    CgCrestGiveUpCall notice;
    notice.m_userId = userId;
    m_host.broadcast(notice);
    // False means the calling is still open, so the next caller is scheduled.
    if (!m_state.findCrestAceHolder()) {
        scheduleTurn();
        return;
    }
    // Everyone passed: the red-ace holder is the declarer without a call.
    m_state.subsidy = m_state.settleAllPassed() ? 1 : 0;
    m_castOffDecided = true;
    if (m_state.subsidy) {
        if (m_state.declarer != 0) {
            CgCrestChiBuZhu subsidy;
            subsidy.m_userId = m_state.declarer;
            m_host.broadcast(subsidy);
        }
        endDeal();
        return;
    }
    // The holder holds a two or a joker: it plays the deal alone, leading.
    beginTrickPlay(m_state.declarer);
}

void CrestGame::castOff(uint32_t userId, const CardList& cards)
{
    m_state.recordCastOff(userId, cards);
    // The flag moves due() on to the kicks; without it the declarer would be asked to cast off
    // again.
    m_castOffDecided = true;
    CgCrestCastOffCards notice;
    notice.m_userId = userId;
    notice.m_cards = cards;
    m_host.broadcast(notice);
    scheduleTurn();
}

// The state records nothing for this refusal; m_castOffDecided alone keeps due() from asking
// again.
void CrestGame::passCastOff(uint32_t userId)
{
    m_castOffDecided = true;
    CgCrestGiveUpCastOff notice;
    notice.m_userId = userId;
    m_host.broadcast(notice);
    scheduleTurn();
}

// The decision is recorded whether or not the seat kicks, since kickSeatDue() works from the state
// to find who decides next.
void CrestGame::kick(uint32_t userId, bool kicks)
{
    if (kicks) {
        m_state.recordChuai(userId);
        CgCrestChuai notice;
        notice.m_userId = userId;
        m_host.broadcast(notice);
    } else {
        m_state.recordGiveUpChuai(userId);
        CgCrestGiveUpChuai notice;
        notice.m_userId = userId;
        m_host.broadcast(notice);
    }
    afterKickDecision();
}

// The declarer's answer to the kicks, handled like a kick: record, notice, then the shared step
// that closes the calling or schedules the next decision.
void CrestGame::counterKick(uint32_t userId, bool kicks)
{
    if (kicks) {
        m_state.recordChuaiBack(userId);
        CgCrestChuaiBack notice;
        notice.m_userId = userId;
        m_host.broadcast(notice);
    } else {
        m_state.recordGiveUpChuaiBack(userId);
        CgCrestGiveUpChuaiBack notice;
        notice.m_userId = userId;
        m_host.broadcast(notice);
    }
    afterKickDecision();
}

// Uses the same test as passCall(): true closes the calling and the declarer leads, false leaves
// another kick or the counter-kick to decide.
void CrestGame::afterKickDecision()
{
    if (m_state.findCrestAceHolder())
        beginTrickPlay(m_state.declarer);
    else
        scheduleTurn();
}

void CrestGame::beginTrickPlay(uint32_t leader)
{
    m_state.beginTrickPlay(leader);
    CgCrestFirstDiscardID notice;
    notice.m_userId = leader;
    m_host.broadcast(notice);
    scheduleTurn();
}

// Holds for a seat's first play only. A seat with five cards left that has not played yet may not
// put down all five at once; after an earlier play it may. onCommand() refuses such a play, and
// actFor() drops such a suggestion.
bool CrestGame::takesWholeHand(uint32_t userId, const CardList& cards) const
{
    int seat = m_state.seatOf(userId);
    return seat >= 0 && !m_hasPlayed[static_cast<size_t>(seat)]
        && cards.count() == m_state.seats[static_cast<size_t>(seat)].hand.count();
}

// Expects cards already checked, by onCommand() or actFor(). The discard is broadcast before the
// deal can end, so clients see the last cards before the reveal and the scores.
void CrestGame::play(uint32_t userId, const CardList& cards)
{
    if (int seat = m_state.seatOf(userId); seat >= 0)
        m_hasPlayed[static_cast<size_t>(seat)] = true;
    m_state.recordDiscard(userId, cards);
    CgCrestDiscard notice;
    notice.m_userId = userId;
    notice.m_cards = cards;
    m_host.broadcast(notice);
    if (m_state.assignRoles())
        endDeal();
    else
        scheduleTurn();
}

void CrestGame::passPlay(uint32_t userId)
{
    m_state.recordGiveUpDiscard(userId);
    CgCrestGiveUpDiscard notice;
    notice.m_userId = userId;
    m_host.broadcast(notice);
    // A pass is tested for the end of the deal too, not just a discard.
    if (m_state.assignRoles())
        endDeal();
    else
        scheduleTurn();
}

// Turns the declarer's finishing place into the word that drives the payment and is sent with the
// scores: 1 for first, 2 for second, 3 for any later place, and 0 when there is no declarer or no
// place yet.
uint32_t CrestGame::resultWord(const CrestGameState& state)
{
    const SeatHand* d = state.declarer ? state.seatOfUser(state.declarer) : nullptr;
    if (!d || d->place == 0)
        return 0;
    if (d->place == 1)
        // A shown declarer who passed a trick has lost its call, though out first.
        return isShownCall(d->call) && state.shownCallerPassed == state.declarer ? 2 : 1;
    return d->place == 2 ? 2 : 3;
}

// Works out the payment between the declarer and each other seat, so the three scores add up to
// zero. With word 0 they stay zero and the base score stays unscaled.
std::array<int64_t, 3> CrestGame::scoresOf(const CrestGameState& state, int64_t& baseScore)
{
    std::array<int64_t, 3> scores{};
    int d = state.seatOf(state.declarer);
    baseScore = kBaseScore;
    uint32_t word = resultWord(state);
    if (d < 0 || word == 0)
        return scores;
    const SeatHand& declarer = state.seats[static_cast<size_t>(d)];
    // The call scales the base score that is reported as well, not just the stakes.
    baseScore = kBaseScore * callFactor(declarer.call);
    // What passes between the declarer and each other seat: positive to the declarer.
    int64_t perSeat = 0;
    if (declarer.call == crest::kCallNone)
        perSeat = word == 1 ? 1 : word == 2 ? 0 : -1; // the subsidy is a win; 2 is a draw
    else
        perSeat = word == 1 ? 1 : word == 2 ? -1 : -2;
    // Example with kBaseScore as B: kCallXuan gives 2B, and a cast-off strength of 1 makes the
    // stake 4B. If one seat kicked and the declarer kicked back, that seat's share is 16B and the
    // other's 4B. A declarer with word 1 gets 20B, the seats -16B and -4B; with word 3 he gets
    // -40B, the seats 32B and 8B.
    int64_t stake = baseScore * (1 + declarer.castOffStrength);
    for (size_t s = 0; s < 3; ++s) {
        if (static_cast<int>(s) == d)
            continue;
        int64_t x = stake;
        if (state.seats[s].kicked)
            x *= declarer.kicked ? 4 : 2; // a kick doubles, the counter-kick doubles again
        scores[s] = -perSeat * x;
        scores[static_cast<size_t>(d)] += perSeat * x;
    }
    return scores;
}

// The running flag falls first, so due() answers None and nothing more can be scheduled or played
// by the clock. The hands are shown next, and the table receives the scores last.
void CrestGame::endDeal()
{
    m_running = false;
    m_host.cancelTimer();
    revealHands();
    m_resultWords = {};
    int d = m_state.seatOf(m_state.declarer);
    // Stored before handOver(), because sendHandScores() reads these words instead of working them
    // out again; seats other than the declarer's keep 0.
    if (d >= 0)
        m_resultWords[static_cast<size_t>(d)] = static_cast<int32_t>(resultWord(m_state));
    int64_t base = kBaseScore;
    std::array<int64_t, 3> scores = scoresOf(m_state, base);
    m_state.recordWinner();
    // The table takes ten scores; seats 3 to 9 stay 0.
    std::array<int64_t, 10> bySeat{};
    std::copy(scores.begin(), scores.end(), bySeat.begin());
    m_host.handOver(bySeat, base);
}

// The reveal travels as the reconnect snapshot every client already reads,
// with nobody to move, so no client takes it for a turn of its own.
void CrestGame::revealHands()
{
    CgCurGameInfo info;
    info.m_state = m_state;
    // Changed on the copy only; the deal's own state keeps its current user.
    info.m_state.current = 0;
    info.m_state.dealCards.fill(crest::CCard());
    m_host.broadcast(info);
}

// Replaces the shared version so that the result words come from m_resultWords as endDeal() left
// them.
void CrestGame::sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t baseScore)
{
    CmGameEnd end;
    host.broadcast(end);
    CmGameScore score;
    score.baseScore = static_cast<uint64_t>(baseScore);
    score.fundPercent = 0;
    for (uint32_t s = 0; s < 3; ++s) {
        score.gains[s] = scores[s];
        score.scores[s] = scores[s];
        score.extras[s] = m_resultWords[s];
    }
    host.broadcast(score);
}

// Builds a copy for one viewer: his own hand and hands opened by a shown call stay readable, while
// others become the same number of hidden cards. Any new state field that reveals cards has to be
// blanked here as well.
CrestGameState CrestGame::viewFor(uint32_t seat) const
{
    CrestGameState view = m_state;
    for (uint32_t s = 0; s < 3; ++s) {
        SeatHand& other = view.seats[s];
        // In the Waiting phase a call opens no hand, so a call still standing in the state then
        // does not expose another seat's cards.
        if (s == seat || (m_state.phase != CrestPhase::Waiting && isShownCall(other.call)))
            continue;
        CardList hidden;
        for (uint32_t i = 0; i < other.hand.count(); ++i)
            hidden.add(crest::kHiddenCard);
        other.hand = hidden;
    }
    view.dealCards.fill(crest::CCard());
    return view;
}

void CrestGame::sendSnapshot(uint32_t seat)
{
    CgCurGameInfo info;
    info.m_state = viewFor(seat);
    m_host.sendTo(seat, info);
}

// Each branch tests the named user first, then the rules, and stops at the first failure, so a
// command draws at most one refusal. A refused command still returns true because it was the
// game's; false is left for command classes not handled here.
bool CrestGame::onCommand(uint32_t seat, NzMessaging::CzCommand& command)
{
    // The user comes from the seat the command arrived on, and the moves below use this id, not
    // the one in the command.
    uint32_t own = m_host.seatUser(seat);
    auto mine = [&](uint32_t userId) {
        if (userId == own)
            return true;
        m_host.refuse(seat, "move named another user");
        return false;
    };
    auto checked = [&](CrestRefusal r, uint32_t code = 0) {
        if (r == CrestRefusal::Ok)
            return true;
        if (code)
            m_host.refuseWith(seat, refusalName(r), code);
        else
            m_host.refuse(seat, refusalName(r));
        return false;
    };
    // Needed for the cast-off and kick steps because the referee is given just the state and
    // cannot see m_castOffDecided. A kick sent before the declarer has decided on casting off is
    // refused here as out of turn.
    auto dueFor = [&](Due what) { return due() == what && dueUser() == own ? CrestRefusal::Ok : CrestRefusal::NotYourTurn; };

    if (auto* c = dynamic_cast<CgCrestCall*>(&command)) {
        if (mine(c->m_userId) && checked(CrestReferee::checkCall(m_state, own, c->m_call)))
            call(own, c->m_call);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestGiveUpCall*>(&command)) {
        if (mine(c->m_userId) && checked(CrestReferee::checkGiveUpCall(m_state, own)))
            passCall(own);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestCastOffCards*>(&command)) {
        // The turn is tested before the cards, so the notice code for a bad set reaches only a
        // declarer whose cast-off is really due.
        if (mine(c->m_userId) && checked(dueFor(Due::CastOff))
            && checked(CrestReferee::checkCastOff(m_state, own, c->m_cards), kCodeBadCastOff))
            castOff(own, c->m_cards);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestGiveUpCastOff*>(&command)) {
        if (mine(c->m_userId) && checked(dueFor(Due::CastOff)))
            passCastOff(own);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestChuai*>(&command)) {
        if (mine(c->m_userId) && checked(dueFor(Due::Kick)) && checked(CrestReferee::checkChuai(m_state, own)))
            kick(own, true);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestGiveUpChuai*>(&command)) {
        // Declining a kick has the same conditions as making one, hence the same check.
        if (mine(c->m_userId) && checked(dueFor(Due::Kick)) && checked(CrestReferee::checkChuai(m_state, own)))
            kick(own, false);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestChuaiBack*>(&command)) {
        if (mine(c->m_userId) && checked(dueFor(Due::CounterKick))
            && checked(CrestReferee::checkChuaiBack(m_state, own)))
            counterKick(own, true);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestGiveUpChuaiBack*>(&command)) {
        if (mine(c->m_userId) && checked(dueFor(Due::CounterKick))
            && checked(CrestReferee::checkChuaiBack(m_state, own)))
            counterKick(own, false);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestDiscard*>(&command)) {
        if (!mine(c->m_userId) || !checked(CrestReferee::checkDiscard(m_state, own, c->m_cards)))
            return true;
        // Tested after the referee's check, so this code is sent for cards that would otherwise be
        // a legal play.
        if (takesWholeHand(own, c->m_cards)) {
            m_host.refuseWith(seat, "first play of the whole hand", kCodeWholeHand);
            return true;
        }
        play(own, c->m_cards);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestGiveUpDiscard*>(&command)) {
        if (mine(c->m_userId) && checked(CrestReferee::checkGiveUpDiscard(m_state, own)))
            passPlay(own);
        return true;
    }
    if (auto* c = dynamic_cast<CgCrestEntrust*>(&command)) {
        // Outside a hand the wish is dropped without a refusal.
        if (!mine(c->m_userId) || !m_running)
            return true;
        setEntrusted(own, c->m_entrust != 0);
        // If the sender is due, the timer restarts: entrusting shortens the wait to the server
        // delay, and taking the seat back gives the full clock.
        if (dueUser() == own)
            scheduleTurn();
        return true;
    }
    return false;
}

bool CrestGame::seatEntrusted(uint32_t seat) const
{
    uint32_t user = m_host.seatUser(seat);
    // An empty seat has user 0 and is not looked up, so it counts as not entrusted.
    const SeatHand* s = user != 0 ? m_state.seatOfUser(user) : nullptr;
    return s && s->entrusted != 0;
}

}
