// The sevens table's reaction to what arrives from the game server: seats and
// players, the deal with its animation, laid and face-down cards, the turn,
// the hand's end with every penalty, the scores and the restore after a
// reconnect.

#include "ladder/client/LadderTableDialog.h"

#include "ladder/client/LadderParams.h"
#include "ladder/commands/LadderCommands.h"

#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/TablePauses.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/users/UserLevel.h"
#include "toolkit/flash/CuHistoryRecordsView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"

#include <string>

using namespace cardgame;

namespace ladder {

namespace {
constexpr uint32_t kCodeGameStarts = 3030;
constexpr uint32_t kCodeHandEnds = 3031;
// Restarted in full for each turn, also after a reconnect or when take-over is released, whatever
// time the server has counted by then.
constexpr uint32_t kTurnSeconds = 20;
// Runs beside the own seat while the full table waits for the next hand; its expiry sends nothing.
constexpr uint32_t kReadySeconds = 10;
// Under the autopilot the board is pictured once this many cards lie on it.
constexpr uint32_t kBoardPictureAt = 16;

// The temporary CzString is gone when the function returns, so the text is returned by value and
// not as a reference.
std::u16string decimal(int64_t v) { return NzFoundation::CzString(std::to_string(v).c_str()).text(); }
}

// The first matching type wins, so a command class derived from an earlier one in the chain would
// never reach its own branch. Handlers take the acting user from the command's fields and not from
// the userId argument. The base class sees the command afterwards, whether or not it was handled
// here.
void CMainDialog::OnCommand(uint32_t userId, NzMessaging::CzCommand& command)
{
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command))
        onJoinReply(*c);
    else if (auto* c = dynamic_cast<CmThrownMsg*>(&command))
        onNotice(*c);
    else if (auto* c = dynamic_cast<CmLadderStart*>(&command))
        onStart(*c);
    else if (auto* c = dynamic_cast<CmLadderFaceDownCard*>(&command))
        onFaceDown(c->m_userId, c->m_card);
    else if (auto* c = dynamic_cast<CmLadderFirstDiscard*>(&command))
        onFirstDiscard(c->m_userId);
    else if (auto* c = dynamic_cast<CmLadderDiscard*>(&command))
        onDiscard(c->m_userId, c->m_card);
    else if (auto* c = dynamic_cast<CmGameScore*>(&command))
        onScore(*c);
    else if (dynamic_cast<CmGameEnd*>(&command))
        onGameEnd();
    else if (auto* c = dynamic_cast<CmCurGameInfo*>(&command))
        onSnapshot(*c);
    else if (auto* c = dynamic_cast<CmUserInfoOp*>(&command))
        onUserInfo(*c);
    else if (auto* c = dynamic_cast<CmGameReady*>(&command))
        onReady(c->userId());
    else if (auto* c = dynamic_cast<CmGameEntrust*>(&command))
        onEntrust(c->m_userId, c->m_entrust);
    CBaseDialog::OnCommand(userId, command);
}

// The base class goes first because it takes in the reply. Joining starts afresh: an overlay left
// from before is closed and the history emptied. Only with all four seats taken does the waiting
// clock start.
void CMainDialog::onJoinReply(const CmJoinGameCmdOp& reply)
{
    OnJoinGameCmdOp(reply);
    if (m_takeOver.GetVisible())
        m_takeOver.closeModal();
    m_history.reset();
    if (reply.m_seats[0] && reply.m_seats[1] && reply.m_seats[2] && reply.m_seats[3])
        startClock(Own, kReadySeconds, false);
}

void CMainDialog::OnNextGameCanStart()
{
    CBaseDialog::OnNextGameCanStart();
    if (countSeatedUsers() == 4)
        startClock(Own, kReadySeconds, false);
}

// In both cases the message box comes with its cause: for 3001 the seat is already taken and the
// lobby is told, for 1 a player left outside the playing phase and the hand's cards are cleared
// away before the text appears.
void CMainDialog::onNotice(const CmThrownMsg& notice)
{
    OnThrownMsg(notice);
    if (notice.m_msgId == 3001) {
        messageBox(u"座位上已有人，请关闭客户端重新启动", u"", 0);
        sendThrownToLobby(kCodeSeatRefused);
    } else if (notice.m_msgId == 1) {
        m_surfaces.gatherDeck();
        m_strip.clear();
        messageBox(u"因为在非出牌阶段有用户逃跑，所以游戏结束", u"", 0);
    }
}

