/*
 * Carries a mahjong hand through shuffle, doubling, draws, discards, claims and kongs until a win
 * or an empty wall leads to endHand. A move goes first to m_state, which accepts or refuses it;
 * once it is accepted the seats are told, and m_wait records what kind of decision comes next.
 * Players' commands and the server's own decisions run through the same move methods and so meet
 * the same checks. After m_wait or m_doublePending changes, arm has to run, because it picks the
 * next wake-up from them and from which seats the server plays.
 */
#include "servers/gamed/games/MahjongGame.h"

#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/rules/CgMjAutoPlayer.h"
#include "pavilion/rules/CgMjHandValue.h"

#include <algorithm>

namespace gamed {

using pavilion::CgMjGameState;
using pavilion::CgMjTile;
using pavilion::MjMoveError;
using pavilion::MjPhase;

namespace {
// A player gets the client's clock and a little more before the server acts.
constexpr uint32_t kGraceMs = 2000;
constexpr uint8_t kSeats = CgMjGameState::kSeats;
}

// Milliseconds are cut to whole seconds and held between 3 and 600: 15500 ms gives 15, 1000 ms
// gives 3. The upper bound keeps the result within 16 bits, also after the doubling seconds are
// added.
uint16_t MahjongGame::turnSeconds() const
{
    return static_cast<uint16_t>(std::clamp<uint32_t>(m_host.turnMs() / 1000, 3, 600));
}

// Half a turn, rounded down, but at least 3 seconds: a 15 second turn gives 7, a 3 second turn
// gives 3 because half of it would be 1.
uint16_t MahjongGame::claimSeconds() const
{
    return static_cast<uint16_t>(std::max<uint32_t>(3, turnSeconds() / 2));
}

uint16_t MahjongGame::doublingSeconds() const
{
    // The client's doubling clock shows six seconds less.
    return static_cast<uint16_t>(turnSeconds() + 6);
}

// The seat indexes m_takeOver directly, so it must be below kSeats. The answer can change while a
// seat is pending; arm must then run again, or the seat keeps the wrong clock.
bool MahjongGame::automated(uint32_t seat) const
{
    return m_host.seatAbsent(seat) || m_takeOver[seat];
}

// Several seats can be pending together during doubling, but a turn or a claim waits for a single
// seat.
bool MahjongGame::pendingFor(uint32_t seat) const
{
    switch (m_wait) {
    case Wait::Doubling: return (m_doublePending >> seat) & 1;
    case Wait::Turn: return m_state.current() == seat;
    case Wait::Claim: return m_state.claimant() == seat;
    case Wait::None: return false;
    }
    return false;
}

void MahjongGame::arm()
{
    // Between hands the same timer carries the start deadlines, and a call here would cancel them.
    // Callers that can run outside a hand therefore test m_running or pendingFor first.
    if (!m_running || m_wait == Wait::None) {
        m_host.cancelTimer();
        return;
    }
    // One automated seat among the pending ones is enough to choose the short delay. During
    // doubling the remaining players get their full clock when the next arm finds no automated
    // seat left.
    bool serverDecides = false;
    for (uint32_t s = 0; s < kSeats; ++s)
        serverDecides |= pendingFor(s) && automated(s);
    // onTimer reads this to tell a player's expired clock from a server decision that has come
    // due.
    m_timerIsDeadline = !serverDecides;
    if (serverDecides) {
        m_host.armTimer(m_host.serverPlayerMs());
        return;
    }
    // With a 15 second turn this arms 17000 ms for a turn, 9000 ms for a claim and 23000 ms for
    // doubling, grace included.
    uint32_t seconds = m_wait == Wait::Doubling ? doublingSeconds() : m_wait == Wait::Claim ? claimSeconds() : turnSeconds();
    m_host.armTimer(seconds * 1000 + kGraceMs);
}

void MahjongGame::startHand()
{
    // Must be set before sendDeal, whose closing arm would otherwise cancel the timer instead of
    // starting the doubling clock.
    m_running = true;
    // The handshake is over, so its deadlines are dropped; one left here could still be acted on
    // once this hand has ended.
    m_verifyBy = {};
    CmBeginGameProcess begin;
    m_host.broadcast(begin);

    CgMjGameState::Deal deal;
    for (uint32_t s = 0; s < kSeats; ++s)
        deal.users[s] = m_host.seatUser(s);
    deal.dealer = m_dealer;
    // The dealer's seat takes the low two bits and the prevailing wind the bits above: dealer 2
    // with prevailing 1 gives 2 | 4 = 6. The code stays the same exactly when neither changes,
    // which sendDeal relies on.
    deal.windCode = static_cast<uint16_t>(m_dealer | (m_prevailing << 2));
    deal.handNumber = ++m_handNumber;
    deal.wallTiles = CgMjGameState::fullSet();
    std::shuffle(deal.wallTiles.begin(), deal.wallTiles.end(), m_host.random());
    std::uniform_int_distribution<int> die(1, 6);
    for (uint8_t& d : deal.dice)
        d = static_cast<uint8_t>(die(m_host.random()));
    // The sum of two dice, so 2 to 12, unlike the single dice above.
    deal.throw3 = static_cast<uint8_t>(die(m_host.random()) + die(m_host.random()));
    m_state.deal(deal);
    m_followCount = 0;
    sendDeal();
}

// Reads everything from m_state, so the deal must already be applied. The table-wide facts go out
// first, then the tiles seat by seat, and the doubling clock starts last.
void MahjongGame::sendDeal()
{
    const uint32_t dealerId = m_host.seatUser(m_state.dealer());
    CmMJDoubleWeightBegin begin;
    begin.m_hostId = dealerId;
    begin.m_windCode = m_state.windCode();
    begin.m_timeOutSec = doublingSeconds();
    m_host.broadcast(begin);

    CmShootDiceOp dice;
    std::copy(m_state.dice(), m_state.dice() + 4, dice.m_dice);
    m_host.broadcast(dice);
    CmWildCardOp wild;
    wild.m_wildCard1 = m_state.wildcard1();
    wild.m_wildCard2 = m_state.wildcard2();
    wild.m_dice3 = m_state.throw3();
    m_host.broadcast(wild);

    // Tiles go out by sendTo with a separate command for each seat; a broadcast here would show
    // one player's hand to the whole table.
    for (uint8_t s = 0; s < kSeats; ++s) {
        CmDeliverCardsOp cards;
        cards.m_hostId = dealerId;
        cards.m_timeOut = turnSeconds();
        auto tiles = m_state.seat(s).layout(m_state.wildcard1(), m_state.wildcard2());
        cards.m_cardCount = static_cast<uint8_t>(m_state.seat(s).concealedCount());
        std::copy(tiles.begin(), tiles.end(), cards.m_cards.begin());
        m_host.sendTo(s, cards);
    }

    // The dealer sits or passes unless he keeps the deal; the others pull or pass.
    m_doublePending = 0;
    // With dealer 0, a new wind code asks all four seats (mask 15), while an unchanged one leaves
    // the dealer out (mask 14).
    m_dealerMayPullAgain = false;
    for (uint8_t s = 0; s < kSeats; ++s)
        if (s != m_state.dealer() || m_state.windCode() != m_lastWindCode)
            m_doublePending |= uint8_t(1u << s);
    // Stored only after the comparison above, which would otherwise find the codes equal and never
    // ask the dealer.
    m_lastWindCode = m_state.windCode();
    m_wait = Wait::Doubling;
    arm();
}

// Takes one seat's answer, which must be pending, and clears its bit first: mask 14 without seat 1
// becomes 12. A pass is not announced. When the mask reaches 0 play begins, otherwise the clock
// starts again for the seats still choosing.
void MahjongGame::doubleWeight(uint8_t seat, bool take)
{
    m_doublePending &= uint8_t(~(1u << seat));
    uint32_t user = m_host.seatUser(seat);
    if (seat == m_state.dealer()) {
        // This is the dealer's second answer, possible only after he sat. The flag is cleared
        // before the answer is looked at, so he gets no third.
        if (m_dealerMayPullAgain) {
            m_dealerMayPullAgain = false;
            if (take) {
                m_state.setPulledAgain(true);
                CmMJDoubleWeightOp op;
                op.m_playerId = user;
                op.m_doubleWeightType = 2;
                m_host.broadcast(op);
            }
        } else if (take) {
            m_state.setSat(true);
            // The dealer who sits may answer the pulls by pulling back.
            CmMJDoubleWeightOp op;
            op.m_playerId = user;
            op.m_doubleWeightType = 0;
            op.m_canContinue = 1;
            m_host.broadcast(op);
            // The dealer's bit was cleared on entry and is set again, so doubling cannot end
            // before he answers the second question.
            m_dealerMayPullAgain = true;
            m_doublePending |= uint8_t(1u << seat);
        }
    } else if (take) {
        m_state.setPulled(seat, true);
        CmMJDoubleWeightOp op;
        op.m_playerId = user;
        op.m_doubleWeightType = 1;
        m_host.broadcast(op);
    }
    if (m_doublePending == 0)
        endDoubling();
    else
        arm();
}

// startPlay comes before arm because the turn's clock depends on m_state.current(), the seat that
// is to move.
void MahjongGame::endDoubling()
{
    m_doublePending = 0;
    m_dealerMayPullAgain = false;
    CmMJDoubleWeightEnd end;
    m_host.broadcast(end);
    m_state.startPlay();
    m_wait = Wait::Turn;
    arm();
}

// Returns false so that a move method can refuse and report failure in one statement. The reason
// goes only to the seat that tried.
bool MahjongGame::refused(uint8_t seat, MjMoveError e)
{
    m_host.refuse(seat, pavilion::mjMoveErrorName(e));
    return false;
}

// Applies the discard, shows it to the table, then either offers it to a claimant or lets the next
// seat draw. The tile is announced first, so the claimant sees it before the offer for it arrives.
bool MahjongGame::discard(uint8_t seat, uint8_t tile)
{
    if (auto e = m_state.discard(seat, tile); e != MjMoveError::None)
        return refused(seat, e);
    CmPlayOneCardOp played;
    played.m_card = tile;
    played.m_userId = m_host.seatUser(seat);
    m_host.broadcast(played);
    // Everyone's first discard the same as the dealer's: the table follows the dealer.
    if (m_followCount < 4) {
        // The count starts with the dealer's own discard and rises to 4 when the next three match
        // it. A different tile sets 5, which skips this block for the rest of the hand, so the
        // notice goes out at most once.
        bool follows = m_followCount == 0 ? seat == m_state.dealer() : tile == m_followTile;
        m_followTile = tile;
        m_followCount = follows ? uint8_t(m_followCount + 1) : uint8_t(5);
        if (m_followCount == 4) {
            CmHostFollow follow;
            m_host.broadcast(follow);
        }
    }
    // With no claimant the turn moves on at once. Otherwise only the claimant receives the offer,
    // and the hand stands still until he answers or his clock runs out.
    uint8_t claimant = m_state.claimant();
    if (claimant == CgMjGameState::kNoSeat) {
        nextDraw();
        return true;
    }
    CmChooseRuleFired offer;
    offer.m_card = tile;
    offer.m_timeOut = claimSeconds();
    offer.m_ruleType = m_state.claimOffer();
    m_host.sendTo(claimant, offer);
    m_wait = Wait::Claim;
    arm();
    return true;
}

// When m_state has no tile to give, the hand ends here. Otherwise the drawing seat learns its tile
// and the others learn only who drew.
void MahjongGame::nextDraw()
{
    uint8_t seat = 0, tile = CgMjTile::kNone;
    if (!m_state.drawNext(seat, tile)) {
        endHand();
        return;
    }
    CmDeliverOneCard own;
    own.m_card = tile;
    own.m_timeOut = turnSeconds();
    m_host.sendTo(seat, own);
    CmDeliverOneCardToUser others;
    others.m_value = m_host.seatUser(seat);
    for (uint8_t s = 0; s < kSeats; ++s)
        if (s != seat)
            m_host.sendTo(s, others);
    m_wait = Wait::Turn;
    arm();
}

// The three kinds of kong share these steps and differ in their command types. The replacement
// tile goes only to the seat that made the kong, and the same seat then moves again on a fresh
// turn clock.
template <class Reply, class Notice>
void MahjongGame::announceKong(uint8_t seat, uint8_t tile, uint8_t replacement, uint8_t shownTile)
{
    m_followCount = 5; // a kong breaks the first round
    Reply reply;
    reply.m_newCard = replacement;
    reply.m_expireSec = turnSeconds();
    reply.m_gangCard = tile;
    m_host.sendTo(seat, reply);
    Notice notice;
    notice.m_playerId = m_host.seatUser(seat);
    notice.m_cardValue = shownTile;
    for (uint8_t s = 0; s < kSeats; ++s)
        if (s != seat)
            m_host.sendTo(s, notice);
    m_wait = Wait::Turn;
    arm();
}

bool MahjongGame::concealedKong(uint8_t seat, uint8_t tile)
{
    uint8_t replacement = CgMjTile::kNone;
    if (auto e = m_state.concealedKong(seat, tile, replacement); e != MjMoveError::None)
        return refused(seat, e);
    // The others learn that a concealed kong was made, not of what.
    announceKong<CmHidenGangCmdOp, CmOneHidenGangCmd>(seat, tile, replacement, CgMjTile::kNone);
    return true;
}

bool MahjongGame::addedKong(uint8_t seat, uint8_t tile)
{
    uint8_t replacement = CgMjTile::kNone;
    if (auto e = m_state.addedKong(seat, tile, replacement); e != MjMoveError::None)
        return refused(seat, e);
    announceKong<CmVisiblePengGangCmdOp, CmOneVisiblePengGangCmd>(seat, tile, replacement, tile);
    return true;
}

bool MahjongGame::peng(uint8_t seat)
{
    // The tile is read before the claim changes the state, since the notice below has to name it.
    uint8_t tile = m_state.lastDiscard();
    if (auto e = m_state.peng(seat); e != MjMoveError::None)
        return refused(seat, e);
    m_followCount = 5; // a claim or a kong breaks the first round
    CmCardPengOp notice;
    notice.m_card = tile;
    notice.m_userId = m_host.seatUser(seat);
    notice.m_timeOut = turnSeconds();
    m_host.broadcast(notice);
    m_wait = Wait::Turn;
    arm();
    return true;
}

bool MahjongGame::exposedKong(uint8_t seat)
{
    uint8_t tile = m_state.lastDiscard();
    uint8_t replacement = CgMjTile::kNone;
    if (auto e = m_state.exposedKong(seat, replacement); e != MjMoveError::None)
        return refused(seat, e);
    announceKong<CmVisibleCardGangCmdOp, CmOneVisibleCardGangCmd>(seat, tile, replacement, tile);
    return true;
}

// Goes straight on to the next draw, so no other seat is asked about this discard.
bool MahjongGame::passClaim(uint8_t seat)
{
    if (auto e = m_state.passClaim(seat); e != MjMoveError::None)
        return refused(seat, e);
    nextDraw();
    return true;
}

// A failed win is told to the whole table, while other refusals reach only the seat. Either way
// the wait and its clock stay as they were.
bool MahjongGame::claimWin(uint8_t seat)
{
    uint16_t rule = 0;
    MjMoveError e = m_state.win(seat, rule);
    if (e == MjMoveError::NotAWin) {
        // The claim fails and bars the seat from winning this hand; play goes on.
        CmFailToSuccessFlag failed;
        failed.m_value = m_host.seatUser(seat);
        m_host.broadcast(failed);
        return refused(seat, e);
    }
    if (e != MjMoveError::None)
        return refused(seat, e);
    endHand();
    return true;
}

bool MahjongGame::declareDrawn(uint8_t seat)
{
    if (auto e = m_state.declareDrawn(seat); e != MjMoveError::None)
        return refused(seat, e);
    endHand();
    return true;
}

// Plays one decision for the current seat. If the chosen special move is refused, the turn still
// needs an end, so a discard picked from the tile counts and both wildcards takes its place.
void MahjongGame::actFor(uint8_t seat)
{
    using Kind = pavilion::CgMjTurnChoice::Kind;
    pavilion::CgMjTurnChoice choice = pavilion::CgMjAutoPlayer::chooseTurn(m_state, seat);
    bool done = false;
    switch (choice.kind) {
    case Kind::Win: done = claimWin(seat); break;
    case Kind::ConcealedKong: done = concealedKong(seat, choice.tile); break;
    case Kind::AddedKong: done = addedKong(seat, choice.tile); break;
    case Kind::Drawn: done = declareDrawn(seat); break;
    case Kind::Discard: break;
    }
    if (done)
        return;
    uint8_t tile = choice.kind == Kind::Discard ? choice.tile
                                                : pavilion::CgMjHandValue::chooseDiscard(m_state.seat(seat).counts,
                                                                                        m_state.wildcard1(),
                                                                                        m_state.wildcard2());
    discard(seat, tile);
}

// Answers are tried from the strongest down: 2 tries the kong, then the peng if the kong is
// refused, then passes; 1 starts at the peng; 0 passes at once.
void MahjongGame::decideClaimFor(uint8_t seat)
{
    uint8_t answer = pavilion::CgMjAutoPlayer::chooseClaim(m_state, seat);
    if (answer == 2 && exposedKong(seat))
        return;
    if (answer >= 1 && peng(seat))
        return;
    passClaim(seat);
}

void MahjongGame::onTimer()
{
    if (!m_running) {
        dismissUnverified();
        return;
    }
    // Copied first because doubleWeight calls arm, which overwrites the member while the loop
    // below still needs the old value. That loop also tests m_wait, since the last answer switches
    // to the turn phase.
    bool deadline = m_timerIsDeadline;
    switch (m_wait) {
    case Wait::Doubling:
        // Server-side players pass; at the deadline everyone still choosing does.
        for (uint8_t s = 0; s < kSeats && m_wait == Wait::Doubling; ++s)
            if (pendingFor(s) && (deadline || automated(s)))
                doubleWeight(s, false);
        break;
    case Wait::Turn: {
        uint8_t seat = m_state.current();
        if (deadline)
            setTakeOver(seat, true); // the player let the clock run out
        actFor(seat);
        break;
    }
    case Wait::Claim: {
        uint8_t seat = m_state.claimant();
        // A missed claim counts as a pass and does not hand the seat to the server, unlike a
        // missed turn.
        if (deadline)
            passClaim(seat);
        else
            decideClaimFor(seat);
        break;
    }
    case Wait::None:
        break;
    }
}

// Tells the player only when take-over is switched on, and only on a real change. It leaves the
// timer alone; onTimer follows it with actFor, whose move leads to a new arm or ends the hand.
void MahjongGame::setTakeOver(uint8_t seat, bool on)
{
    if (m_takeOver[seat] == on)
        return;
    m_takeOver[seat] = on;
    if (on) {
        CmObligateTakeOver notice;
        m_host.sendTo(seat, notice);
    }
}

// A pending player who leaves or returns changes between his own clock and the short server delay.
// For other seats the running clock must not be restarted.
void MahjongGame::onPresenceChanged(uint32_t seat)
{
    if (m_running && pendingFor(seat))
        arm();
}

bool MahjongGame::onCommand(uint32_t seatIndex, NzMessaging::CzCommand& command)
{
    if (seatIndex >= kSeats)
        return false;
    uint8_t seat = static_cast<uint8_t>(seatIndex);
    // Requests such as reconnecting, history and phrases come before the test for a running hand,
    // because they are answered between hands too.
    if (handleRequest(seat, command))
        return true;
    if (!m_running) {
        if (dynamic_cast<CmClientGameCmd*>(&command)) {
            m_host.refuse(seat, "move while no hand runs");
            return true;
        }
        return false;
    }
    if (m_wait == Wait::Doubling) {
        bool take = dynamic_cast<CmMJDoubleWeight*>(&command) != nullptr;
        if (take || dynamic_cast<CmMJGiveUpDoubleWeight*>(&command)) {
            // Stops a seat from answering twice, or a dealer who was not asked from answering at
            // all.
            if (!pendingFor(seat))
                return refused(seat, MjMoveError::NotYourTurn), true;
            doubleWeight(seat, take);
            return true;
        }
    }
    // Phase and turn are not tested here; each move method asks m_state and refuses on an error.
    // True means the command was dealt with, even when the move was refused.
    if (auto* c = dynamic_cast<CmPlayOneCard*>(&command))
        return discard(seat, c->m_card), true;
    if (auto* c = dynamic_cast<CmHidenGangCmd*>(&command))
        return concealedKong(seat, c->m_card), true;
    if (auto* c = dynamic_cast<CmVisiblePengGangCmd*>(&command))
        return addedKong(seat, c->m_card), true;
    if (dynamic_cast<CmMJGameSuccess*>(&command))
        return claimWin(seat), true;
    if (dynamic_cast<CmNoneSuccess*>(&command))
        return declareDrawn(seat), true;
    if (dynamic_cast<CmCardPeng*>(&command))
        return peng(seat), true;
    if (dynamic_cast<CmVisibleCardGangCmd*>(&command))
        return exposedKong(seat), true;
    if (dynamic_cast<CmGiveUpCmd*>(&command))
        return passClaim(seat), true;
    // Must stay after the specific moves, since it catches game commands that none of the tests
    // above took.
    if (dynamic_cast<CmClientGameCmd*>(&command))
        return refused(seat, MjMoveError::WrongPhase), true;
    return false;
}

}
