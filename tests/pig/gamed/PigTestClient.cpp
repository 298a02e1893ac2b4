/*
 * Plays one seat of a pig hand from the server's notices. handle() applies each notice to a
 * private rules engine, the mirror, and keeps the counters and lists that tests read; act() looks
 * at that mirror and sends a show or a card when this seat has a move to make. The two share
 * m_running, which lets act() move while a hand is on, and m_acted, which holds back a second move
 * until a notice clears it. There is no mirror until a deal or a snapshot has arrived.
 */
#include "PigTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "pig/commands/PigCommands.h"

void PigTestClient::ready()
{
    CmGameReady ready;
    ready.setUserId(userId());
    send(ready);
}

// Records face-down cards as well as real ones, so a test can check both what each entry is and
// how many there are: a one-deck deal adds 3 * 13 = 39.
void PigTestClient::noteOthers(const pig::CGameAL& g)
{
    for (const pig::SeatHand& s : g.seats)
        if (s.userId != userId())
            for (const pig::CCard& c : s.hand)
                othersSeenCards.push_back(c);
}

void PigTestClient::handle(NzMessaging::CzCommand& command)
{
    order.push_back(command.getClassName());
    if (auto* notice = dynamic_cast<CmThrownMsg*>(&command)) {
        notices.push_back(notice->m_msgId);
        m_acted = false; // a refusal: think again
        return;
    }
    if (auto* start = dynamic_cast<pig::CgGameStart*>(&command)) {
        ++handsStarted;
        bool two = start->m_ruleMode == pig::CgGameStart::kTwoDecks;
        // ruleMode still holds the previous hand's mode here, so this comparison must come before
        // the assignment below. The engine is kept from hand to hand while the number of decks
        // stays the same.
        if (!m_engine || two != (ruleMode == pig::CgGameStart::kTwoDecks))
            m_engine = two ? std::make_unique<pig::CGameAL2>() : std::make_unique<pig::CGameAL>();
        ruleMode = start->m_ruleMode;
        m_engine->resetForDeal();
        m_engine->setSeats(start->m_userIds[0], start->m_userIds[1], start->m_userIds[2], start->m_userIds[3]);
        for (size_t k = 0; k < pig::CardArray::kSlots; ++k)
            for (size_t s = 0; s < 4; ++s) {
                const pig::CCard& c = start->m_hands[s].slots()[k];
                // Suit 0 marks an empty slot; adding it would make the hand count too high.
                if (c.suit != 0)
                    m_engine->seats[s].addCard(c);
            }
        m_engine->sortHands();
        noteOthers(*m_engine);
        m_running = true;
        m_acted = false;
        return;
    }
    if (auto* info = dynamic_cast<pig::CgCurGameInfo*>(&command)) {
        ++snapshots;
        ruleMode = info->m_ruleMode;
        bool two = ruleMode == pig::CgGameStart::kTwoDecks;
        m_engine = two ? std::make_unique<pig::CGameAL2>() : std::make_unique<pig::CGameAL>();
        *m_engine = two ? static_cast<const pig::CGameAL&>(info->m_twoDeckImage) : info->m_oneDeckImage;
        noteOthers(*m_engine);
        // A snapshot may show an idle table, and then act() has to wait for the next deal.
        m_running = m_engine->phase != pig::CGameAL::kIdle;
        m_acted = false;
        return;
    }
    // Everything below works on the mirror, so a notice that comes before the first deal or
    // snapshot is logged in order and then dropped.
    if (!m_engine)
        return;
    pig::CGameAL& g = *m_engine;
    if (auto* show = dynamic_cast<pig::CgGameShow*>(&command)) {
        g.recordShow(show->m_userId, show->m_cards.cards());
        if (show->m_userId == userId())
            m_acted = false;
        return;
    }
    if (auto* first = dynamic_cast<pig::CgGameFirstDiscardPlayer*>(&command)) {
        g.setLeader(first->userId());
        m_acted = false;
        return;
    }
    if (auto* discard = dynamic_cast<pig::CgGameDiscard*>(&command)) {
        ++playsSeen;
        pig::CardList cards = discard->m_cards.cards();
        // Other hands lie face down in the mirror, so the played cards are first revealed in the
        // player's hand; play() then finds them there. An unknown user gives a negative seat,
        // which must not be used as an index.
        int s = g.seatOf(discard->m_userId);
        if (s >= 0)
            g.seats[static_cast<size_t>(s)].revealPlayed(cards);
        g.play(discard->m_userId, cards);
        if (discard->m_userId == userId())
            m_acted = false;
        if (g.isTrickComplete()) {
            ++tricksSeen;
            // Read before endTrick() closes the trick, so the answer describes the table as the
            // last card left it.
            bool allEmpty = g.isHandOver();
            g.endTrick();
            if (allEmpty) {
                mirrorHandsEmptyAtEnd = true;
                m_running = false;
            }
        }
        return;
    }
    if (auto* entrust = dynamic_cast<pig::CgGameEntrust*>(&command)) {
        if (entrust->m_userId == userId() && entrust->m_entrust == 1)
            ++entrustOn;
        return;
    }
    if (auto* score = dynamic_cast<CmGameScore*>(&command)) {
        ++scoresSeen;
        lastBase = static_cast<int64_t>(score->baseScore);
        for (size_t s = 0; s < 4; ++s) {
            lastScores[s] = score->scores[s];
            lastGains[s] = score->gains[s];
        }
        return;
    }
    if (dynamic_cast<CmGameEnd*>(&command)) {
        ++handsEnded;
        g.endGame();
        m_running = false;
        return;
    }
    if (dynamic_cast<CmNextGameCanStart*>(&command)) {
        if (autoReady)
            ready();
        return;
    }

}

// Sends at most one move per call, and none while an earlier one is unanswered. In the showing an
// empty list is a pass.
void PigTestClient::act()
{
    if (!m_running || !m_engine || m_acted)
        return;
    pig::CGameAL& g = *m_engine;
    int own = g.seatOf(userId());
    if (own < 0)
        return;
    if (g.phase == pig::CGameAL::kShowing && g.hasShowPhase() && !g.seatShown[static_cast<size_t>(own)]) {
        pig::CardList shown;
        if (showKinds)
            for (const pig::CCard& c : g.seats[static_cast<size_t>(own)].hand)
                if (pig::kindOf(c) != pig::CardKind::None)
                    shown.add(c);
        pig::CgGameShow show;
        show.m_userId = userId();
        show.m_cards.assign(shown);
        m_acted = true;
        ++movesMade;
        sendMove(show);
        return;
    }
    if (g.phase != pig::CGameAL::kPlaying || g.toPlay != userId())
        return;
    pig::CardList choice;
    g.suggestCard(userId(), choice);
    pig::CardList one;
    for (const pig::CCard& c : g.seats[static_cast<size_t>(own)].hand) {
        pig::CardList single{c};
        if (g.checkPlay(userId(), single)) {
            one = single;
            break;
        }
    }
    // A one-card suggestion wins over the first legal single found above. A longer one is not
    // used: if the engine suggests leading a pair, the player leads that first legal single
    // instead.
    if (choice.count() == 1)
        one = choice;
    pig::CgGameDiscard play;
    play.m_userId = userId();
    play.m_cards.assign(one);
    m_acted = true;
    ++movesMade;
    sendMove(play);
}
