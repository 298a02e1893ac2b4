/*
 * Plays one Crest seat using nothing but the server's notices. handle applies each notice to a
 * local game state and updates the counters the tests read; act then lets decide send at most one
 * move for the position reached. A move is not applied when it is sent: it changes the local state
 * only when its notice comes back, through the same branches as the other players' moves. m_acted
 * blocks a second move until a game notice or a refusal arrives, and m_running keeps the player
 * quiet between deals.
 */
#include "CrestTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "crest/commands/CrestCommands.h"
#include "crest/rules/CrestReferee.h"
#include "foundation/commands/CommonCommands.h"

#include <algorithm>

using namespace crest;

// Equal cards are kept, not merged. Sorting by value and then suit turns (5,2) (3,1) (5,1) into
// (3,1) (5,1) (5,2), which also suits std::includes, as that needs sorted ranges.
std::vector<std::pair<uint32_t, uint32_t>> canonical(const CardList& cards)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const CCard& c : cards)
        out.emplace_back(c.value, c.suit);
    std::sort(out.begin(), out.end());
    return out;
}

void CrestTestClient::ready()
{
    CmGameReady ready;
    ready.setUserId(userId());
    send(ready);
}

// Null until a deal notice or a snapshot has seated this user, so callers must check it.
SeatHand* CrestTestClient::ownSeat() { return m_state.seatOfUser(userId()); }

const CardList& CrestTestClient::hand() const
{
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    static const CardList none;
    const SeatHand* s = m_state.seatOfUser(userId());
    return s ? s->hand : none;
}

