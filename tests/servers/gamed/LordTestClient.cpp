/*
 * Keeps one player's view of a landlord hand from the server's notices and sends a bid or a play
 * when that view says it is this player's turn. handle() tries the known command types in turn and
 * returns at the first match; act() decides from the state handle() left. They share m_current,
 * the user to move, and m_actedThisTurn, which holds act() back after a send until a notice clears
 * it. Sending a move changes no cards: they leave the hand when the server's echo arrives. A full
 * image of the state replaces what was followed so far.
 */
#include "LordTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "lord/commands/CgCurGameInfo.h"
#include "lord/commands/LordCommands.h"

#include <algorithm>

void LordTestClient::ready()
{
    CmGameReady ready;
    ready.setUserId(userId());
    send(ready);
}

int LordTestClient::seatIndexOf(uint32_t userId) const
{
    for (int s = 0; s < 3; ++s)
        if (seatUsers[static_cast<size_t>(s)] == userId)
            return s;
    return -1;
}

// Play goes round in rising seat order and wraps: after seat 2 comes (2 + 1) % 3 = seat 0. A user
// without a seat gives 0 instead of a bad index.
uint32_t LordTestClient::nextAfter(uint32_t userId) const
{
    int s = seatIndexOf(userId);
    return s < 0 ? 0 : seatUsers[static_cast<size_t>((s + 1) % 3)];
}

