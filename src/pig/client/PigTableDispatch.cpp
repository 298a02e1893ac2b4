// The pig table's reaction to what arrives from the game server: seats and
// players, the deal with its animation, shows, plays, the end of a hand, and
// the restore of a running hand after a reconnect.

#include "pig/client/PigTableDialog.h"

#include "cardgame/client/TablePauses.h"

#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/TableChrome.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "pig/client/PigParams.h"
#include "pig/client/CGameSound.h"
#include "pig/commands/PigCommands.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"
#include "foundation/core/LogModules.h"

#include <string>

using namespace cardgame;

namespace pig {

namespace {

constexpr NzFoundation::CzLogCategory kPigLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::PigTable);

// Whole numbers with thousands separators.
std::u16string grouped(int64_t v)
{
    // Digits are grouped without the sign, which is put in front at the end, so -123456 becomes
    // -123,456 and never gets a comma after the minus.
    std::string d = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < d.size(); ++i) {
        // A comma goes before a digit when the digits left are a multiple of three. For 1234567
        // that is at i = 1 and i = 4, giving 1,234,567; the test of i prevents a leading comma in
        // 123.
        if (i && (d.size() - i) % 3 == 0)
            out += ',';
        out += d[i];
    }
    if (v < 0)
        out = "-" + out;
    // Widening char by char is enough because the text holds only digits, commas and a minus.
    return std::u16string(out.begin(), out.end());
}

std::u16string decimal(int64_t v)
{
    std::string d = std::to_string(v);
    return std::u16string(d.begin(), d.end());
}

}

// At most one handler of the chain runs, chosen by the command's real type. The base class then
// gets the command too, so the handlers here act before the framework's own reaction.
void CMainDialog::OnCommand(uint32_t userId, NzMessaging::CzCommand& command)
{
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command))
        onJoinReply(*c);
    else if (auto* c = dynamic_cast<CmThrownMsg*>(&command))
        onNotice(*c);
    else if (auto* c = dynamic_cast<CgGameStart*>(&command))
        onGameStart(*c);
    else if (auto* c = dynamic_cast<CgGameShow*>(&command))
        onGameShow(*c);
    else if (auto* c = dynamic_cast<CgGameFirstDiscardPlayer*>(&command))
        onFirstDiscardPlayer(c->userId());
    else if (auto* c = dynamic_cast<CgGameDiscard*>(&command))
        onGameDiscard(*c);
    else if (auto* c = dynamic_cast<CmGameScore*>(&command))
        onGameScore(*c);
    else if (dynamic_cast<CmGameEnd*>(&command))
        onGameEnd();
    else if (auto* c = dynamic_cast<CgCurGameInfo*>(&command))
        onCurGameInfo(*c);
    else if (auto* c = dynamic_cast<CmUserInfoOp*>(&command))
        onUserInfo(*c);
    else if (auto* c = dynamic_cast<CmGameReady*>(&command))
        onReady(c->userId());
    else if (auto* c = dynamic_cast<CgGameEntrust*>(&command))
        onEntrust(c->m_userId, c->m_entrust);
    // The framework runs CmNextGameCanStart through the virtual OnNextGameCanStart.
    CBaseDialog::OnCommand(userId, command);
}

// Counts down from start to 0 at the given display position. Range, sound and seat are set before
// the clock starts, and the current dialog size goes in because the clock stands beside the seat.
void CMainDialog::startClock(uint32_t position, uint32_t start, bool sound)
{
    m_clock.setRange(start, 0);
    m_clock.enableSound(sound);
    m_clock.setSeat(static_cast<int32_t>(position), GetWidth(), GetHeight());
    m_clock.start();
}