// Ready marks belong to the pause between hands. One arriving during a hand is ignored, as it
// would stay on the panel until the next reset.
void CMainDialog::onReady(uint32_t userId)
{
    if (gameRunning != 0)
        return;
    uint32_t position = positionOfUser(userId);
    if (position < 4)
        m_panels[position].setReadyMark(true);
}

// The base class stores the reply first, since the record looked up below is read for the nickname
// and the balance. Avatar and level come straight from the reply.
void CMainDialog::onUserInfo(const CmUserInfoOp& reply)
{
    OnUserInfoOp(reply);
    if (gameRunning == 0 && readySent == 0)
        showReadyButton();
    IgUserInfo* record = findUserInfo(reply.m_userId);
    uint32_t position = positionOfUser(reply.m_userId);
    if (record && position < 4) {
        LadderPlayerPanel& p = m_panels[position];
        p.setAvatar(reply.m_picture);
        p.setName(record->data.nickname.text());
        // The balance is written only when the mask says this reply carries it, so a partial reply
        // does not overwrite the text on the panel.
        if (reply.m_mask & CmUserInfoOp::Wealth)
            p.setWealthText(decimal(record->data.goldCredit));
        p.setLevel(calcUserLevel(reply.m_empiricalValue));
        p.setVisible(true);
        if (position == Own && m_view)
            m_view->setOwnerName(record->data.nickname);
    }
    OnResize(GetWidth(), GetHeight());
}

// Matters only for the own seat and only when take-over was not already on. This is how the
// overlay opens when the server starts the take-over; for one started here, sendEntrust has set
// the flag already.
void CMainDialog::onEntrust(uint32_t userId, uint8_t on)
{
    if (userId != ownUserId)
        return;
    if (on == 1 && !entrusted) {
        entrusted = 1;
        showOverlay(u"您处于托管状态");
    }
}

// The order counts: the table is cleared first, then the state is rebuilt with its seats, because
// ownHand finds the hand through the seat of ownUserId and would give an empty list before
// setSeats.
void CMainDialog::onStart(const CmLadderStart& start)
{
    sendThrownToLobby(kCodeGameStarts);
    gameRunning = 1;
    resetForDeal();
    // The server starts every hand with nobody taken over; a player still
    // under take-over says so again.
    if (entrusted == 1)
        sendEntrust(true);
    m_state.reset();
    m_state.phase = LadderGameState::kRunning;
    m_state.setSeats(start.m_userIds[0], start.m_userIds[1], start.m_userIds[2], start.m_userIds[3]);
    for (int s = 0; s < 4; ++s)
        m_state.players[static_cast<size_t>(s)].hand = start.hand(s);
    for (int32_t i = 0; i < 3; ++i)
        setText(IdFirstCount + i, u"0", true);
    setText(IdOwnTotal, u"0", true);
    // The hand goes to the surfaces before sortHands, so the deal animation reveals the cards in
    // the order they were dealt; onShowHand later replaces them with the sorted hand.
    m_surfaces.setHand(ownHand(), true);
    OnResize(GetWidth(), GetHeight());
    m_state.sortHands();
    // Stays 0 through the whole deal animation. onShowHand is what sets it back to 1, so a path
    // that stops the deal timers early has to restore it as well.
    dispatchEnabled = 0;
    SetTimer(TimerDeal, tablePauseMs(150));
}

// One tick reveals one card. After the last one, the whole hand is turned to its backs for a short
// pause, which covers the change from dealt to sorted order.
void CMainDialog::onDealStep()
{
    m_surfaces.hand().revealNext();
    m_sounds->play(SoundDraw);
    if (!m_surfaces.hand().allRevealed())
        return;
    KillTimer(TimerDeal);
    for (CCardSurface& s : m_surfaces.hand().surfaces())
        s.showBack();
    SetTimer(TimerShowHand, tablePauseMs(500));
}

void CMainDialog::onShowHand()
{
    KillTimer(TimerShowHand);
    m_surfaces.setHand(ownHand(), false);
    OnResize(GetWidth(), GetHeight());
    dispatchEnabled = 1;
}

