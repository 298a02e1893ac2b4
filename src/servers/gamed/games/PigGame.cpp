/*
 * Runs the hands of a four-seat table on top of a rules engine. startHand deals, a one-deck hand
 * passes through the showing phase, and then tricks alternate between beginTrick, play and a pause
 * until endHand pays the seats. Moves come from players through onCommand and from the server
 * through onTimer, and both end in the same show and play methods, which apply a move to the
 * engine and broadcast it. One host timer serves the waits, so onTimer reads the engine's phase
 * and m_trickPending to learn which of them ran out.
 */
#include "servers/gamed/games/PigGame.h"

#include "pig/commands/PigCommands.h"

#include <algorithm>

namespace gamed {

using pig::CardList;
using pig::CGameAL;

namespace {
// A human gets the client's clock and a little more before the server acts.
constexpr uint32_t kTurnGraceMs = 3000;

// The switch has no default, so a compiler can warn when the enumeration gains a value; the return
// after it serves values without a case.
const char* refusalName(CGameAL::Refusal r)
{
    switch (r) {
    case CGameAL::Refusal::None: return "none";
    case CGameAL::Refusal::WrongPhase: return "pig move out of phase";
    case CGameAL::Refusal::NotSeated: return "pig move from no seat";
    case CGameAL::Refusal::NotYourTurn: return "pig play out of turn";
    case CGameAL::Refusal::AlreadyShown: return "pig show twice";
    case CGameAL::Refusal::NoCards: return "pig play of no card";
    case CGameAL::Refusal::NotInHand: return "pig cards not held";
    case CGameAL::Refusal::NotShowable: return "pig show of a card that is not shown";
    case CGameAL::Refusal::IllegalPlay: return "pig play against the rules";
    }
    return "pig move refused";
}

// The hand as another seat sees it: as many hidden cards.
CardList hidden(const CardList& hand)
{
    CardList out;
    for (uint32_t i = 0; i < hand.count(); ++i)
        out.add(pig::kHiddenCard);
    return out;
}
}

void PigGame::startHand()
{
    bool twoDecks = m_host.ruleMode() == pig::CgGameStart::kTwoDecks;
    // The engine lives across hands: it counts the games of one seating.
    if (!m_engine || twoDecks != m_twoDecks)
        m_engine = twoDecks ? std::make_unique<pig::CGameAL2>() : std::make_unique<CGameAL>();
    // Updated only after the comparison above, which needs the previous hand's value.
    m_twoDecks = twoDecks;
    m_running = true;
    // Cleared before deal, because deal sets the flag itself for a two-deck hand.
    m_trickPending = false;
    m_entrusted.fill(false);
    deal();
}

// Each viewer gets a separate start message, with the own hand open and the others replaced by
// hidden cards of the same count.
void PigGame::deal()
{
    CGameAL& g = *m_engine;
    g.resetForDeal();
    g.setSeats(m_host.seatUser(0), m_host.seatUser(1), m_host.seatUser(2), m_host.seatUser(3));
    g.deal(m_host.random());
    g.sortHands();
    for (uint32_t viewer = 0; viewer < CGameAL::kSeats; ++viewer) {
        pig::CgGameStart start;
        start.m_ruleMode = m_twoDecks ? pig::CgGameStart::kTwoDecks : 0;
        for (uint32_t s = 0; s < CGameAL::kSeats; ++s) {
            start.m_userIds[s] = g.seats[s].userId;
            start.m_hands[s].assign(s == viewer ? g.seats[s].hand : hidden(g.seats[s].hand));
        }
        m_host.sendTo(viewer, start);
    }
    // With a trick pause of 2000 ms the deadline lies 2000 + 15 * 1000 + 3000 = 20000 ms ahead.
    if (g.hasShowPhase()) {
        // The clients deal on screen, then give the players the showing clock.
        m_showDeadline = Clock::now()
            + std::chrono::milliseconds(m_host.trickPauseMs() + kShowSeconds * 1000 + kTurnGraceMs);
        scheduleShowing();
        return;
    }
    g.phase = CGameAL::kPlaying; // no showing in the two-deck game
    // Makes the timer's end lead to beginTrick, just as after a finished trick.
    m_trickPending = true;
    m_host.armTimer(m_host.trickPauseMs());
}

// The range test comes first and keeps the later terms from indexing past the seats.
bool PigGame::automated(uint32_t seat) const
{
    return seat >= CGameAL::kSeats || m_host.seatAbsent(seat) || m_entrusted[seat];
}

int PigGame::seatOfUser(uint32_t userId) const
{
    return m_engine ? m_engine->seatOf(userId) : -1;
}

// Waits the short server-player time while an automated seat still owes its show, otherwise until
// the deadline.
void PigGame::scheduleShowing()
{
    bool anyAutomated = false;
    for (uint32_t s = 0; s < CGameAL::kSeats; ++s)
        anyAutomated = anyAutomated || (!m_engine->seatShown[s] && automated(s));
    if (anyAutomated) {
        m_host.armTimer(m_host.serverPlayerMs());
        return;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_showDeadline - Clock::now()).count();
    // A deadline already past gives a negative count; without the clamp, -1 would become about 49
    // days of milliseconds in a uint32_t.
    m_host.armTimer(static_cast<uint32_t>(std::max<int64_t>(left, 0)));
}

// The phase is tested again at each seat and after the loop, because the last show goes on to
// beginTrick, and a showing timer must not replace that turn's clock.
void PigGame::settleShows(bool deadlinePassed)
{
    for (uint32_t s = 0; s < CGameAL::kSeats && m_running; ++s)
        if (m_engine->phase == CGameAL::kShowing && !m_engine->seatShown[s] && (deadlinePassed || automated(s)))
            show(s, CardList()); // silent seats pass
    if (m_running && m_engine->phase == CGameAL::kShowing)
        scheduleShowing();
}

bool PigGame::show(uint32_t seat, const CardList& cards)
{
    uint32_t user = m_host.seatUser(seat);
    // Applied before it is announced, so a show the engine refuses is not broadcast.
    if (m_engine->applyShow(user, cards) != CGameAL::Refusal::None)
        return false;
    pig::CgGameShow notice;
    notice.m_userId = user;
    notice.m_cards.assign(cards);
    m_host.broadcast(notice);
    if (m_engine->allSeatsShown())
        beginTrick();
    return true;
}

// Reached from the last show and from the timer after a pause, so the pending flag is cleared here
// for both.
void PigGame::beginTrick()
{
    m_trickPending = false;
    CGameAL& g = *m_engine;
    uint32_t leader = g.nextLeader();
    // A leader without a seat would stall the trick, since onTimer returns for an unknown toPlay
    // without arming the timer again. Seat 0 leads instead.
    if (seatOfUser(leader) < 0)
        leader = g.seats[0].userId;
    g.setLeader(leader);
    pig::CgGameFirstDiscardPlayer notice;
    notice.setUserId(leader);
    m_host.broadcast(notice);
    scheduleTurn(0);
}

// A present player who has not entrusted the seat gets the turn time plus the grace, for example
// 20000 + 3000 = 23000 ms. An automated seat, or a toPlay without a seat, gets the server-player
// time.
void PigGame::scheduleTurn(uint32_t extraMs)
{
    if (!m_running)
        return;
    int seat = seatOfUser(m_engine->toPlay);
    uint32_t base = seat >= 0 && !automated(static_cast<uint32_t>(seat)) ? m_host.turnMs() + kTurnGraceMs
                                                                        : m_host.serverPlayerMs();
    m_host.armTimer(base + extraMs);
}

// The order of the tests matters: toPlay names the seat whose time ran out only when neither the
// showing phase nor a trick pause is on.
void PigGame::onTimer()
{
    if (!m_running)
        return;
    if (m_engine->phase == CGameAL::kShowing) {
        settleShows(Clock::now() >= m_showDeadline);
        return;
    }
    if (m_trickPending) {
        beginTrick();
        return;
    }
    int seat = seatOfUser(m_engine->toPlay);
    if (seat < 0)
        return;
    uint32_t s = static_cast<uint32_t>(seat);
    // The seat stays entrusted until the player withdraws it by command or the next hand clears
    // it, so its later turns run on the short clock.
    if (!automated(s))
        setEntrusted(s, true); // the player let the clock run out
    play(s, chooseCard(s));
}

// Falls back from the engine's suggestion to the first held card that validatePlay accepts. An
// empty result means that none was, and play refuses it.
CardList PigGame::chooseCard(uint32_t seat) const
{
    uint32_t user = m_host.seatUser(seat);
    CardList suggestion;
    m_engine->suggestCard(user, suggestion);
    if (suggestion.count() == 1)
        return suggestion;
    // The two-deck suggestion may lead a pair; the server plays single cards.
    for (const pig::CCard& c : m_engine->seats[seat].hand) {
        CardList one{c};
        if (m_engine->validatePlay(user, one) == CGameAL::Refusal::None)
            return one;
    }
    return CardList();
}

bool PigGame::play(uint32_t seat, const CardList& cards)
{
    CGameAL& g = *m_engine;
    uint32_t user = m_host.seatUser(seat);
    if (cards.count() != 1 || g.applyPlay(user, cards) != CGameAL::Refusal::None)
        return false;
    pig::CgGameDiscard notice;
    notice.m_userId = user;
    notice.m_cards.assign(cards);
    m_host.broadcast(notice);
    if (!g.isTrickComplete()) {
        scheduleTurn(0);
        return true;
    }
    // The trick is closed before the engine is asked whether the hand is over.
    g.endTrick();
    if (g.isHandOver()) {
        endHand();
        return true;
    }
    // The clients collect the trick before the next leader is named.
    m_trickPending = true;
    m_host.armTimer(m_host.trickPauseMs());
    return true;
}

// m_running goes false before handOver, so a call back into this object from there finds the hand
// finished.
void PigGame::endHand()
{
    m_running = false;
    m_trickPending = false;
    m_host.cancelTimer();
    std::array<int64_t, CGameAL::kSeats> relative{}, exactThirds{};
    for (int s = 0; s < CGameAL::kSeats; ++s) {
        const size_t i = static_cast<size_t>(s);
        relative[i] = m_engine->relativeScore(s);
        // Pile scores of -100, 0, 0, 0 give exact thirds of -300, 100, 100, 100.
        if (!m_twoDecks)
            for (int o = 0; o < CGameAL::kSeats; ++o)
                exactThirds[i] += (o == s ? 3 : -1) * m_engine->seats[static_cast<size_t>(o)].won.seatScore(m_engine->kindShown);
    }
    // Two decks: the last seat's score already balances the others'.
    const std::array<int64_t, CGameAL::kSeats> paid = m_twoDecks ? relative : settledPayments(relative, exactThirds);
    // The host takes ten entries; those past the last seat stay 0.
    std::array<int64_t, 10> payments{};
    for (size_t s = 0; s < CGameAL::kSeats; ++s)
        payments[s] = paid[s] * kBaseScore;
    m_engine->endGame();
    m_host.handOver(payments, kBaseScore);
}

// Scores of -100, 33, 33, 33 with exact thirds of -300, 100, 100, 100 leave a remainder of 1. Seat
// 0 lost 0 thirds and the others 1 each, so seat 1 gets the point and the result is -100, 34, 33,
// 33.
std::array<int64_t, 4> settledPayments(const std::array<int64_t, 4>& scores, const std::array<int64_t, 4>& exactThirds)
{
    std::array<int64_t, 4> paid = scores;
    int64_t remainder = 0;
    for (int64_t s : scores)
        remainder -= s;
    // Each seat moves at most one point, towards its exact score.
    std::array<bool, 4> moved{};
    while (remainder != 0) {
        const int64_t step = remainder > 0 ? 1 : -1;
        int best = -1;
        int64_t bestLoss = 0;
        for (int s = 0; s < 4; ++s) {
            if (moved[static_cast<size_t>(s)])
                continue;
            // What truncation took from the seat, in thirds, signed the way the remainder goes.
            int64_t loss = (exactThirds[static_cast<size_t>(s)] - 3 * scores[static_cast<size_t>(s)]) * step;
            // The strict comparison keeps the lower seat on a tie, and best < 0 admits the first
            // unmoved seat even when its loss is negative.
            if (best < 0 || loss > bestLoss) {
                best = s;
                bestLoss = loss;
            }
        }
        // Once all four seats have moved, none is left to pick, and the loop ends even with a
        // remainder.
        if (best < 0)
            break;
        moved[static_cast<size_t>(best)] = true;
        paid[static_cast<size_t>(best)] += step;
        remainder -= step;
    }
    return paid;
}

void PigGame::sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t baseScore)
{
    CmGameScore score;
    fillScores(score, host, scores, baseScore);
    host.broadcast(score);
    CmGameEnd end;
    host.broadcast(end);
}