void CrestTestClient::handle(NzMessaging::CzCommand& command)
{
    if (auto* notice = dynamic_cast<CmThrownMsg*>(&command)) {
        // A refusal is stored in notices and never in seen, so tests can show that a refused move
        // left the deal's record untouched.
        notices.push_back(notice->m_msgId);
        m_acted = false; // refused: think again
        return;
    }
    if (dynamic_cast<CmNextGameCanStart*>(&command)) {
        if (autoReady)
            ready();
        return;
    }
    const char* name = command.getClassName();
    // Only the game's own notices pass. Anything else returns before it can enter seen or clear
    // m_acted.
    bool game = std::string(name).rfind("CgCrest", 0) == 0 || dynamic_cast<CgCurGameInfo*>(&command)
        || dynamic_cast<CmGameEnd*>(&command) || dynamic_cast<CmGameScore*>(&command);
    if (!game)
        return;
    seen.emplace_back(name);
    // Any game notice, also one about another player, reopens the choice; decide checks the
    // updated state to see whether this seat is due.
    m_acted = false;

    if (auto* c = dynamic_cast<CgCrestStart*>(&command)) {
        ++handsStarted;
        m_running = true;
        m_castOffDecided = false;
        m_hasPlayed = false;
        m_state.reset();
        m_state.setSeats(c->m_userIds[0], c->m_userIds[1], c->m_userIds[2]);
        for (uint32_t s = 0; s < 3; ++s)
            for (const CCard& card : c->m_hands[s]) {
                m_state.seats[s].addCard(card.value, card.suit);
                // Kept so that a test can check that the server sent only hidden cards for the
                // other seats.
                if (c->m_userIds[s] != userId())
                    othersDealtCards.push_back(card);
            }
    } else if (auto* c = dynamic_cast<CgCrestFirstCall*>(&command)) {
        m_state.beginCalling(c->m_userId);
    } else if (auto* c = dynamic_cast<CgCrestCall*>(&command)) {
        if (!c->m_shownHand.empty()) {
            shownHands.push_back(c->m_shownHand);
            if (c->m_userId == userId()) {
                // Compared before the shown hand replaces the held one below; afterwards the two
                // would always match.
                ownShownMismatches += canonical(hand()) != canonical(c->m_shownHand);
            }
            if (SeatHand* s = m_state.seatOfUser(c->m_userId))
                s->hand = c->m_shownHand;
        }
        m_state.recordCall(c->m_userId, c->m_call);
    } else if (auto* c = dynamic_cast<CgCrestGiveUpCall*>(&command)) {
        m_state.recordGiveUpCall(c->m_userId);
        // With hidden hands only the server knows the red-ace holder: its
        // subsidy or lead notice names it.
    } else if (auto* c = dynamic_cast<CgCrestCastOffCards*>(&command)) {
        // Another seat's hand is held as hidden cards, so the cards named are uncovered in it
        // before the cast-off is recorded.
        if (SeatHand* s = m_state.seatOfUser(c->m_userId))
            s->uncoverCards(c->m_cards);
        m_state.recordCastOff(c->m_userId, c->m_cards);
        m_castOffDecided = true;
    } else if (dynamic_cast<CgCrestGiveUpCastOff*>(&command)) {
        m_castOffDecided = true;
    } else if (auto* c = dynamic_cast<CgCrestChuai*>(&command)) {
        m_state.recordChuai(c->m_userId);
    } else if (auto* c = dynamic_cast<CgCrestGiveUpChuai*>(&command)) {
        m_state.recordGiveUpChuai(c->m_userId);
    } else if (auto* c = dynamic_cast<CgCrestChuaiBack*>(&command)) {
        m_state.recordChuaiBack(c->m_userId);
    } else if (auto* c = dynamic_cast<CgCrestGiveUpChuaiBack*>(&command)) {
        m_state.recordGiveUpChuaiBack(c->m_userId);
    } else if (auto* c = dynamic_cast<CgCrestFirstDiscardID*>(&command)) {
        // After three passes no call has named a declarer, so the player named to lead becomes it.
        // After a call the declarer is already set and stays.
        if (m_state.declarer == 0)
            m_state.declarer = c->m_userId;
        m_state.beginTrickPlay(c->m_userId);
    } else if (auto* c = dynamic_cast<CgCrestDiscard*>(&command)) {
        if (SeatHand* s = m_state.seatOfUser(c->m_userId))
            s->uncoverCards(c->m_cards);
        m_state.recordDiscard(c->m_userId, c->m_cards);
        // True once the deal is decided, which stops this player before the end notice arrives.
        if (m_state.assignRoles())
            m_running = false;
    } else if (auto* c = dynamic_cast<CgCrestGiveUpDiscard*>(&command)) {
        m_state.recordGiveUpDiscard(c->m_userId);
        if (m_state.assignRoles())
            m_running = false;
    } else if (auto* c = dynamic_cast<CgCrestChiBuZhu*>(&command)) {
        ++subsidies;
        m_state.declarer = c->m_userId;
        m_running = false;
    } else if (auto* c = dynamic_cast<CgCurGameInfo*>(&command)) {
        ++snapshots;
        // The reveal is kept apart and does not overwrite m_state; only a snapshot with a player
        // to move is a position to play on from.
        if (c->m_state.current == 0) {
            // The end of a deal: every hand face up, nobody to move.
            ++reveals;
            lastReveal = c->m_state;
            m_running = false;
        } else {
            lastSnapshot = c->m_state;
            m_state = c->m_state;
            m_running = m_state.phase != CrestPhase::Waiting;
            // The snapshot does not say whether the cast-off was settled, so it is worked out: it
            // is open only while this player is the declarer, is current in the calling phase, and
            // no seat has decided on a kick. One decided kick means that the cast-off is over.
            m_castOffDecided = !(m_state.phase == CrestPhase::Calling && m_state.declarer == userId()
                                 && m_state.current == userId() && !m_state.seats[0].kickDecided
                                 && !m_state.seats[1].kickDecided && !m_state.seats[2].kickDecided);
            for (const SeatHand& s : m_state.seats)
                if (s.userId != userId())
                    othersSnapshotCards.insert(othersSnapshotCards.end(), s.hand.begin(), s.hand.end());
        }
    } else if (dynamic_cast<CmGameEnd*>(&command)) {
        ++handsEnded;
        m_running = false;
        m_state.phase = CrestPhase::Waiting;
    } else if (auto* c = dynamic_cast<CmGameScore*>(&command)) {
        ++scoresSeen;
        for (size_t s = 0; s < 3; ++s) {
            lastScores[s] = c->scores[s];
            lastWords[s] = c->extras[s];
        }
    }
}