void CMainDialog::onJoinReply(const CmJoinGameCmdOp& reply)
{
    // The base class takes in the seats first; the history then starts empty for the new table.
    OnJoinGameCmdOp(reply);
    m_takeOver.closeModal();
    m_history.reset();
    // Only a full table, with four non-zero seat entries, starts the 10 second countdown at the
    // own seat.
    if (reply.m_seats[0] && reply.m_seats[1] && reply.m_seats[2] && reply.m_seats[3])
        startClock(0, 10, false);
}

void CMainDialog::onNotice(const CmThrownMsg& notice)
{
    OnThrownMsg(notice);
    if (notice.m_msgId == 3001) {
        // Tells the player that the seat is already taken and that the client should be closed and
        // started again.
        messageBox(u"座位上已有人，请关闭客户端重新启动", u"", 0);
        sendThrownToLobby(kCodeSeatRefused);
    } else if (notice.m_msgId == 1) {
        m_piles.reset();
        // Tells the player that the game is over because somebody fled outside the playing phase.
        messageBox(u"因为在非出牌阶段有用户逃跑，所以游戏结束", u"", 0);
    }
}

// The base class stores the reply first, since the name and wealth below are read back from the
// stored record. A user without a seat or a record changes no panel, but the layout is still
// refreshed.
void CMainDialog::onUserInfo(const CmUserInfoOp& reply)
{
    OnUserInfoOp(reply);
    IgUserInfo* record = findUserInfo(reply.m_userId);
    // Between hands, and as long as no ready has been sent, the ready button is brought back if
    // something hid it.
    if (gameRunning == 0 && readySent == 0 && readyButton && !readyButton->GetVisible())
        showReadyButton();
    uint32_t p = positionOfUser(reply.m_userId);
    if (p < 4 && record) {
        // Both tables go by display position: the own seat uses texture 37 and id 55, the previous
        // seat 36 and 57.
        static const uint32_t kTextures[4] = {37, 36, 38, 39};
        static const int32_t kAvatarIds[4] = {55, 57, 56, 58};
        CPlayerPanel& panel = m_panels[p];
        panel.setAvatar(kAvatarIds[p], static_cast<int32_t>(reply.m_picture), kTextures[p]);
        panel.setName(record->data.nickname.text());
        // The wealth text changes only when the reply's mask has bit 0x04; otherwise the panel
        // keeps the text it had.
        if (reply.m_mask & 0x04)
            panel.setWealthText(grouped(record->data.goldCredit));
        panel.setHonour(static_cast<int32_t>(reply.m_level));
        panel.setVisible(true);
        if (p == 0 && m_view)
            m_view->setOwnerName(record->data.nickname);
    }
    OnResize(GetWidth(), GetHeight());
}

void CMainDialog::onReady(uint32_t userId)
{
    // A ready message that arrives during a hand is dropped, so no mark appears over a running
    // game.
    if (gameRunning != 0)
        return;
    uint32_t p = positionOfUser(userId);
    if (p < 4)
        m_panels[p].showReadyMark(true);
}

// Keeps the engine from hand to hand while the mode is the same, and with it what it carries over,
// such as gamesWithSameSeating. A change of mode replaces the object, because the two-deck rules
// are a class of their own. Any mode other than kTwoDecks means one deck.
void CMainDialog::makeEngine(uint32_t mode)
{
    if (m_engine && m_ruleMode != mode)
        m_engine.reset();
    m_ruleMode = mode;
    if (!m_engine)
        m_engine = mode == CgGameStart::kTwoDecks ? std::make_unique<CGameAL2>() : std::make_unique<CGameAL>();
}

// Returns a copy, so a caller can sort it without disturbing the engine. Without an engine, or
// when the own user has no seat in it, the list is empty.
CardList CMainDialog::ownHand() const
{
    if (!m_engine)
        return {};
    int s = m_engine->seatOf(ownUserId);
    return s < 0 ? CardList() : m_engine->seats[static_cast<size_t>(s)].hand;
}