// Leaves the timer alone: onCommand reschedules afterwards, and onTimer plays for the seat at
// once.
void PigGame::setEntrusted(uint32_t seat, bool on)
{
    m_entrusted[seat] = on;
    pig::CgGameEntrust notice;
    notice.m_userId = m_host.seatUser(seat);
    notice.m_entrust = on ? 1 : 0;
    m_host.broadcast(notice);
}

// True means the command was one of this game's three, even when it was refused or ignored; false
// leaves other types to the caller.
bool PigGame::onCommand(uint32_t seat, NzMessaging::CzCommand& command)
{
    uint32_t own = m_host.seatUser(seat);
    auto mine = [&](uint32_t userId) {
        if (userId == own)
            return true;
        m_host.refuse(seat, "pig move named another user");
        return false;
    };
    auto running = [&] {
        if (m_running && m_engine)
            return true;
        m_host.refuse(seat, "pig move with no hand running");
        return false;
    };
    if (auto* c = dynamic_cast<pig::CgGameShow*>(&command)) {
        if (!mine(c->m_userId) || !running())
            return true;
        CardList cards = c->m_cards.cards();
        // Validated here to get the reason for the refusal, since show reports only a bool.
        if (auto r = m_engine->validateShow(own, cards); r != CGameAL::Refusal::None) {
            m_host.refuse(seat, refusalName(r));
            return true;
        }
        show(seat, cards);
        return true;
    }
    if (auto* c = dynamic_cast<pig::CgGameDiscard*>(&command)) {
        if (!mine(c->m_userId) || !running())
            return true;
        CardList cards = c->m_cards.cards();
        // An empty list passes this test and meets the engine's check; play itself demands exactly
        // one card.
        if (cards.count() > 1) {
            m_host.refuse(seat, "pig play of more than one card");
            return true;
        }
        if (auto r = m_engine->validatePlay(own, cards); r != CGameAL::Refusal::None) {
            m_host.refuse(seat, refusalName(r));
            return true;
        }
        play(seat, cards);
        return true;
    }
    if (auto* c = dynamic_cast<pig::CgGameEntrust*>(&command)) {
        // Tests m_running directly, so an entrust between hands is dropped without a refusal.
        if (!mine(c->m_userId) || !m_running)
            return true;
        setEntrusted(seat, c->m_entrust != 0);
        // The clock must follow the seat's new state. During a trick pause the timer belongs to
        // beginTrick and is left alone.
        if (m_engine->phase == CGameAL::kShowing)
            scheduleShowing();
        else if (!m_trickPending && m_engine->toPlay == own)
            scheduleTurn(0);
        return true;
    }
    return false;
}

