/*
 * Runs a two-seat dice-bluffing hand from the deal through the bids to the settled pot. Client
 * commands and the turn timer end in the same two moves, bid and open, which check with m_state,
 * change it and broadcast the result. An accepted bid arms the timer for the next actor, while an
 * accepted open stops it, shows the dice and passes the scores to the host. startHand has to come
 * first, because the timer and presence handlers do nothing while m_running is false.
 */
#include "servers/gamed/games/DiceGame.h"

#include "dice/commands/DiceCommands.h"

#include "foundation/commands/CommonCommands.h"

namespace gamed {

using dice::CDiceAL;
using dice::DiceRefusal;

namespace {
// The client's clock runs 30 s; the first turn waits for the 5.5 s shaking.
constexpr uint32_t kClockExtraMs = 10000;
constexpr uint32_t kShakeMs = 5500;
constexpr uint32_t kTurnGraceMs = 3000;

const char* refusalName(DiceRefusal r)
{
    switch (r) {
    case DiceRefusal::NoHand:
        return "no hand under way";
    case DiceRefusal::NotYourTurn:
        return "not the player's turn";
    case DiceRefusal::BadBid:
        return "bid outside 2-10 dice of faces 1-6";
    case DiceRefusal::NotARaise:
        return "bid does not raise the last one";
    case DiceRefusal::NothingToOpen:
        return "open with no bid made";
    default:
        return "refused";
    }
}
}

void DiceGame::startHand()
{
    m_running = true;
    uint32_t u0 = m_host.seatUser(0), u1 = m_host.seatUser(1);
    // The stored loser starts only if that user still sits here; players may have changed between
    // hands. If it matches neither seat, one random bit picks the starter.
    uint32_t first = m_firstOfNextHand == u0 || m_firstOfNextHand == u1 ? m_firstOfNextHand
                     : (m_host.random()() & 1) ? u1
                                               : u0;
    m_state.deal(u0, u1, first, kBaseStake, m_host.random());

    dice::CgDiceBaseMoney stake;
    stake.m_baseStake = kBaseStake;
    m_host.broadcast(stake);
    for (uint32_t seat = 0; seat < 2; ++seat) {
        dice::CgDiceStart start;
        start.m_state = viewFor(seat);
        m_host.sendTo(seat, start);
    }
    scheduleTurn(true);
}

bool DiceGame::automated(uint32_t userId) const
{
    int i = m_state.playerIndex(userId);
    // A user unknown to the state gives index -1 and counts as automated; testing that first keeps
    // a negative number out of the cast. The player index doubles as the seat number.
    return i < 0 || m_host.seatAbsent(static_cast<uint32_t>(i));
}

void DiceGame::scheduleTurn(bool afterShake)
{
    if (!m_running)
        return;
    uint32_t wait = automated(m_state.nextActor) ? m_host.serverPlayerMs()
                                                 : m_host.turnMs() + kClockExtraMs + kTurnGraceMs;
    // The shaking time is added for server-played turns too, so a fast automatic first bid does
    // not arrive while the dice still shake.
    m_host.armTimer(wait + (afterShake ? kShakeMs : 0));
}

void DiceGame::onTimer()
{
    if (!m_running)
        return;
    // A player who lets the clock run out is played for, this turn only.
    uint32_t actor = m_state.nextActor;
    // The chosen move goes through the same checks as a client's move. If the rules refuse it,
    // opening is the fallback that keeps the hand from stalling.
    Move move = chooseMove(m_state, actor);
    if (move.open ? !open(actor) : !bid(actor, move.count, move.face, 0))
        open(actor);
}

DiceGame::Move DiceGame::chooseMove(const CDiceAL& state, uint32_t userId)
{
    Move move;
    int i = state.playerIndex(userId);
    if (i < 0)
        return move;
    const dice::CDicePlayer& own = state.players[static_cast<size_t>(i)];
    // Expected dice of a face among the ten, in sixths: own dice for sure,
    // the other five at one in six (one in three while ones are wild).
    auto expected6 = [&](uint32_t face) {
        // Ones stand in for other faces until they have been called, and a bid on ones counts just
        // the ones. Holding two fours and a one with ones wild gives 3 * 6 + 10 = 28 sixths, about
        // 4.7 dice.
        bool wild = !state.onesCalled && face != 1;
        uint32_t mine = own.countFace(face) + (wild ? own.countFace(1) : 0);
        return static_cast<int>(mine * 6 + (wild ? 10 : 5));
    };
    const dice::CDicePlayer* last = state.lastBid();
    // The margin of 3 sixths lets a bid pass when it is up to half a die above the estimate. With
    // 28 sixths for fours, a bid of five (30) is within 31 and stands, while six (36) is opened.
    if (last && static_cast<int>(last->bidCount * 6) > expected6(last->bidFace) + 3) {
        move.open = true;
        return move;
    }
    int best = -1000;
    for (uint32_t face = 1; face <= 6; ++face) {
        // This is the cheapest raise for the face: a higher face may keep the count, the same or a
        // lower one needs one more die. After four threes, fours can be bid at four but twos need
        // five.
        uint32_t count = !last ? CDiceAL::kMinCount : face > last->bidFace ? last->bidCount : last->bidCount + 1;
        if (count > CDiceAL::kMaxCount)
            continue;
        // The face with the largest surplus over its bid wins, and a tie stays with the lower
        // face. A best margin under -6, more than one die short, leads to an open, but only when
        // there is a bid to open.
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

bool DiceGame::bid(uint32_t userId, uint32_t count, uint32_t face, uint8_t flag)
{
    // A refused bid leaves the state and the timer as they were and sends nothing, so the caller
    // may still try another move.
    if (m_state.checkBid(userId, count, face) != DiceRefusal::Ok)
        return false;
    m_state.applyBid(userId, count, face, flag);
    dice::CgDiceGuess echo;
    echo.m_userId = userId;
    echo.m_count = count;
    echo.m_face = face;
    echo.m_flag = flag;
    m_host.broadcast(echo);
    scheduleTurn();
    return true;
}

bool DiceGame::open(uint32_t userId)
{
    if (m_state.checkOpen(userId) != DiceRefusal::Ok)
        return false;
    dice::CgDiceOpen echo;
    echo.m_userId = userId;
    m_host.broadcast(echo);
    // resolve settles the winner, so the reveal, the scores and the next starter below must all
    // come after it.
    m_state.resolve();
    m_running = false;
    m_host.cancelTimer();
    // The dice are open now: every seat sees all ten.
    dice::CgCurGameInfo reveal;
    reveal.m_state = m_state;
    m_host.broadcast(reveal);

    uint64_t pot = m_state.pot();
    // The pot is unsigned, so it is capped at INT64_MAX before the cast; a larger value could turn
    // negative and swap winner and loser.
    int64_t amount = pot > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(pot);
    std::array<int64_t, 10> scores{};
    for (uint32_t s = 0; s < 2; ++s)
        scores[s] = m_host.seatUser(s) == m_state.winnerId ? amount : -amount;
    // The two player indices are 0 and 1, so 1 minus the winner's gives the loser's. A winner not
    // found (-1) gives 2, which fails the range test and leaves the next start to chance.
    int loser = 1 - m_state.playerIndex(m_state.winnerId);
    m_firstOfNextHand = loser >= 0 && loser < 2 ? m_state.players[static_cast<size_t>(loser)].userId : 0;
    m_host.handOver(scores, static_cast<int64_t>(m_state.baseStake));
    return true;
}

uint32_t DiceGame::resultWord(uint32_t seat) const
{
    // The zero test keeps a seat without a user from matching a hand that has no winner yet.
    return m_state.winnerId != 0 && m_host.seatUser(seat) == m_state.winnerId ? 1 : 0;
}

bool DiceGame::onCommand(uint32_t seat, NzMessaging::CzCommand& command)
{
    uint32_t own = m_host.seatUser(seat);
    if (auto* c = dynamic_cast<dice::CgDiceGuess*>(&command)) {
        // The check is made here as well as in bid because bid reports just success or failure,
        // and the player is owed a reason. The result true means the command was recognised, even
        // when the move was refused.
        if (c->m_userId != own)
            m_host.refuse(seat, "move named another user");
        else if (DiceRefusal r = m_state.checkBid(own, c->m_count, c->m_face); r != DiceRefusal::Ok)
            m_host.refuse(seat, refusalName(r));
        else
            bid(own, c->m_count, c->m_face, c->m_flag);
        return true;
    }
    if (auto* c = dynamic_cast<dice::CgDiceOpen*>(&command)) {
        if (c->m_userId != own)
            m_host.refuse(seat, "move named another user");
        else if (DiceRefusal r = m_state.checkOpen(own); r != DiceRefusal::Ok)
            m_host.refuse(seat, refusalName(r));
        else
            open(own);
        return true;
    }
    return false;
}

void DiceGame::onPresenceChanged(uint32_t seat)
{
    // The wait depends on whether the actor is present, so a change at that seat restarts the
    // timer with the fitting length. Changes at the other seat leave the running clock alone.
    if (m_running && m_state.nextActor == m_host.seatUser(seat))
        scheduleTurn();
}

CDiceAL DiceGame::viewFor(uint32_t seat) const
{
    CDiceAL view = m_state;
    for (dice::CDicePlayer& p : view.players) {
        if (p.userId == m_host.seatUser(seat))
            continue;
        for (dice::CDice& d : p.dice)
            d.face = 1;
        p.flag = kDiceHidden;
    }
    return view;
}

void DiceGame::sendSnapshot(uint32_t seat)
{
    dice::CgCurGameInfo info;
    info.m_state = viewFor(seat);
    m_host.sendTo(seat, info);
}

}
