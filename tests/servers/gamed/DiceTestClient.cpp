/*
 * Plays one dice seat from the server's notices. handle keeps a local copy of the hand and records
 * what was received; act, on this player's turn, asks the server's own DiceGame::chooseMove for a
 * move and sends it as a bid or an open. m_actedThisTurn allows one move per turn: it is set
 * before sending and cleared by a start, a bid, a snapshot or a 3090 notice.
 */
#include "DiceTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "dice/commands/DiceCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "servers/gamed/games/DiceGame.h"

void DiceTestClient::ready()
{
    CmGameReady ready;
    ready.setUserId(userId());
    send(ready);
}

// asUser lets a test send a move that names another player; 0 means this client's own id.
void DiceTestClient::sendBid(uint32_t count, uint32_t face, uint32_t asUser)
{
    dice::CgDiceGuess bid;
    bid.m_userId = asUser ? asUser : userId();
    bid.m_count = count;
    bid.m_face = face;
    sendMove(bid);
}

void DiceTestClient::sendOpen(uint32_t asUser)
{
    dice::CgDiceOpen open;
    open.m_userId = asUser ? asUser : userId();
    sendMove(open);
}

void DiceTestClient::handle(NzMessaging::CzCommand& command)
{
    if (auto* notice = dynamic_cast<CmThrownMsg*>(&command)) {
        notices.push_back(notice->m_msgId);
        // A 3090 refusal left the turn where it was, so the player may move again. Other codes are
        // only recorded.
        if (notice->m_msgId == 3090)
            m_actedThisTurn = false;
        return;
    }
    if (auto* money = dynamic_cast<dice::CgDiceBaseMoney*>(&command)) {
        baseStake = money->m_baseStake;
        return;
    }
    if (auto* start = dynamic_cast<dice::CgDiceStart*>(&command)) {
        ++handsStarted;
        order.clear();
        m_running = true;
        m_state.assign(start->m_state);
        lastStart = start->m_state;
        m_actedThisTurn = false;
        return;
    }
    if (auto* bid = dynamic_cast<dice::CgDiceGuess*>(&command)) {
        ++movesSeen;
        m_state.applyBid(bid->m_userId, bid->m_count, bid->m_face, bid->m_flag);
        m_actedThisTurn = false;
        return;
    }
    if (dynamic_cast<dice::CgDiceOpen*>(&command)) {
        ++movesSeen;
        order.push_back("open");
        // An open ends the bidding, so myTurn is false from here until the next start or snapshot.
        m_running = false;
        return;
    }
    if (auto* info = dynamic_cast<dice::CgCurGameInfo*>(&command)) {
        ++snapshots;
        const dice::CDiceAL& st = info->m_state;
        // Player 0's turn state tells a reveal from a resume snapshot. The reveal is stored only,
        // so it neither replaces m_state nor sets the hand running again.
        if (st.players[0].turnState == dice::kTurnResolved) { // the open's reveal
            ++reveals;
            order.push_back("reveal");
            lastReveal = st;
            return;
        }
        lastSnapshot = st;
        m_state.assign(st);
        m_running = true;
        m_actedThisTurn = false;
        return;
    }
    if (dynamic_cast<CmGameEnd*>(&command)) {
        ++handsEnded;
        order.push_back("end");
        m_running = false;
        return;
    }
    if (auto* score = dynamic_cast<CmGameScore*>(&command)) {
        ++scoresSeen;
        order.push_back("score");
        for (size_t s = 0; s < 2; ++s) {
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

void DiceTestClient::act()
{
    if (!myTurn() || m_actedThisTurn)
        return;
    // Set before sending, so calling act again before the server answers sends nothing more.
    m_actedThisTurn = true;
    ++movesMade;
    gamed::DiceGame::Move move = gamed::DiceGame::chooseMove(m_state, userId());
    if (move.open)
        sendOpen();
    else
        sendBid(move.count, move.face);
}