// Leaving or returning changes what automated answers, so a clock that depends on it is armed
// anew. After a trick pause, beginTrick picks the right clock anyway.
void PigGame::onPresenceChanged(uint32_t seat)
{
    if (!m_running || m_trickPending)
        return;
    if (m_engine->phase == CGameAL::kShowing)
        scheduleShowing();
    else if (m_engine->toPlay == m_host.seatUser(seat))
        scheduleTurn(0);
}

// Works on a copy, so hiding cards leaves the running game untouched. An engine must exist;
// sendSnapshot checks that. The copy holds only the CGameAL part, which is why deck2 is blanked
// separately in the message.
void PigGame::viewFor(uint32_t seat, pig::CgCurGameInfo& info) const
{
    CGameAL view = *m_engine;
    for (uint32_t s = 0; s < CGameAL::kSeats; ++s)
        if (s != seat)
            view.seats[s].hand = hidden(view.seats[s].hand);
    view.deck.fill(pig::CCard::empty());
    info.m_ruleMode = m_twoDecks ? pig::CgGameStart::kTwoDecks : 0;
    info.m_oneDeckImage = view;
    static_cast<CGameAL&>(info.m_twoDeckImage) = view;
    info.m_twoDeckImage.deck2.fill(pig::CCard::empty());
}

void PigGame::sendSnapshot(uint32_t seat)
{
    if (!m_engine)
        return;
    pig::CgCurGameInfo info;
    viewFor(seat, info);
    m_host.sendTo(seat, info);
}

// A seat number past the table reads as not entrusted, whereas automated counts it as the
// server's.
bool PigGame::seatEntrusted(uint32_t seat) const
{
    return seat < m_entrusted.size() && m_entrusted[seat];
}

}