// Shared by the first turn, the later ones, the restore and the release of take-over. Under
// take-over the clock is silent and the move follows after two seconds, well inside the 20; the
// buttons stay hidden. Otherwise the player gets his buttons and the frame flashes.
void CMainDialog::beginOwnTurn()
{
    if (ownHand().empty())
        return; // nothing to play: the server passes the turn on
    startClock(Own, kTurnSeconds, entrusted == 0);
    if (entrusted == 1) {
        SetTimer(TimerAutoAction, 2000);
        return;
    }
    showTurnButtons();
    flashFrame();
}

// The server names who opens the hand. The marker timer started here runs on through the hand and
// reads toPlay at each tick, so later turns need not start it again.
void CMainDialog::onFirstDiscard(uint32_t userId)
{
    m_state.toPlay = userId;
    SetTimer(TimerTurnMarker, 100);
    if (userId == ownUserId) {
        beginOwnTurn();
        return;
    }
    hideTurnButtons();
    uint32_t position = positionOfUser(userId);
    // A player without a position cannot have a clock beside him, so it falls back to the own
    // seat, silently.
    startClock(position < 4 ? position : Own, kTurnSeconds, false);
}

// Moves the clock to the seat after the one that just acted. It does not set toPlay, so m_state
// must have taken in the move before this is called; ownTurn and the turn marker go by toPlay.
void CMainDialog::nextTurn(uint32_t userId)
{
    if (m_state.isHandOver()) {
        m_clock.stop();
        return;
    }
    // Indexed by the position that has just acted: the turn goes from own to next, opposite,
    // previous and back to own. After a card from the right-hand seat (2), kAfter[2] gives
    // Opposite, so the clock moves to the top.
    static const uint32_t kAfter[4] = {Next, Own, Opposite, Previous};
    uint32_t position = positionOfUser(userId);
    uint32_t after = position < 4 ? kAfter[position] : NoPosition;
    if (after == Own) {
        beginOwnTurn();
        return;
    }
    startClock(after < 4 ? after : Own, kTurnSeconds, false);
}

// The echo that really lays a card, the player's own included. The own clock and buttons go first,
// so that he cannot send a second move for the same turn.
void CMainDialog::onDiscard(uint32_t userId, const CCard& card)
{
    if (gameRunning == 0)
        return;
    bool own = userId == ownUserId;
    if (own) {
        m_clock.stop();
        hideTurnButtons();
    }
    // Applied before anything is drawn, because the test for an empty hand, the finish status and
    // the count of laid cards below must already include this card.
    m_state.applyPlay(userId, CardList{card});
    if (int seat = m_state.findSeat(userId); seat >= 0) {
        const CLadderPlayer& p = m_state.players[static_cast<size_t>(seat)];
        uint32_t position = positionOfUser(userId);
        if (p.hand.empty() && position < 4)
            playFinishMovie(position, p.finishStatus);
    }
    if (own) {
        m_surfaces.removeFromHand(card);
        m_surfaces.hideTriangles();
    }
    // The card that blinked before may be in its hidden phase at this moment. It is made visible
    // before the pointer moves on, or it would stay missing from its column.
    if (m_blinking)
        m_blinking->setVisible(true);
    m_blinking = m_surfaces.columnSprite(card);
    if (m_blinking) {
        m_blinking->setVisible(true);
        m_blinkCount = 0;
        SetTimer(TimerBlink, 350);
    }
    m_sounds->play(SoundDiscard);
    OnResize(GetWidth(), GetHeight());
    // Compared for equality, so the picture is taken at the sixteenth card and not again at each
    // later one.
    if (autoPilot && m_view && m_state.laidCount == kBoardPictureAt)
        takePicture("board", {m_frame});
    nextTurn(userId);
}

// The own card is shown with its face and added to the strip, while a rival's shows only texture
// 64 whatever card the command carries. The images are temporary: the timer set below takes them
// away again.
void CMainDialog::onFaceDown(uint32_t userId, const CCard& card)
{
    if (gameRunning == 0)
        return;
    bool own = userId == ownUserId;
    if (own) {
        m_clock.stop();
        hideTurnButtons();
    }
    m_state.applyFaceDown(userId, CardList{card});
    uint32_t position = positionOfUser(userId);
    if (own) {
        m_surfaces.moveToOwnPile(card);
        m_surfaces.hideTriangles();
        m_strip.addCard(card.value, card.suit);
        if (CuPanel* image = m_faceDownImages[Own]) {
            image->SetTextureIndex(static_cast<int32_t>(imageIdOf(card.value, card.suit)));
            image->SetVisible(true);
        }
    } else if (position > Own && position < 4) {
        if (CuPanel* image = m_faceDownImages[position]) {
            image->SetTextureIndex(64);
            image->SetVisible(true);
        }
        // Only the number is raised here. The label follows a second later, when
        // TimerFaceDownShown hides the image, so the count changes as the card goes away.
        ++m_faceDownCounts[position];
    }
    m_sounds->play(SoundDiscard);
    SetTimer(TimerFaceDownShown, 1000);
    updateTotals();
    OnResize(GetWidth(), GetHeight());
    nextTurn(userId);
}

