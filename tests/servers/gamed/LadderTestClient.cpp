/*
 * Follows a four-seat game from the commands received and plays it by a simple rule. handle
 * mirrors the commands into m_state and the counters, and act picks its move from that state
 * alone. Sending a move changes nothing in m_state; only a command coming in does. m_actedThisTurn
 * ties the two together: act sets it, and handle clears it when the game has moved on.
 */
#include "LadderTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "ladder/commands/LadderCommands.h"

using ladder::CardList;
using ladder::CCard;

void LadderTestClient::ready()
{
    CmGameReady ready;
    ready.setUserId(userId());
    send(ready);
}

void LadderTestClient::sendPlay(const CCard& card, uint32_t asUser)
{
    ladder::CmLadderDiscard play;
    // Zero stands for the player's own id. Another id goes only into the command; the message
    // header still carries the player's own.
    play.m_userId = asUser ? asUser : userId();
    play.m_card = card;
    sendMove(play);
}

void LadderTestClient::sendFaceDown(const CCard& card, uint32_t asUser)
{
    ladder::CmLadderFaceDownCard down;
    down.m_userId = asUser ? asUser : userId();
    down.m_card = card;
    sendMove(down);
}

void LadderTestClient::sendEntrust(bool on)
{
    ladder::CmGameEntrust entrust;
    entrust.m_userId = userId();
    entrust.m_entrust = on ? 1 : 0;
    // Goes through send, not sendMove, so onMoveSent is not called for it.
    send(entrust);
}

const CardList& LadderTestClient::hand() const
{
    // Gives a player without a seat something to refer to. Otherwise the reference points into
    // m_state and changes as commands are handled.
    static const CardList kNone;
    int seat = m_state.findSeat(userId());
    return seat < 0 ? kNone : m_state.players[static_cast<size_t>(seat)].hand;
}

void LadderTestClient::handle(NzMessaging::CzCommand& command)
{
    if (auto* reply = dynamic_cast<CmJoinGameCmdOp*>(&command)) {
        ++joinReplies;
        for (uint32_t s = 0; s < 4; ++s)
            seatUsers[s] = reply->m_seats[s];
        return;
    }
    if (auto* notice = dynamic_cast<CmThrownMsg*>(&command)) {
        notices.push_back(notice->m_msgId);
        // After this notice act may send again at the same turn; other codes leave the turn marked
        // as played.
        if (notice->m_msgId == 3090)
            m_actedThisTurn = false;
        return;
    }
    if (auto* start = dynamic_cast<ladder::CmLadderStart*>(&command)) {
        ++handsStarted;
        m_running = true;
        // Clears the previous hand before seats and cards are filled in.
        m_state.reset();
        m_state.setSeats(start->m_userIds[0], start->m_userIds[1], start->m_userIds[2], start->m_userIds[3]);
        for (int s = 0; s < 4; ++s) {
            seatUsers[static_cast<size_t>(s)] = start->m_userIds[static_cast<size_t>(s)];
            m_state.players[static_cast<size_t>(s)].hand = start->hand(s);
            // Gathers whatever cards the start command lists for other seats, so a test can see
            // what this player was shown.
            if (start->m_userIds[static_cast<size_t>(s)] != userId())
                for (const CCard& c : start->hand(s))
                    othersSeenCards.push_back(c);
        }
        m_state.phase = ladder::LadderGameState::kRunning;
        m_state.sortHands();
        return;
    }
    if (auto* first = dynamic_cast<ladder::CmLadderFirstDiscard*>(&command)) {
        ++turnNotices;
        m_state.toPlay = first->m_userId;
        m_actedThisTurn = false;
        return;
    }
    if (auto* play = dynamic_cast<ladder::CmLadderDiscard*>(&command)) {
        ++movesSeen;
        m_state.applyPlay(play->m_userId, CardList{play->m_card});
        m_actedThisTurn = false;
        return;
    }
    if (auto* down = dynamic_cast<ladder::CmLadderFaceDownCard*>(&command)) {
        ++movesSeen;
        // The player's own face-down card is no disclosure, so only those of others are recorded.
        if (down->m_userId != userId())
            othersSeenCards.push_back(down->m_card);
        m_state.applyFaceDown(down->m_userId, CardList{down->m_card});
        m_actedThisTurn = false;
        return;
    }
    if (auto* entrust = dynamic_cast<ladder::CmGameEntrust*>(&command)) {
        if (entrust->m_entrust)
            entrustedOn.push_back(entrust->m_userId);
        return;
    }
    if (auto* info = dynamic_cast<ladder::CmCurGameInfo*>(&command)) {
        ++snapshots;
        // Returns before m_state is replaced, so the reveal is kept apart from the state being
        // followed.
        if (info->m_state.toPlay == 0) { // the reveal at the hand's end
            ++reveals;
            lastReveal = info->m_state;
            return;
        }
        lastSnapshot = info->m_state;
        // Replaces the whole state, so a player who joins in mid-hand can go on without having
        // seen its start.
        m_state = info->m_state;
        for (int s = 0; s < 4; ++s)
            seatUsers[static_cast<size_t>(s)] = m_state.players[static_cast<size_t>(s)].userId;
        m_running = m_state.phase == ladder::LadderGameState::kRunning;
        m_actedThisTurn = false;
        return;
    }
    if (dynamic_cast<CmGameEnd*>(&command)) {
        ++handsEnded;
        // m_state is left alone, so the last position can still be read after the hand.
        m_running = false;
        return;
    }
    if (auto* score = dynamic_cast<CmGameScore*>(&command)) {
        ++scoresSeen;
        for (size_t s = 0; s < 4; ++s) {
            lastScores[s] = score->scores[s];
            lastResults[s] = score->extras[s];
        }
        return;
    }
    if (dynamic_cast<CmNextGameCanStart*>(&command)) {
        if (autoReady)
            ready();
        return;
    }
}

void LadderTestClient::act()
{
    if (!myTurn() || m_actedThisTurn)
        return;
    // poll may run many times before the server answers; without this mark each run would send
    // another move for the same turn.
    m_actedThisTurn = true;
    ++movesMade;
    CardList playable;
    m_state.findPlayableCard(userId(), playable);
    // Plays the lowest of the playable cards; with none, the lowest card of the whole hand goes
    // face down.
    if (!playable.empty())
        sendPlay(playable.chooseLowestCard());
    else
        sendFaceDown(hand().chooseLowestCard());
}
