/*
 * Builds the sevens table's controls, lays them out, and turns clicks, button events and timer
 * ticks into move requests to the game server. The buttons, the right click, the expired clock and
 * the automatic action all end in OnPlay or faceDownCard, which check the raised card and send a
 * command without touching m_state, so the cards move only when the server's echo is handled.
 * Whether a move is possible follows from m_state together with ownUserId and gameRunning. OnInit
 * has to create the controls before OnResize can give them their places, and resetForDeal clears
 * the table before a hand is dealt or restored.
 */
#include "ladder/client/LadderTableDialog.h"

#include "cardgame/client/PanelControls.h"
#include "ladder/client/CGameSound.h"
#include "ladder/client/LadderParams.h"
#include "ladder/commands/LadderCommands.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CVerifyExit.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/TableChrome.h"
#include "cardgame/client/TablePauses.h"
#include "toolkit/chat/CuChatView.h"
#include "toolkit/flash/CuHistoryRecordsView.h"
#include "toolkit/flash/IuFlashView.h"
#include "platform/window/Window.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace cardgame;

namespace ladder {

using cardgame::panel::addImage;
using cardgame::panel::place;

LadderClock::LadderClock() : CElCockSurface(&kLadderParams) {}

// The places at the bottom and top are offsets from c, the left edge that centres something 51
// wide, while the side places keep a fixed distance from their window edge. With w = 1051, c is
// 500, so position 0 stands at x = 200 and the top one at x = 302. Any position outside 0 to 2
// falls to the top place.
void LadderClock::setSeat(int32_t position, int32_t w, int32_t h)
{
    seat = position;
    const int32_t c = (w - 51) / 2;
    switch (position) {
    case 0:
        x = c - 300, y = h - 192;
        break;
    case 1:
        x = 8, y = 158;
        break;
    case 2:
        x = w - 190, y = 158;
        break;
    default:
        x = c - 198, y = 8;
        break;
    }
    // Only the place has changed, so the present visibility is passed back in: a hidden clock
    // stays hidden when it moves.
    show(isVisible());
}

// The sounds exist from construction on, because OnInit hands their pointer to the clock and loads
// them without a null test.
CMainDialog::CMainDialog() : CBaseDialog(kLadderParams), m_sounds(std::make_unique<CGameSound>())
{
    seatCount = 4;
    m_takeOver.setParentDialog(this);
}

// Defaulted here and not in the header, where CuHistoryRecordsView is only declared: the
// unique_ptr holding it needs the complete type to delete it.
CMainDialog::~CMainDialog() = default;

bool CMainDialog::OnInit()
{
    SetTexture(65, u"LadderRes/tableBackGround.dds");
    SetBackgroundTexture(65);
    SetCallback(this);
    SetFont(10, u"宋体", 13, 900);
    SetFont(11, u"宋体", 16, 900);
    SetFont(12, u"宋体", 20, 900);

    m_controlBar.createImages(*this);
    // The panels' backgrounds lie under the cards, the rest of the panels above them.
    for (uint32_t p = 0; p < 4; ++p)
        m_panels[p].createBackground(this, p);
    m_surfaces.init(this);
    m_strip.init(this);
    for (uint32_t p = 0; p < 4; ++p) {
        m_panels[p].create();
        m_faceDownImages[p] = addImage(*this, IdFirstFaceDownImage + static_cast<int32_t>(p), 71, 94, 64,
                                       u"LadderRes/FaceDownCard.dds", false);
    }
    // The positions given to these three buttons do not last, since OnResize places them by the
    // window size.
    readyButton = addSkinnedButton(*this, IdReady, 0, 0, 84, 45, 66, u"Btn/GameStart.dds");
    m_playButton = addSkinnedButton(*this, IdPlay, 684, 370, 59, 27, 83, u"Btn/PlayCardBtn.dds");
    m_faceDownButton = addSkinnedButton(*this, IdFaceDown, 684, 370, 59, 27, 84, u"LadderRes/FaceDownCardBtn.dds");
    m_controlBar.createButtons(*this);

    auto addLabel = [this](int32_t id, int32_t w, uint32_t colour) {
        CuStatic* s = nullptr;
        AddStatic(id, u"0", 0, 0, w, 20, false, &s);
        if (s) {
            s->SetTextStyle(12, colour, DT_LEFT | DT_TOP | DT_SINGLELINE);
            s->SetVisible(false);
        }
    };
    addLabel(IdOwnTotal, 100, 0xFFFF0000);
    // Labels for the other three seats are indexed by position minus one: the totals take ids 26
    // to 28 and the counts 29 to 31, so the opposite seat (3) has 28 and 31.
    for (int32_t i = 0; i < 3; ++i) {
        addLabel(IdFirstTotal + i, 100, 0xFFFFFF00);
        addLabel(IdFirstCount + i, 50, 0xFFFFFFFF);
    }
    // The clock borrows the sound object that m_sounds owns; replacing m_sounds means giving the
    // clock the new pointer too, as setSounds does.
    m_clock.create(this, m_sounds.get());
    m_clock.setRange(15, 0);
    m_sounds->load();
    return true;
}

CuButton* CMainDialog::button(int32_t id) const { return GetButton(id); }

CuStatic* CMainDialog::label(int32_t id) const { return GetStatic(id); }

// Translates a user id into a place on the screen by way of his seat. A user without a seat gives
// NoPosition, which is 4, so callers must test for less than 4 before indexing the panels or
// images.
uint32_t CMainDialog::positionOfUser(uint32_t userId) const
{
    int32_t seat = seatOfUser(userId);
    if (seat < 0)
        return NoPosition;
    if (seat == ownSeat)
        return Own;
    if (seat == previousSeat)
        return Previous;
    if (seat == nextSeat)
        return Next;
    return seat == oppositeSeat ? Opposite : NoPosition;
}

// The inverse step, from screen place to server seat number. The result is -1 for NoPosition, so
// check the range before indexing m_state.players.
int32_t CMainDialog::seatOfPosition(uint32_t position) const
{
    switch (position) {
    case Own:
        return ownSeat;
    case Previous:
        return previousSeat;
    case Next:
        return nextSeat;
    case Opposite:
        return oppositeSeat;
    default:
        return -1;
    }
}

// Gives the hand inside m_state itself, not a copy, so changes made through it change the game
// state. Without a seat or a user id, callers get a shared empty list, cleared on each such call
// because an earlier caller could have written to it.
CardList& CMainDialog::ownHand()
{
    static CardList none;
    int i = m_state.findSeat(ownUserId);
    if (i < 0 || ownUserId == 0) {
        none.clear();
        return none;
    }
    return m_state.players[static_cast<size_t>(i)].hand;
}

// Zero is ruled out for ownUserId because toPlay is also 0 when nobody is to act, and the two
// would otherwise compare equal.
bool CMainDialog::ownTurn() const
{
    return gameRunning != 0 && m_state.phase == LadderGameState::kRunning && ownUserId != 0
        && m_state.toPlay == ownUserId;
}

// Serves as the general layout step as well as the answer to a new window size: the command
// handlers call it after changing cards or texts. It can be repeated freely, since the places are
// computed from w, h and the present pile width, not from the old places.
void CMainDialog::OnResize(int32_t w, int32_t h)
{
    const int32_t c = (w - 51) / 2;
    for (LadderPlayerPanel& p : m_panels)
        p.layout(w, h);
    place(readyButton, c - 42, h - 301);
    // The groups take unsigned coordinates, so a negative result in a small window is raised to 0;
    // cast as it is, -20 would become a huge number and put the cards far off the table.
    auto pos = [](CCardSurfaceGroup& g, int32_t x, int32_t y) {
        g.setPosition(static_cast<uint32_t>(std::max(0, x)), static_cast<uint32_t>(std::max(0, y)));
    };
    pos(m_surfaces.hand(), c - 86, h - 175);
    pos(m_surfaces.pile(0), c - 100, h - 292);
    pos(m_surfaces.pile(1), 144, 257);
    // The right-hand pile is anchored by its right edge, so its x depends on its present width.
    // After this pile's cards change, the layout must run again or the pile sits at the place for
    // the old width.
    pos(m_surfaces.pile(2), w - static_cast<int32_t>(m_surfaces.pile(2).width()) - 199, 257);
    pos(m_surfaces.pile(3), c - 98, 123);
    place(m_faceDownImages[0], c + 223, h - 186);
    place(m_faceDownImages[1], 145, 258);
    place(m_faceDownImages[2], w - 270, 258);
    place(m_faceDownImages[3], c + 124, 21);
    static const int32_t kColumnX[4] = {-200, -90, 20, 129};
    // Suit columns are numbered from 1 while kColumnX starts at 0, hence s - 1: column 1 stands
    // 200 left of c and column 4 stands 129 right of it.
    for (uint32_t s = 1; s <= 4; ++s)
        m_surfaces.placeColumn(s, c + kColumnX[s - 1], h / 2 - 180);
    place(GetStatic(IdFirstCount), 100, 226);
    place(GetStatic(IdFirstCount + 1), w - 98, 226);
    place(GetStatic(IdFirstCount + 2), c - 6, 11);
    // Both move buttons share one place, which works because showTurnButtons shows just one of
    // them at a time.
    place(m_playButton, c - 28, h - 228);
    place(m_faceDownButton, c - 28, h - 228);
    m_strip.setPosition(c - 73, h - 75);
    place(GetStatic(IdOwnTotal), c + 138, h - 74);
    place(GetStatic(IdFirstTotal), 146, 367);
    place(GetStatic(IdFirstTotal + 1), w - 220, 367);
    place(GetStatic(IdFirstTotal + 2), c - 98, 224);
    m_controlBar.layout(w, h);
    m_clock.relayout(w, h);
    CUiDialog::OnResize(w, h);
}

void CMainDialog::OnClick(int32_t x, int32_t y)
{
    m_surfaces.hand().toggleAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    markChanged();
}

// A shortcut for whichever move button is showing. The button's visibility stands for the right to
// move, so the right click offers nothing the buttons do not. While another player is to act, it
// only gives the mistake sound.
void CMainDialog::OnRightClick(int32_t, int32_t)
{
    if (m_playButton && m_playButton->GetVisible())
        OnPlay();
    else if (m_state.toPlay != ownUserId && m_state.phase == LadderGameState::kRunning)
        m_sounds->play(SoundMistake);
    if (m_faceDownButton && m_faceDownButton->GetVisible())
        faceDownCard();
}

void CMainDialog::OnGUIEvent(uint32_t event, int32_t controlId, CuControl*, void*)
{
    if (event != CU_EVENT_BUTTON_CLICKED)
        return;
    switch (controlId) {
    case IdReady:
        sendReady();
        break;
    case IdFaceDown:
        faceDownCard();
        break;
    case IdPlay:
        OnPlay();
        break;
    case IdHistory:
        if (m_historyPopup) {
            NzFoundation::CzString xml(m_history.document());
            // The message carries the address of a local string, so the popup can use it only
            // while sendMessage runs and must take what it needs before the call returns.
            m_historyPopup->sendMessage(platform::window::MsgCommand, 10, reinterpret_cast<intptr_t>(&xml));
            m_historyPopup->showWindow(platform::window::ShowState::Normal);
        }
        break;
    case IdQuit:
        quitTable();
        break;
    case IdRecharge:
        openRechargePage();
        break;
    case IdTakeOver:
        entrust();
        break;
    case IdChat:
        toggleChatPane();
        break;
    default:
        break;
    }
}

// Timers repeat until killed, so the one-shot cases kill their own id first, while the deal step
// and the blinking stop themselves when they are done. The id is passed on to the base class in
// every case, which also serves the timers not listed here.
void CMainDialog::OnTimer(uint32_t timerId)
{
    switch (timerId) {
    case TimerAutoAction:
        KillTimer(TimerAutoAction);
        autoAction();
        break;
    case TimerDeal:
        onDealStep();
        break;
    case TimerShowHand:
        onShowHand();
        break;
    case TimerClock:
        onClockSecond();
        break;
    case TimerChatBlink:
        m_chatBlinkPhase = cardgame::blinkChatButton(m_controlBar.chatButton(), m_chatBlinkPhase, CControlBar::kChatShownTexture);
        break;
    // One second after a card was put down, the own image turns to texture 64, the one rivals'
    // cards show from the start, and stays until the next timer hides it. Rivals' images go at
    // once and their new counts appear.
    case TimerFaceDownShown:
        KillTimer(TimerFaceDownShown);
        if (m_faceDownImages[0])
            m_faceDownImages[0]->SetTextureIndex(64);
        SetTimer(TimerFaceDownHide, 2000);
        for (uint32_t p = 1; p < 4; ++p) {
            // The count is written only for an image still on show, so a tick that comes after
            // onGameEnd has hidden the images leaves the final counts alone.
            if (m_faceDownImages[p] && m_faceDownImages[p]->GetVisible()) {
                m_faceDownImages[p]->SetVisible(false);
                setText(IdFirstCount + static_cast<int32_t>(p) - 1,
                        NzFoundation::CzString(std::to_string(m_faceDownCounts[p]).c_str()).text(), true);
            }
        }
        break;
    case TimerFaceDownHide:
        KillTimer(TimerFaceDownHide);
        if (m_faceDownImages[0])
            m_faceDownImages[0]->SetVisible(false);
        break;
    case TimerBlink:
        if (m_blinking) {
            CuPanel* p = m_blinking->getControl();
            if (p)
                p->SetVisible(!p->GetVisible());
        }
        // Ten toggles at the 350 ms set by onDiscard make about 3.5 seconds of blinking. The card
        // is then made visible outright, so it cannot end hidden whatever state the toggling left.
        // Without a card to blink, the timer stops at its first tick.
        if (++m_blinkCount >= 10 || !m_blinking) {
            KillTimer(TimerBlink);
            if (m_blinking)
                m_blinking->setVisible(true);
            m_blinkCount = 0;
        }
        break;
    case TimerTurnMarker: {
        uint32_t position = positionOfUser(m_state.toPlay);
        // m_markerUser remembers whose panel carries the marker, so that it can be put out there
        // when toPlay has moved on. A former player who has left the table has no position and is
        // skipped.
        if (m_markerUser != m_state.toPlay) {
            uint32_t was = positionOfUser(m_markerUser);
            if (was < 4)
                m_panels[was].setTurnMarker(false);
            m_markerUser = m_state.toPlay;
        }
        m_markerLit = !m_markerLit;
        if (position < 4)
            m_panels[position].setTurnMarker(true, m_markerLit);
        break;
    }
    case TimerAutoPilot:
        onAutoPilotTimer(TimerAutoPilot);
        break;
    default:
        break;
    }
    CBaseDialog::OnTimer(timerId);
}

// Range and place are set before the start, so the count begins afresh beside the right seat. The
// place is computed from the present window size.
void CMainDialog::startClock(uint32_t position, uint32_t seconds, bool sound)
{
    m_clock.setRange(seconds, 0);
    m_clock.enableSound(sound);
    m_clock.setSeat(static_cast<int32_t>(position), GetWidth(), GetHeight());
    m_clock.start();
}

// Running out matters only on the own turn: the waiting clock before a hand and the other players'
// clocks expire here without effect. The move goes out before the take-over notice, and the player
// then stays under take-over for the following turns.
void CMainDialog::onClockSecond()
{
    m_clock.tick();
    if (!m_clock.isExpired())
        return;
    if (ownTurn() && !ownHand().empty()) {
        autoAction();
        sendEntrust(true);
        showOverlay(u"操作超时，已进入托管状态");
    }
}

// The state decides which move is on offer: with at least one playable card the player may lay one
// and the candidates are marked, otherwise he can only put one face down.
void CMainDialog::showTurnButtons()
{
    CardList playable;
    m_state.findPlayableCard(ownUserId, playable);
    bool any = !playable.empty();
    if (m_playButton)
        m_playButton->SetVisible(any);
    if (m_faceDownButton)
        m_faceDownButton->SetVisible(!any);
    if (any)
        m_surfaces.markCards(playable);
    offerDecision();
}

void CMainDialog::hideTurnButtons()
{
    if (m_playButton)
        m_playButton->SetVisible(false);
    if (m_faceDownButton)
        m_faceDownButton->SetVisible(false);
}

void CMainDialog::offerDecision() { offerAutoPilot(TimerAutoPilot, tablePauseMs(1500)); }

// Takes exactly one raised card that the rules accept and sends it. Nothing is removed from the
// hand here; onDiscard does that when the server's echo arrives, so a move the server does not
// echo leaves the table as it was.
void CMainDialog::OnPlay()
{
    if (gameRunning == 0 || ownHand().empty())
        return;
    CardList raised = m_surfaces.raisedCards();
    if (raised.empty()) {
        messageBox(u"请选择要出的牌", u"", 0);
        return;
    }
    if (raised.count() > 1) {
        messageBox(u"只可以出一张", u"", 0);
        return;
    }
    if (!m_state.isPlayable(ownUserId, raised)) {
        messageBox(u"出的牌不符合规则", u"", 0);
        return;
    }
    CmLadderDiscard play;
    play.m_userId = ownUserId;
    play.m_card = raised[0];
    sendToGameSrv(play);
}

// The same checks as for laying a card, except that any card may go face down, so no rule is asked
// about the choice itself.
void CMainDialog::faceDownCard()
{
    if (gameRunning == 0 || ownHand().empty())
        return;
    CardList raised = m_surfaces.raisedCards();
    if (raised.empty()) {
        messageBox(u"请选择要扣的牌", u"", 0);
        return;
    }
    if (raised.count() > 1) {
        messageBox(u"只可以扣一张", u"", 0);
        return;
    }
    CmLadderFaceDownCard down;
    down.m_userId = ownUserId;
    down.m_card = raised[0];
    sendToGameSrv(down);
}

void CMainDialog::autoAction()
{
    // The server may have played the turn already (it plays taken-over seats too).
    if (!ownTurn() || ownHand().empty())
        return;
    // Cards the player had raised are lowered first. OnPlay and faceDownCard insist on exactly one
    // raised card, and a second one would end the automatic move in a message box with nothing
    // sent.
    m_surfaces.hand().lowerAll();
    CardList playable;
    m_state.findPlayableCard(ownUserId, playable);
    // With playable cards the choice is made among those alone; otherwise it is made from the
    // whole hand and the card goes face down.
    CCard choice = playable.empty() ? ownHand().chooseLowestCard() : playable.chooseLowestCard();
    m_surfaces.hand().raiseCards({SurfaceCard{choice.value, choice.suit}});
    if (playable.empty())
        faceDownCard();
    else
        OnPlay();
}

void CMainDialog::sendEntrust(bool on)
{
    CmGameEntrust notice;
    notice.m_userId = ownUserId;
    notice.m_entrust = on ? 1 : 0;
    sendToGameSrv(notice);
    // The flag is set without waiting for the server, so when the notice comes back, onEntrust
    // finds it set and does not open the overlay a second time.
    entrusted = on ? 1 : 0;
}

// When it is already the player's turn, the move is made at once, because beginOwnTurn has run for
// this turn and no automatic action is pending.
void CMainDialog::entrust()
{
    sendEntrust(true);
    if (ownTurn())
        autoAction();
    showOverlay(u"您处于托管状态");
}

void CMainDialog::cancelEntrust()
{
    sendEntrust(false);
    takeOverReleased();
}

bool CMainDialog::ownTurnOpen() { return ownTurn() && !ownHand().empty(); }

// A turn that began under take-over has the automatic action pending; it is killed so that it
// cannot play a card for a player who has just taken control back. beginOwnTurn then restarts the
// full turn time and, with the flag cleared, shows the buttons.
void CMainDialog::resumeOwnTurn()
{
    KillTimer(TimerAutoAction);
    beginOwnTurn();
}

void CMainDialog::showOverlay(const std::u16string& text)
{
    m_takeOver.setText(text);
    m_takeOver.showModal();
}

// Only the two finished states have a movie; any other status returns without one. The two kinds
// use separate slots, 0 and 1, and are given 2000 and 3000 as their last argument.
void CMainDialog::playFinishMovie(uint32_t position, uint32_t finishStatus)
{
    if (finishStatus != CLadderPlayer::kFinished && finishStatus != CLadderPlayer::kFinishedOnSeven)
        return;
    const bool clean = finishStatus == CLadderPlayer::kFinished;
    const char16_t* movie = clean ? u"LadderRes/jingshou.swf" : u"LadderRes/daolaqi.swf";
    const int32_t w = GetWidth(), h = GetHeight(), c = (w - 51) / 2;
    int32_t x = 0, y = 0;
    switch (position) {
    case Previous:
        x = 28, y = 238;
        break;
    case Next:
        x = w - 210, y = 238;
        break;
    case Opposite:
        x = c - 78, y = 23;
        break;
    default:
        x = c - 180, y = h - 212;
        break;
    }
    m_effects.play(clean ? 0 : 1, movie, x, y, clean ? 2000 : 3000);
}

void CMainDialog::setText(int32_t id, const std::u16string& text, bool show)
{
    if (CuStatic* s = GetStatic(id)) {
        s->SetText(text);
        s->SetVisible(show);
    }
}

// Takes everything belonging to one hand off the table but leaves m_state alone, so callers
// replace the state themselves. The panels stay visible and lose only their marks.
void CMainDialog::resetForDeal()
{
    m_surfaces.gatherDeck();
    m_surfaces.setColumnsVisible(false);
    m_strip.clear();
    // A finish movie still up from the last hand goes with it.
    m_effects.hideAll();
    for (LadderPlayerPanel& p : m_panels) {
        p.setReadyMark(false);
        p.setTurnMarker(false);
    }
    if (readyButton)
        readyButton->SetVisible(false);
    hideTurnButtons();
    for (CuPanel* image : m_faceDownImages)
        if (image)
            image->SetVisible(false);
    for (int32_t i = 0; i < 3; ++i)
        setText(IdFirstCount + i, u"0", false);
    setText(IdOwnTotal, u"0", false);
    m_faceDownCounts.fill(0);
    m_clock.stop();
    KillTimer(TimerBlink);
    KillTimer(TimerTurnMarker);
    // Forgotten with its timer: onDiscard makes the previously blinking card visible, and a
    // pointer kept from the last hand would bring one of its cards back onto the new table.
    m_blinking = nullptr;
}

// Goes further than the reset between hands by hiding the players' panels and the rivals' totals
// as well, for a table the player no longer sits at.
void CMainDialog::resetTableView()
{
    resetForDeal();
    for (LadderPlayerPanel& p : m_panels)
        p.setVisible(false);
    for (int32_t i = 0; i < 3; ++i)
        setText(IdFirstTotal + i, u"0", false);
}

void CMainDialog::toggleChatPane()
{
    m_chatHidden = cardgame::toggleChatPane(chatPane(), m_controlBar.chatButton(), m_chatHidden,
                                           CControlBar::kChatHiddenTexture, CControlBar::kChatShownTexture);
    // Opening or closing the pane counts as noticing the new chat, so the button stops blinking.
    KillTimer(TimerChatBlink);
}

bool CMainDialog::confirmQuit() { return CVerifyExit::confirm(m_frame); }

// Popups need the frame as parent. One that fails to be created is dropped, so a null pointer
// means there is no such popup and its users test for it. The dialog keeps ownership and registers
// only the raw pointers.
void CMainDialog::createPopups()
{
    if (!m_frame)
        return;
    m_resultPopup = std::make_unique<CuCurGameRecordDlg>();
    if (!m_resultPopup->create(m_frame))
        m_resultPopup.reset();
    else
        addTablePopup(m_resultPopup.get());
    m_historyPopup = std::make_unique<CuHistoryRecordsView>();
    if (!m_historyPopup->create(m_frame))
        m_historyPopup.reset();
    else
        addTablePopup(m_historyPopup.get());
}

}