void CrestTestClient::act()
{
    // Also returns when no seat is known yet, since decide dereferences it.
    if (!m_running || m_acted || !ownSeat())
        return;
    decide();
}

void CrestTestClient::decide()
{
    const uint32_t me = userId();
    SeatHand& own = *ownSeat();
    // Sends a move under this player's id and marks it as out first, so a second call to act
    // before the answer does nothing.
    auto sendUser = [&](auto&& command) {
        command.m_userId = me;
        m_acted = true;
        ++movesMade;
        sendMove(command);
    };
    if (m_state.phase == CrestPhase::Calling) {
        if (m_state.declarer == 0) {
            if (m_state.current != me || own.passedCall)
                return;
            // 0 stands for a pass, both from the chooser and when none is set.
            uint32_t value = chooseCall ? chooseCall(own.hand) : 0;
            if (value) {
                CgCrestCall call;
                call.m_call = value;
                sendUser(call);
            } else {
                sendUser(CgCrestGiveUpCall());
            }
            return;
        }
        if (!m_castOffDecided) {
            if (m_state.declarer != me)
                return;
            CardList cards;
            // Only the two shown calls get as far as the chooser; after any other call the
            // cast-off is given up.
            bool shown = own.call == kCallTan || own.call == kCallTanBao;
            if (shown && chooseCastOff && chooseCastOff(own.hand, cards)) {
                CgCrestCastOffCards castOff;
                castOff.m_cards = cards;
                sendUser(castOff);
            } else {
                sendUser(CgCrestGiveUpCastOff());
            }
            return;
        }
        // Kicks are settled one seat at a time. A negative seat means none is due, and only then
        // does the counter-kick come up.
        int kickSeat = CrestReferee::kickSeatDue(m_state);
        if (kickSeat >= 0) {
            if (m_state.seats[static_cast<size_t>(kickSeat)].userId != me)
                return;
            if (chooseKick && chooseKick(own.hand))
                sendUser(CgCrestChuai());
            else
                sendUser(CgCrestGiveUpChuai());
            return;
        }
        if (m_state.declarer == me && !own.kickDecided && CrestReferee::checkChuaiBack(m_state, me) == CrestRefusal::Ok) {
            if (chooseCounterKick && chooseCounterKick(own.hand))
                sendUser(CgCrestChuaiBack());
            else
                sendUser(CgCrestGiveUpChuaiBack());
        }
        return;
    }
    if (m_state.phase != CrestPhase::TrickPlay || m_state.current != me)
        return;
    CardList choice;
    // The suggestion runs on a copy, so the state that follows the server cannot be changed by it.
    CrestGameState probe = m_state;
    probe.suggestPlay(me, choice);
    bool must = m_state.mustBeat(me);
    // A first play may not take the whole hand.
    if (!m_hasPlayed && choice.count() == own.hand.count() && !choice.empty()) {
        choice.clear();
        // With something to beat, the player can pass instead. When leading it has to play, so it
        // leads the first card in value order: a lone pair is opened with one of its cards.
        if (!must) {
            CardList sorted = own.hand;
            sorted.sortByValue();
            choice.add(sorted[0]);
        }
    }
    if (choice.empty()) {
        sendUser(CgCrestGiveUpDiscard());
        return;
    }
    m_hasPlayed = true;
    CgCrestDiscard play;
    play.m_cards = choice;
    sendUser(play);
}