// Sets up the engine first, then the view from it, and ends by starting the deal animation. From
// there the path is dealStep, showDealtHand, startShowPhase.
void CMainDialog::onGameStart(const CgGameStart& start)
{
    gameRunning = 1;
    sendThrownToLobby(kCodeHandBegun);
    makeEngine(start.m_ruleMode == CgGameStart::kTwoDecks ? CgGameStart::kTwoDecks : 0);
    // The server starts every hand with nobody taken over; a player still
    // under take-over says so again, so both sides agree on who plays.
    if (entrusted == 1)
        sendEntrust(true);
    CGameAL& g = *m_engine;
    g.resetForDeal();
    g.setSeats(start.m_userIds[0], start.m_userIds[1], start.m_userIds[2], start.m_userIds[3]);
    // Goes slot by slot across the four seats, and skips slots with suit 0 because they are empty.
    for (size_t k = 0; k < CardArray::kSlots; ++k)
        for (size_t s = 0; s < 4; ++s) {
            const CCard& c = start.m_hands[s].slots()[k];
            if (c.suit != 0)
                g.seats[s].addCard(c);
        }
    resetTableView();
    std::array<uint32_t, 4> counts{};
    for (uint32_t p = 0; p < 4; ++p) {
        int32_t seat = seatOfPosition(p);
        // The engine counts by table seat and the rows by display position. A position without a
        // valid seat gets an empty row.
        counts[p] = seat >= 0 && seat < 4 ? g.seats[static_cast<size_t>(seat)].hand.count() : 0;
    }
    m_hands.resetAll(counts);
    // The row takes the own cards in the order they were dealt, before sortHands runs. The sorted
    // hand appears only when showDealtHand replaces the row.
    m_hands.setSeatCards(0, ownHand());
    OnResize(GetWidth(), GetHeight());
    g.sortHands();
    // Stays 0 for the whole deal animation and is set again in startShowPhase, so the chain of
    // timers has to reach that method.
    dispatchEnabled = 0;
    SetTimer(TimerDeal, tablePauseMs(150));
}

// One tick reveals one more card in each row. Rows may differ in length: the timer runs on until
// the last of them is complete.
void CMainDialog::dealStep()
{
    bool done = true;
    for (size_t r = 0; r < PigHandRows::kRows; ++r)
        m_hands.row(r).revealNext();
    m_sounds->play(kSoundDeal);
    for (size_t r = 0; r < PigHandRows::kRows; ++r)
        done = m_hands.row(r).allRevealed() && done;
    if (!done)
        return;
    KillTimer(TimerDeal);
    // The own cards turn face down for a short pause, and the sorted hand then takes their place.
    for (CCardSurface& s : m_hands.row(0).surfaces())
        s.showBack();
    SetTimer(TimerShowHand, tablePauseMs(500));
}

// Sorts a copy for display, so the order in the row is independent of the order in the engine's
// hand.
void CMainDialog::showDealtHand()
{
    CardList sorted = ownHand();
    sorted.sortBySuitValueDesc();
    m_hands.setSeatCards(0, sorted);
    startShowPhase();
    if (!entrusted)
        flashFrame();
}

void CMainDialog::startShowPhase()
{
    if (!m_engine)
        return;
    // Set before the test below, because a game without a show phase must also leave the state the
    // deal put it in.
    dispatchEnabled = 1;
    if (!m_engine->hasShowPhase())
        return;
    startClock(0, 15, m_clock.soundOn != 0);
    showShowButtons(true);
    CardList hand = ownHand();
    bool any = false;
    // Raises the cards the player may show as a suggestion. With the pig and the sheep in hand
    // both stand up and the show button works; with none of the four cards the button is disabled
    // and passing remains.
    for (CardKind k : {CardKind::Pig, CardKind::Sheep, CardKind::Transformer, CardKind::HeartAce})
        if (hand.contains(cardOfKind(k))) {
            any = true;
            m_hands.row(0).raiseCards(surfaceCards(CardList{cardOfKind(k)}));
        }
    if (m_showButton)
        m_showButton->SetEnabled(any);
    if (autoPilot) {
        // The test autopilot shows whatever it may show.
        if (any)
            sendShow();
        else
            sendPass();
    }
}