void CMainDialog::updateTotals()
{
    int own = m_state.findSeat(ownUserId);
    setText(IdOwnTotal, decimal(m_state.penalty(own)), true);
}

// The strip takes the held cards before finishHand, since that step moves them into the face-down
// pile and the own hand would then have nothing left to add.
void CMainDialog::onGameEnd()
{
    sendThrownToLobby(kCodeHandEnds);
    // The cards still in the own hand join the own face-down cards on the strip.
    for (const CCard& c : ownHand())
        if (isValidCard(c))
            m_strip.addCard(c.value, c.suit);
    m_state.finishHand();
    gameRunning = 0;
    readySent = 0;
    m_clock.stop();
    KillTimer(TimerBlink);
    KillTimer(TimerTurnMarker);
    // An automatic move may still be pending from a turn under take-over; without this it would
    // fire after the hand's end.
    KillTimer(TimerAutoAction);
    hideTurnButtons();
    m_surfaces.hideTriangles();
    for (LadderPlayerPanel& p : m_panels)
        p.setTurnMarker(false);
    // Every seat's face-down cards, those still held counted with them, face up.
    m_surfaces.setColumnsVisible(false);
    m_surfaces.setHand(CardList(), false);
    for (uint32_t position = Own; position < 4; ++position) {
        int32_t seat = seatOfPosition(position);
        // A position nobody holds gives seat -1, which must not index the players.
        if (seat < 0 || seat >= 4)
            continue;
        const CLadderPlayer& p = m_state.players[static_cast<size_t>(seat)];
        // The own cards are on the strip; the others' piles show theirs face up.
        m_surfaces.setPile(position, position == Own ? CardList() : p.faceDown);
        std::u16string total = decimal(p.faceDown.valueSum());
        if (position == Own) {
            setText(IdOwnTotal, total, true);
        } else {
            // Positions 1 to 3 map to label offsets 0 to 2: for the opposite seat (3) the total
            // goes to id 28 and the count to id 31.
            setText(IdFirstTotal + static_cast<int32_t>(position) - 1, total, true);
            setText(IdFirstCount + static_cast<int32_t>(position) - 1, decimal(p.faceDown.count()), true);
        }
        if (CuPanel* image = m_faceDownImages[position])
            image->SetVisible(false);
    }
    // The right-hand pile has just received its cards and is placed by its width, so the layout
    // has to follow the piles.
    OnResize(GetWidth(), GetHeight());
}

// Must come after the hand's end has been handled, because the penalty row is read from m_state,
// where the held cards have joined the face-down piles by then.
void CMainDialog::onScore(const CmGameScore& score)
{
    std::vector<int64_t> balances;
    std::vector<std::u16string> names(4);
    for (uint32_t seat = 0; seat < kMaxSeats; ++seat) {
        scoreChanges[seat] = score.scores[seat];
        scoreExtras[seat] = static_cast<uint32_t>(score.extras[seat]);
    }
    for (uint32_t seat = 0; seat < 4; ++seat) {
        IgUserInfo* record = findUserInfo(seatUserIds[seat]);
        if (!record)
            continue;
        // The score is a change and not a new balance: 1000 with a score of -30 becomes 970, which
        // goes into the record, the result table and the panel. Handling the same score twice
        // would count it twice.
        record->data.goldCredit += score.scores[seat];
        balances.push_back(record->data.goldCredit);
        uint32_t position = positionOfUser(seatUserIds[seat]);
        if (position < 4)
            m_panels[position].setWealthText(decimal(record->data.goldCredit));
    }
    for (uint32_t seat = 0; seat < 4; ++seat)
        if (IgUserInfo* record = findUserInfo(seatUserIds[seat])) {
            m_history.addPlayerName(record->data.nickname.text());
            addName(names, record->data.nickname.text());
        }
    m_history.addEntry(scoreChanges);
    // The game's own row: each seat's penalty, the sum of its face-down pile
    // (the hand's end has put every card left in hand there).
    ResultRow penalties{u"扣分", {}};
    for (uint32_t seat = 0; seat < 4; ++seat)
        penalties.cells.push_back(decimal(m_state.penalty(static_cast<int>(seat))));
    // Kept as a member, so the result can still be read through lastResultXml when there is no
    // popup to show it.
    m_resultXml = buildResultXml(
        names, fourSeatResultRows(score.baseScore, score.fundPercent, score.gains, balances, std::move(penalties)), 4);
    if (m_resultPopup) {
        m_resultPopup->show(m_resultXml);
    }
    if (m_view)
        pictureHandEnd(m_resultPopup.get());
}