void LordTestClient::handle(NzMessaging::CzCommand& command)
{
    if (auto* reply = dynamic_cast<CmJoinGameCmdOp*>(&command)) {
        ++joinReplies;
        for (uint32_t s = 0; s < 3; ++s)
            seatUsers[s] = reply->m_seats[s];
        return;
    }
    if (auto* notice = dynamic_cast<CmThrownMsg*>(&command)) {
        notices.push_back(notice->m_msgId);
        // The turn has not moved, so clearing the flag is enough for act() to try again. There is
        // nothing to put back, since sending took no card out of m_hand.
        if (notice->m_msgId == 3090)
            m_actedThisTurn = false; // refused: think again
        return;
    }
    if (auto* start = dynamic_cast<CgLordStart*>(&command)) {
        ++handsStarted;
        m_running = true;
        m_bidding = true;
        for (uint32_t s = 0; s < 3; ++s)
            seatUsers[s] = start->seatUserIds[s];
        // The seats had to be filled first, as seatIndexOf() searches them. Its -1 for a player
        // without a seat becomes 0 here, so the index stays in range.
        m_hand = start->seatHand(static_cast<uint32_t>(std::max(0, seatIndexOf(userId()))));
        for (uint32_t s = 0; s < 3; ++s) {
            m_cardsLeft[s] = start->seatHand(s).count();
            // Nothing here empties this list at a new deal, so a card shown in an earlier hand is
            // still there when a test looks later.
            if (seatUsers[s] != userId())
                for (const lord::CCard& c : start->seatHand(s))
                    othersSeenCards.push_back(c);
        }
        m_lastPlay.clear();
        m_lastPlayer = 0;
        m_bids.deal(seatUsers[0], seatUsers[1], seatUsers[2]);
        // Nobody is on turn until CgLordFirstCallMu names the first bidder.
        m_current = 0;
        return;
    }
    if (auto* first = dynamic_cast<CgLordFirstCallMu*>(&command)) {
        m_bids.firstBidder(first->userId());
        m_current = first->userId();
        m_actedThisTurn = false;
        return;
    }
    if (auto* bid = dynamic_cast<CgLordCallMu*>(&command)) {
        ++movesSeen;
        // The notice says who bid but not who is next, so m_bids works out the next bidder from
        // the calls so far.
        m_bids.bid(bid->userId, bid->bid);
        m_current = m_bids.bidder();
        m_actedThisTurn = false;
        return;
    }
    if (auto* passBid = dynamic_cast<CgLordGiveUpCallMu*>(&command)) {
        ++movesSeen;
        m_bids.pass(passBid->userId());
        m_current = m_bids.bidder();
        m_actedThisTurn = false;
        return;
    }
    if (auto* decided = dynamic_cast<CgLordDecideLord*>(&command)) {
        m_bidding = false;
        // The count grows for whichever seat won the bidding, but the bottom cards themselves go
        // into m_hand just when that seat is this player's.
        if (int s = seatIndexOf(decided->landlordId); s >= 0)
            m_cardsLeft[static_cast<size_t>(s)] += 3;
        if (decided->landlordId == userId())
            for (const lord::CCard& c : decided->bottomCards)
                m_hand.add(c);
        m_current = decided->landlordId;
        // With the landlord as last player and an empty last play, act() sees nothing to beat and
        // leads.
        m_lastPlayer = decided->landlordId;
        m_lastPlay.clear();
        m_actedThisTurn = false;
        return;
    }
    if (auto* discard = dynamic_cast<CgLordDiscard*>(&command)) {
        ++movesSeen;
        m_lastPlay = discard->play();
        m_lastPlayer = discard->userId;
        if (discard->userId == userId())
            for (const lord::CCard& c : m_lastPlay)
                m_hand.remove(c);
        m_current = nextAfter(discard->userId);
        m_actedThisTurn = false;
        if (int s = seatIndexOf(discard->userId); s >= 0) {
            uint32_t& left = m_cardsLeft[static_cast<size_t>(s)];
            // The count is unsigned, so min keeps it from wrapping: 2 left and a play of 5 gives
            // 0, not a huge number.
            left -= std::min(left, m_lastPlay.count());
            if (left == 0)
                m_running = false; // the scores follow
        }
        return;
    }
    if (auto* pass = dynamic_cast<CgLordGiveUpDiscard*>(&command)) {
        ++movesSeen;
        // The last play and its player stay as they are. After two passes the turn is back with
        // the one who played, who finds its own id in m_lastPlayer and leads.
        m_current = nextAfter(pass->userId());
        m_actedThisTurn = false;
        return;
    }
    if (dynamic_cast<CmGameEnd*>(&command)) {
        ++handsEnded;
        m_running = false;
        return;
    }
    if (auto* score = dynamic_cast<CmGameScore*>(&command)) {
        ++scoresSeen;
        for (size_t s = 0; s < 3; ++s)
            lastScores[s] = score->scores[s];
        return;
    }
    if (dynamic_cast<CmNextGameCanStart*>(&command)) {
        if (autoReady)
            ready();
        return;
    }
    if (auto* info = dynamic_cast<CgCurGameInfo*>(&command)) {
        const lord::LordGameState& st = info->state;
        // At a hand's end the server shows every remaining card in the same
        // image: one seat's hand is empty then. It changes no turn.
        bool handOverReveal = st.phase == lord::LordPhase::Playing
            && std::any_of(st.seats.begin(), st.seats.end(),
                           [](const lord::SeatHand& s) { return s.userId != 0 && s.hand.empty(); });
        ++snapshots;
        lastSnapshot = st;
        if (handOverReveal) {
            ++reveals;
            return;
        }
        // From here the image overrides all that was followed. The seats come first because the
        // search for the own hand below depends on them.
        for (uint32_t s = 0; s < 3; ++s)
            seatUsers[s] = st.seats[s].userId;
        int own = seatIndexOf(userId());
        m_hand = own >= 0 ? st.seats[static_cast<size_t>(own)].hand : lord::CardList();
        m_running = st.phase != lord::LordPhase::Idle;
        m_bidding = st.phase == lord::LordPhase::Bidding;
        m_lastPlay = st.lastPlay;
        m_lastPlayer = st.lastPlayerId;
        m_current = st.currentPlayerId;
        m_bids.restore(st);
        for (uint32_t s = 0; s < 3; ++s)
            m_cardsLeft[s] = st.seats[s].hand.count();
        m_actedThisTurn = false;
        return;
    }
}

void LordTestClient::act()
{
    if (!m_running || m_current != userId() || m_actedThisTurn)
        return;
    // Set before anything is sent, so further calls in the same turn send nothing until a notice
    // or a refusal arrives.
    m_actedThisTurn = true;
    ++movesMade;
    if (m_bidding) {
        uint32_t highest = m_bids.highestBid();
        uint32_t points = chooseBid ? chooseBid(highest) : highest == 0 ? 1 : 0;
        if (points != 0) {
            CgLordCallMu bid;
            bid.bid = points;
            bid.userId = userId();
            sendMove(bid);
        } else {
            CgLordGiveUpCallMu pass;
            pass.setUserId(userId());
            sendMove(pass);
        }
        return;
    }
    // The search gets a copy, so m_hand keeps its cards until the echo removes them.
    lord::CardList hand = m_hand;
    lord::CardList choice;
    bool leads = m_lastPlayer == userId() || m_lastPlay.empty();
    hand.findBigger(leads ? lord::CardList() : m_lastPlay, choice);
    if (choice.empty()) {
        CgLordGiveUpDiscard pass;
        pass.setUserId(userId());
        sendMove(pass);
        return;
    }
    CgLordDiscard play;
    play.userId = userId();
    play.setPlay(choice);
    sendMove(play);
}