// Handles the shows of all players, the own one included: the player's buttons and raised cards
// are put back here, when the server's message arrives, and not when the request is sent.
void CMainDialog::onGameShow(const CgGameShow& show)
{
    if (!m_engine)
        return;
    CardList cards = show.m_cards.cards();
    m_engine->recordShow(show.m_userId, cards);
    uint32_t p = positionOfUser(show.m_userId);
    if (p < 4) {
        // The small pile gets the whole list, while the show group below gets large faces limited
        // by the templates. Both are emptied first, so a repeated message replaces the earlier
        // show.
        m_piles.pile(4 + p).clear();
        m_piles.pile(4 + p).show(cards);
        clearShowGroup(p);
        std::vector<CCardSurface> faces;
        for (uint32_t i = 0; i < cards.count() && i < m_showFaces[p].size(); ++i) {
            // Works on a copy, so the template keeps no card from this hand.
            CCardSurface s = m_showFaces[p][i];
            s.card = {cards[i].value, cards[i].suit};
            s.textureId = cardTextureId(cards[i]);
            faces.push_back(s);
        }
        m_showGroups[p].setDialog(this);
        m_showGroups[p].takeFromDeck(faces, static_cast<uint32_t>(faces.size()));
        // An empty list clears the old display without a sound.
        if (!cards.empty())
            m_sounds->play(kSoundPlay);
    }
    if (show.m_userId == ownUserId) {
        showShowButtons(false);
        m_hands.row(0).lowerAll();
    }
    OnResize(GetWidth(), GetHeight());
}

// Ends the show phase. The large faces are cleared away to make room for the trick, while the
// small piles of shown cards stay.
void CMainDialog::onFirstDiscardPlayer(uint32_t userId)
{
    if (!m_engine)
        return;
    m_clock.stop();
    for (uint32_t p = 0; p < 4; ++p)
        clearShowGroup(p);
    // The buttons are still up if no show of the own user has come back by now; they have to go
    // before the play buttons take the same place.
    if (m_showButton && m_showButton->GetVisible()) {
        showShowButtons(false);
        m_hands.row(0).lowerAll();
    }
    // The engine has to know the leader before the turn opens.
    m_engine->setLeader(userId);
    if (userId == ownUserId) {
        beginOwnTurn(true);
        return;
    }
    uint32_t p = positionOfUser(userId);
    if (p < 4)
        startClock(p, 20, false);
}

void CMainDialog::beginOwnTurn(bool leads)
{
    if (entrusted) {
        // The server plays a taken-over seat: a card sent from here would
        // race its play and be refused. The turn still shows at the own seat;
        // a lead is played before its clock would matter.
        if (!leads)
            startClock(0, 20, m_clock.soundOn != 0);
        return;
    }
    // The player acts himself: sounding clock, play buttons and a flashing window, and under the
    // test autopilot a timer that makes the decision.
    startClock(0, 20, true);
    showPlayButtons(true);
    flashFrame();
    offerDecision();
}

void CMainDialog::pictureTrick()
{
    // Once, when the player is to follow: the hand, the trick and the piles at once.
    if (!m_view || !m_view->shots().enabled() || m_view->shots().taken("trick") || !m_engine || m_engine->trick.empty())
        return;
    NZ_TRACE(kPigLog, "CMainDialog: table pictured with %u cards in hand, %u in the trick\n", ownHand().count(),
             m_engine->trick.count());
    takePicture("trick", {m_frame});
}

void CMainDialog::offerDecision() { offerAutoPilot(TimerAutoPilot, tablePauseMs(1500)); }