// Rebuilds the table from a full state, as after a reconnect. An image arriving in a running hand
// with nobody to act replaces only the state and leaves the screen alone, so the display of the
// hand's end is not disturbed.
void CMainDialog::onSnapshot(const CmCurGameInfo& info)
{
    const LadderGameState& st = info.m_state;
    // The hand's end shows every card: nobody is to act in that image.
    if (gameRunning != 0 && st.phase == LadderGameState::kRunning && st.toPlay == 0) {
        m_state = st;
        return;
    }
    resetForDeal();
    if (m_resultPopup)
        m_resultPopup->showWindow(platform::window::ShowState::Hidden);
    if (m_historyPopup)
        m_historyPopup->showWindow(platform::window::ShowState::Hidden);
    m_state = st;
    if (st.phase != LadderGameState::kRunning) {
        // No hand runs: the table waits for the next one rather than for moves.
        gameRunning = 0;
        // The state just copied belongs to a finished hand and is dropped again; the player gets a
        // message and the ready button instead.
        m_state.reset();
        messageBox(u"原来游戏已结束，请选择座位", u"", 0);
        showReadyButton();
        return;
    }
    gameRunning = 1;
    m_surfaces.showColumnsOf(m_state.rows);
    // A copy is sorted for display, so the order of the hand inside m_state stays as the server
    // sent it.
    CardList hand = ownHand();
    hand.sortBySuit();
    m_surfaces.setHand(hand, false);
    int own = m_state.findSeat(ownUserId);
    if (own >= 0) {
        const CardList& faceDown = m_state.players[static_cast<size_t>(own)].faceDown;
        m_surfaces.setPile(Own, faceDown);
        for (const CCard& c : faceDown)
            m_strip.addCard(c.value, c.suit);
    }
    updateTotals();
    for (uint32_t position = Previous; position < 4; ++position) {
        int32_t seat = seatOfPosition(position);
        uint32_t n = seat >= 0 && seat < 4 ? m_state.players[static_cast<size_t>(seat)].faceDown.count() : 0;
        // The running count starts from the restored pile, so later cards continue it: with three
        // cards down, the next one makes the label read 4.
        m_faceDownCounts[position] = n;
        setText(IdFirstCount + static_cast<int32_t>(position) - 1, decimal(n), true);
    }
    // Tells the server again that the player is under take-over, before his turn may begin below
    // and start the automatic action.
    if (entrusted == 1)
        sendEntrust(true);
    OnResize(GetWidth(), GetHeight());
    if (m_state.toPlay == ownUserId) {
        beginOwnTurn();
    } else {
        uint32_t position = positionOfUser(m_state.toPlay);
        startClock(position < 4 ? position : Own, kTurnSeconds, false);
    }
    // The reset above killed the marker timer, and no first-discard command follows a restore, so
    // it is started here.
    SetTimer(TimerTurnMarker, 100);
}

void CMainDialog::clearOwnSeat()
{
    resetTableView();
    m_state.reset();
}

// Has to run while the user still has his seat, since his position is found through it. Own and
// unknown positions are turned away: for position 0 the label arithmetic would give IdFirstCount -
// 1, which is 28, the opposite player's total.
void CMainDialog::clearRivalSeat(uint32_t userId)
{
    uint32_t position = positionOfUser(userId);
    if (position <= Own || position >= 4)
        return;
    m_panels[position].setVisible(false);
    m_surfaces.setPile(position, CardList());
    if (CuPanel* image = m_faceDownImages[position])
        image->SetVisible(false);
    setText(IdFirstCount + static_cast<int32_t>(position) - 1, u"0", false);
    setText(IdFirstTotal + static_cast<int32_t>(position) - 1, u"0", false);
}

}