// The sprite of a position is used again in every trick, so it is detached from its earlier card
// before it gets a new face and is attached again.
void CMainDialog::placeTrickCard(uint32_t p, const CCard& card)
{
    CCardSurface& t = m_trickCards[p];
    int32_t x = 0, y = 0;
    cardPlace(p, GetWidth(), GetHeight(), x, y);
    t.detach();
    t.setSize(71, 94);
    t.setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    t.textureId = cardTextureId(card);
    t.attach(this);
    t.card = {card.value, card.suit};
    t.setVisible(true);
}

// Applies a play to the engine, shows it, and then either starts collecting the full trick or
// passes the clock to the next player. The own play also comes through here, so the card leaves
// the hand only with the server's message.
void CMainDialog::onGameDiscard(const CgGameDiscard& discard)
{
    if (!m_engine || gameRunning == 0)
        return;
    CGameAL& g = *m_engine;
    uint32_t user = discard.m_userId;
    // Runs before the test for an empty list, so any answer for the own user closes the turn.
    if (user == ownUserId) {
        m_clock.stop();
        showPlayButtons(false);
    }
    CardList cards = discard.m_cards.cards();
    if (cards.empty())
        return;
    int seat = g.seatOf(user);
    if (seat < 0)
        return;
    // Another seat's hand holds hidden cards: the played card takes one's place.
    g.seats[static_cast<size_t>(seat)].revealPlayed(cards);
    // Has to follow revealPlayed, because until then a rival's hand does not contain the card that
    // is played.
    g.play(user, cards);
    uint32_t p = positionOfUser(user);
    if (p < 4) {
        placeTrickCard(p, cards[0]);
        m_sounds->play(kSoundPlay);
        m_hands.playCards(p, cards);
        // Playing changes the rows and the trick, so everything is placed anew.
        OnResize(GetWidth(), GetHeight());
        int32_t x = 0, y = 0;
        // The films start half a card, 35 and 47 pixels, left of and above the card's corner. At
        // 1024 x 768 the own card lies at (450, 347) and its film at (415, 300).
        cardPlace(p, GetWidth(), GetHeight(), x, y);
        for (const CCard& c : cards) {
            if (c == kPig)
                playEffect(EffectPig, u"Pigres/Pig.swf", x - 35, y - 47);
            else if (c == kTransformer)
                playEffect(EffectTransformer, u"Pigres/Transformer.swf", x - 35, y - 47);
            else if (c == kSheep)
                playEffect(EffectSheep, u"Pigres/Sheep.swf", x - 35, y - 47);
        }
    }
    if (g.isTrickComplete()) {
        // Winner and cards are taken before endTrick moves the engine on; the collection
        // afterwards works from these saved values.
        uint32_t winner = g.trickWinner();
        int32_t winnerSeat = seatOfUser(winner);
        // 0xFF stands for a winner who has no seat at the table.
        m_trickWinnerSeat = static_cast<uint8_t>(winnerSeat < 0 ? 0xFF : winnerSeat);
        dispatchEnabled = 0;
        m_lastTrick = g.trick;
        g.endTrick();
        m_clock.stop();
        m_collectTarget = positionOfSeat(winnerSeat);
        m_trickEndTime = std::time(nullptr);
        // The card that completes the trick decides the pause: pig, transformer or sheep give 2500
        // instead of 1500, so that its film can be seen.
        bool special = cards[0] == kPig || cards[0] == kTransformer || cards[0] == kSheep;
        SetTimer(TimerCollect, tablePauseMs(special ? 2500 : 1500));
        return;
    }
    // Play runs from the previous seat to the own one, so a card from there opens the own turn.
    if (seat == previousSeat) {
        pictureTrick();
        beginOwnTurn(false);
        return;
    }
    // The rest of the circle by display position: own 0 to next 2, next 2 to opposite 3, and
    // opposite 3 to previous 1.
    uint32_t next = p == 0 ? 2 : p == 2 ? 3 : 1;
    startClock(next, 20, false);
}

// Books the result of a hand: balances and wealth texts first, then the history entry, then the
// result window. The points row reads the won cards from the engine, so this has to run before the
// next deal resets it.
void CMainDialog::onGameScore(const CmGameScore& score)
{
    std::vector<int64_t> balances;
    for (uint32_t s = 0; s < kMaxSeats; ++s) {
        scoreChanges[s] = score.scores[s];
        IgUserInfo* record = seatUserIds[s] ? findUserInfo(seatUserIds[s]) : nullptr;
        if (!record)
            continue;
        // The gain is added to the stored balance, so handling the same message twice would count
        // it twice.
        record->data.goldCredit += score.scores[s];
        balances.push_back(record->data.goldCredit);
        uint32_t p = positionOfSeat(static_cast<int32_t>(s));
        m_panels[p < 4 ? p : 3].setWealthText(grouped(record->data.goldCredit));
    }
    std::vector<std::u16string> names(4);
    for (uint32_t s = 0; s < 4; ++s)
        if (IgUserInfo* record = findUserInfo(seatUserIds[s])) {
            m_history.addPlayerName(record->data.nickname.text());
            addName(names, record->data.nickname.text());
        }
    m_history.addEntry(scoreChanges);
    // The rows of the result: base, the hand's points, the fund, real gains, balances.
    ResultRow points{u"得分", {}};
    // One cell per table seat, calculated from the cards won and the shows recorded in kindShown.
    // Without an engine the row has no cells.
    if (m_engine)
        for (uint32_t s = 0; s < 4; ++s)
            points.cells.push_back(decimal(m_engine->seats[s].won.seatScore(m_engine->kindShown)));
    const std::vector<ResultRow> rows =
        fourSeatResultRows(score.baseScore, score.fundPercent, score.gains, balances, std::move(points));
    m_resultXml = buildResultXml(names, rows, 4);
    // The sound and the window come only while the own user's record is still known; the text is
    // kept in m_resultXml either way.
    if (findUserInfo(ownUserId)) {
        m_sounds->play(kSoundHandOver);
        if (m_resultPopup) {
            m_resultPopup->show(m_resultXml);
        }
    }
    pictureHandEnd(m_resultPopup.get());
}

void CMainDialog::onGameEnd()
{
    NZ_TRACE(kPigLog, "CMainDialog: hand over\n");
    if (m_engine)
        m_engine->endGame();
    // With both values at 0, onUserInfo may offer the ready button again.
    gameRunning = 0;
    readySent = 0;
    showPlayButtons(false);
    m_clock.stop();
}

void CMainDialog::OnNextGameCanStart()
{
    CBaseDialog::OnNextGameCanStart();
    // The base class has prepared the next hand by now; the countdown starts only with four users
    // at the table.
    if (userCount() == 4)
        startClock(0, 10, false);
}

void CMainDialog::onEntrust(uint32_t userId, uint8_t on)
{
    // Only the start of the own take-over is handled; other users and other values change nothing.
    if (userId != ownUserId || on != 1)
        return;
    entrusted = 1;
    // An overlay that is already open is not opened again. The fallback text says that the player
    // is under take-over.
    if (!m_takeOver.isModal())
        showOverlay(m_takeOver.label() ? m_takeOver.label()->GetText() : u"您处于托管状态");
}

void CMainDialog::seatLeaving()
{
    // makeEngine keeps the engine between hands, so this count has to be cleared by hand when the
    // seating changes.
    if (m_engine)
        m_engine->gamesWithSameSeating = 0;
}

// Display positions are relative to the own seat, so without it no panel has a valid place and all
// four are hidden.
void CMainDialog::clearOwnSeat()
{
    for (CPlayerPanel& p : m_panels)
        p.setVisible(false);
}

// The user must still be seated when this runs, because the position is found through the seat.
// Position 0 and the value 4 are left alone.
void CMainDialog::clearRivalSeat(uint32_t userId)
{
    uint32_t p = positionOfUser(userId);
    if (p < 1 || p > 3)
        return;
    m_panels[p].setVisible(false);
    m_piles.pile(p).clear();
    m_piles.pile(4 + p).clear();
    if (m_scoreLabels[p])
        m_scoreLabels[p]->SetVisible(false);
}

// Rebuilds the table from the server's picture of a running hand. The view is emptied first, an
// engine of the right kind is made and overwritten with the received state, and the rows, piles
// and clock are then drawn from it according to the phase.
void CMainDialog::onCurGameInfo(const CgCurGameInfo& info)
{
    resetTableView();
    if (m_resultPopup)
        m_resultPopup->showWindow(platform::window::ShowState::Hidden);
    if (m_historyPopup)
        m_historyPopup->showWindow(platform::window::ShowState::Hidden);
    bool two = info.m_ruleMode == CgGameStart::kTwoDecks;
    makeEngine(two ? CgGameStart::kTwoDecks : 0);
    *m_engine = two ? static_cast<const CGameAL&>(info.m_twoDeckImage) : info.m_oneDeckImage;
    gameRunning = 1;
    CGameAL& g = *m_engine;
    // Card count of a rival's row, or 0 when the position has no valid seat.
    auto count = [&](uint32_t p) {
        int32_t seat = seatOfPosition(p);
        return seat >= 0 && seat < 4 ? g.seats[static_cast<size_t>(seat)].hand.count() : 0u;
    };
    switch (g.phase) {
    case CGameAL::kIdle:
        // Tells the player that the earlier game has ended and asks for a seat to be chosen.
        messageBox(u"原来游戏已结束，请选择座位", u"", 0);
        return;
    case CGameAL::kShowing:
        showPlayButtons(false);
        showShowButtons(true);
        for (uint32_t s = 0; s < 4; ++s)
            if (uint32_t p = positionOfSeat(static_cast<int32_t>(s)); p < 4)
                m_piles.pile(4 + p).show(g.seats[s].shown);
        m_hands.restore(ownHand(), count(1), count(2), count(3));
        startClock(0, 15, false);
        break;
    case CGameAL::kPlaying: {
        uint32_t inTrick = g.trick.count();
        // The trick is stored in playing order, so the owners are found by walking on from the
        // leader. With the leader opposite and two cards, they go to positions 3 and 1.
        if (inTrick >= 1 && inTrick <= 3) {
            uint32_t user = g.leader;
            for (uint32_t i = 0; i < inTrick; ++i, user = g.nextUser(user))
                if (uint32_t p = positionOfUser(user); p < 4)
                    placeTrickCard(p, g.trick[i]);
        }
        m_hands.restore(ownHand(), count(1), count(2), count(3));
        for (uint32_t s = 0; s < 4; ++s) {
            uint32_t p = positionOfSeat(static_cast<int32_t>(s));
            if (p >= 4)
                continue;
            // A copy, because sorting for display must not reorder the engine's own list.
            CardList won = g.seats[s].won;
            won.sortForDisplay();
            m_piles.pile(p).show(won);
            m_piles.pile(4 + p).show(g.seats[s].shown);
            setScoreLabel(won.seatScore(g.kindShown), p);
        }
        if (g.toPlay == ownUserId) {
            // A returning player gets the play buttons back: the turn is his.
            beginOwnTurn(false);
        } else if (g.toPlay != 0) {
            // A toPlay of 0 means nobody is to play and starts no clock. A player without a
            // position gets the clock at the top.
            uint32_t p = positionOfUser(g.toPlay);
            startClock(p < 4 ? p : 3, 20, false);
        }
        break;
    }
    default:
        break;
    }
    // Comes last, when the restored rows, piles and trick cards are there to be placed.
    OnResize(GetWidth(), GetHeight());
}

}
