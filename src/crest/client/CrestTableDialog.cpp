/*
 * Builds and lays out the table's controls, turns clicks and timers into requests to the game
 * server, and plays by itself while the take-over is on. Clicks on cards only raise them; OnPlay
 * and castOffCards later read the raised cards, check them and send them. Some answers, such as
 * kicks and trick passes, are recorded in m_state as they go out, while played and cast-off cards
 * are only sent. The methods that show a decision's buttons do nothing while entrusted is set, so
 * entrust sets that flag before it answers an open decision.
 */
#include "crest/client/CrestTableDialog.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/PanelControls.h"
#include "crest/commands/CrestCommands.h"
#include "platform/window/Window.h"
#include "toolkit/chat/CuChatView.h"
#include "cardgame/client/TableChrome.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"

#include <cstdlib>
#include <ctime>

using namespace cardgame;
using cardgame::panel::addImage;
using cardgame::panel::place;

namespace crest {

CMainDialog::CMainDialog()
    : CBaseDialog(kCrestParams), m_clock(&kCrestParams), m_sounds(std::make_unique<GameSound>())
{
    seatCount = 3;
    m_takeOver.setParentDialog(this);
}

// Defined here because the header only forward-declares TableHistoryPopup; destroying the
// unique_ptr to it needs the full type included above.
CMainDialog::~CMainDialog() = default;

// Creates the controls, many of them at 0, 0, because OnResize places them later. The id and
// texture arrays are indexed by display position: kNames[0] = 34 is the own seat's label.
bool CMainDialog::OnInit()
{
    SetTexture(215, u"Crestres/tableBackGround.dds");
    SetBackgroundTexture(215);
    SetCallback(this);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_sounds->load();
    // The clock gets a plain pointer to the sounds that m_sounds owns, so replacing m_sounds means
    // passing the new pointer on, as setSounds does.
    m_clock.create(this, m_sounds.get());
    m_clock.setRange(20, 0);
    m_divider = addImage(*this, 24, 895, 145, 222, u"lordres/CardDivider.dds", true);

    static const int32_t kNames[3] = {34, 33, 35}, kWealth[3] = {37, 36, 38}, kHonour[3] = {40, 39, 41};
    for (uint32_t p = 0; p < 3; ++p) {
        m_panels[p].init(this, p);
        m_panels[p].createLabels(kNames[p], kWealth[p], kHonour[p]);
        m_panels[p].createReadyMark();
        m_panels[p].setVisible(false);
    }
    readyButton = addSkinnedButton(*this, IdReady, 10, 10, 76, 38, 239, u"commonres/btn/GameStart.dds");
    m_hands.init(this, 48);

    static const int32_t kMarkIds[3] = {43, 42, 44};
    static const uint32_t kMarkTextures[3] = {234, 233, 235};
    for (uint32_t p = 0; p < 3; ++p)
        m_passMarks[p] = addImage(*this, kMarkIds[p], 99, 53, kMarkTextures[p], u"/lordres/GiveUpDiscard.dds", false);
    m_callBar = addImage(*this, 204, 242, 62, 204, u"Crestres/TAN_XUAN_BAO_BACK.dds", false);
    addSkinnedButton(*this, IdXuan, 0, 0, 56, 56, 200, u"Crestres/BTN_XUAN.dds");
    SetTexture(224, u"Crestres/BTN_TAN_BAO.dds");
    addSkinnedButton(*this, IdTan, 0, 0, 56, 56, 201, u"Crestres/BTN_TAN.dds");
    addSkinnedButton(*this, IdBao, 0, 0, 56, 56, 202, u"Crestres/BTN_BAO.dds");
    addSkinnedButton(*this, IdCallPass, 0, 0, 56, 56, 203, u"Crestres/BTN_GUO.dds");
    // One bar serves both the cast-off pair and the kick pair, which OnResize puts at the same two
    // places, so only one pair may be visible at a time.
    m_kickBar = addImage(*this, 205, 122, 62, 205, u"Crestres/CHUAI_BTN_BG.dds", false);
    addSkinnedButton(*this, IdCastOff, 0, 0, 56, 56, 206, u"Crestres/CASTOFF_BTN.dds");
    addSkinnedButton(*this, IdNoCastOff, 0, 0, 56, 56, 207, u"Crestres/BTN_GUO.dds");
    addSkinnedButton(*this, IdKick, 0, 0, 56, 56, 208, u"Crestres/CHUAI_BTN.dds");
    addSkinnedButton(*this, IdNoKick, 0, 0, 56, 56, 209, u"Crestres/BTN_GUO.dds");
    m_counterBar = addImage(*this, 240, 178, 62, 240, u"Crestres/CHUAIBACK_BTN_BG.dds", false);
    addSkinnedButton(*this, IdCounterKick, 0, 0, 112, 56, 210, u"Crestres/CHUAIBACK_BTN.dds");
    addSkinnedButton(*this, IdNoCounterKick, 0, 0, 56, 56, 211, u"Crestres/BTN_GUO.dds");
    m_playBar = addImage(*this, 223, 242, 56, 223, u"lordres/ButtonBG.dds", false);
    addSkinnedButton(*this, IdPlay, 0, 0, 76, 50, 212, u"Crestres/PlayCard.dds");
    addSkinnedButton(*this, IdHint, 0, 0, 76, 50, 213, u"Crestres/Prompt.dds");
    addSkinnedButton(*this, IdPass, 0, 0, 76, 50, 214, u"Crestres/Pass.dds");
    m_controlBar = addImage(*this, 216, 2048, 35, 216, u"commonres/bg/BG_CtrlBar.dds", true);
    m_rightBack = addImage(*this, 217, 213, 64, 217, u"btn/BG_ctzt.dds", true);
    addSkinnedButton(*this, IdTakeOver, 0, 0, 45, 58, 219, u"commonres/btn/TakeOver.dds");
    addSkinnedButton(*this, IdHistory, 0, 0, 45, 58, 220, u"commonres/btn/History.dds");
    addSkinnedButton(*this, IdQuit, 0, 0, 45, 58, 221, u"commonres/btn/Quit.dds");
    addSkinnedButton(*this, IdRecharge, 0, 0, 60, 58, 218, u"commonres/btn/Recharge.dds");
    SetTexture(22, u"commonres/btn/Btn_ChatHide.dds");
    addSkinnedButton(*this, IdChat, 0, 0, 75, 29, 23, u"commonres/btn/Btn_ChatShow.dds");
    for (int32_t id : {IdTakeOver, IdHistory, IdQuit, IdRecharge, IdChat})
        if (CuButton* b = button(id))
            b->SetVisible(true);
    return true;
}

CuButton* CMainDialog::button(int32_t id) const { return GetButton(id); }

// Maps a server seat to a place on the screen: with ownSeat 1, previousSeat 0 and nextSeat 2, seat
// 0 gives Previous. The checks for seat >= 0 keep an unknown seat of -1 from matching a neighbour
// that is also negative. It gives NoPosition (3), which callers must test before indexing a
// three-element array.
uint32_t CMainDialog::positionOfSeat(int32_t seat) const
{
    if (seat >= 0 && seat == ownSeat)
        return Own;
    if (seat >= 0 && seat == previousSeat)
        return Previous;
    if (seat >= 0 && seat == nextSeat)
        return Next;
    return NoPosition;
}

int32_t CMainDialog::seatOfPosition(uint32_t position) const
{
    return position == Own ? ownSeat : position == Previous ? previousSeat : position == Next ? nextSeat : -1;
}

SeatHand* CMainDialog::ownSeatHand() { return m_state.seatOfUser(ownUserId); }

// Lets callers query the own hand without a null check. Without a seat they get a shared empty
// list, cleared each time so that nothing written to it earlier reappears.
CardList& CMainDialog::ownHand()
{
    static CardList none;
    SeatHand* seat = ownSeatHand();
    if (!seat) {
        none.clear();
        return none;
    }
    return seat->hand;
}

// Positions depend on the current width of the card groups as well as on the window, so this must
// also run after cards come or go; the play handlers call it for that reason.
void CMainDialog::OnResize(int32_t w, int32_t h)
{
    // Centre line of the table, 27 pixels left of the window's middle. A width of 1024 gives c =
    // 485, and the 76-pixel ready button runs from 447 to 523.
    int32_t c = (w - 54) / 2;
    auto bt = [&](int32_t id, int32_t x, int32_t y) { place(button(id), x, y); };
    // Clamps at 0 before the cast, because a negative coordinate in a narrow window would turn
    // into a huge unsigned one.
    auto pos = [](cardgame::CCardSurfaceGroup& g, int32_t x, int32_t y) {
        g.setPosition(static_cast<uint32_t>(std::max(0, x)), static_cast<uint32_t>(std::max(0, y)));
    };
    auto gw = [this](size_t g) { return static_cast<int32_t>(m_hands.group(g).width()); };
    bt(IdReady, c - 38, h - 301);
    for (CPlayerPanel& p : m_panels)
        p.layout(w, h);
    place(m_divider, c - 447, 0);
    pos(m_hands.group(CrestTableSurfaces::kCastOffGroup), c - gw(6) / 2 - 6, 35);
    pos(m_hands.group(0), c - 92, h - 201);
    // At the end of a deal the side hands move down and outwards. Group 2 is anchored by its right
    // edge: with w = 1024 it ends at 751 during play and at 880 afterwards.
    if (!gameOverLayout) {
        pos(m_hands.group(1), 219, 69);
        pos(m_hands.group(2), w - gw(2) - 273, 69);
    } else {
        pos(m_hands.group(1), 90, 240);
        pos(m_hands.group(2), w - gw(2) - 144, 285);
    }
    // Groups 3 to 5 hold the cards played by positions 0 to 2, so the pile of position p is group
    // 3 + p.
    pos(m_hands.group(3), c - gw(3) / 2, h - 330);
    pos(m_hands.group(4), 219, 240);
    pos(m_hands.group(5), w - gw(5) - 273, 240);
    // The 242-pixel bar is centred on c. Its four 56-pixel buttons start 3 pixels inside and step
    // by 60, filling c - 118 to c + 118.
    place(m_callBar, c - 121, h - 302);
    bt(IdXuan, c - 118, h - 299);
    bt(IdTan, c - 58, h - 299);
    bt(IdBao, c + 2, h - 299);
    bt(IdCallPass, c + 62, h - 299);
    place(m_kickBar, c - 61, h - 305);
    bt(IdCastOff, c - 58, h - 302);
    bt(IdNoCastOff, c + 2, h - 302);
    bt(IdKick, c - 58, h - 302);
    bt(IdNoKick, c + 2, h - 302);
    place(m_counterBar, c - 89, h - 304);
    bt(IdCounterKick, c - 86, h - 301);
    bt(IdNoCounterKick, c + 30, h - 301);
    place(m_playBar, c - 121, h - 305);
    bt(IdPlay, c - 118, h - 302);
    bt(IdHint, c - 38, h - 302);
    bt(IdPass, c + 42, h - 302);
    place(m_controlBar, 0, h - 35);
    place(m_rightBack, w - 265, h - 64);
    bt(IdRecharge, w - 262, h - 61);
    bt(IdTakeOver, w - 198, h - 61);
    bt(IdHistory, w - 149, h - 61);
    bt(IdQuit, w - 100, h - 61);
    bt(IdChat, w - 342, h - 29);
    place(m_passMarks[Previous], 180, 272);
    place(m_passMarks[Own], c - 27, h - 349);
    place(m_passMarks[Next], w - 259, 272);
    m_clock.relayout(w, h);
    CUiDialog::OnResize(w, h);
}

void CMainDialog::OnClick(int32_t x, int32_t y)
{
    m_hands.group(0).toggleAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

void CMainDialog::OnDrag(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    m_hands.group(0).toggleRange(static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(x2),
                                 static_cast<uint32_t>(y2));
}

// Shortcut for the play button while that is visible and enabled. showPlayButtons disables it when
// suggestPlay finds nothing, and a right click then does nothing.
void CMainDialog::OnRightClick(int32_t, int32_t)
{
    CuButton* play = button(IdPlay);
    if (play && play->GetVisible() && play->GetEnabled())
        OnPlay();
    else if (!isOwnTurn() && m_state.phase == CrestPhase::TrickPlay)
        m_sounds->play(10);
}

void CMainDialog::OnTimer(uint32_t timerId)
{
    switch (timerId) {
    case TimerAutoPlay:
        KillTimer(TimerAutoPlay);
        autoAction();
        break;
    case TimerDeal:
        dealStep();
        break;
    case TimerClock:
        m_clock.tick();
        if (m_clock.isExpired()) {
            if (m_state.phase == CrestPhase::TrickPlay && isOwnTurn()) {
                // A player who leads, on an empty table or after their own play went unbeaten,
                // gets an automatic play; otherwise the turn is passed.
                if (m_state.lastPlayer == ownUserId || m_state.lastPlayer == 0)
                    autoAction();
                else
                    sendGiveUpDiscard();
                // startTurn clears autoEntrustOnExpiry when the hand has no possible play, so
                // running out of time on such a turn passes without switching the take-over on.
                if (autoEntrustOnExpiry == 1 && entrusted == 0) {
                    sendEntrust(true);
                    showOverlay(u"操作超时，已进入托管状态");
                }
            }
            m_clock.setRange(20, 0);
        }
        break;
    case TimerShowHand:
        showDealtHand();
        break;
    case TimerTurnDown:
        KillTimer(TimerTurnDown);
        // turnDownSeat holds a display position, not a server seat; its initial value 3 selects
        // nobody.
        if (turnDownSeat < 3)
            for (CCardSurface& s : m_hands.group(3 + turnDownSeat).surfaces())
                s.showBack();
        break;
    case TimerAutoPilot:
        onAutoPilotTimer(TimerAutoPilot);
        break;
    case TimerChatBlink:
        m_blinkPhase = cardgame::blinkChatButton(button(IdChat), m_blinkPhase, 23);
        break;
    default:
        break;
    }
    CBaseDialog::OnTimer(timerId);
}

// Button groups -------------------------------------------------------------

static void showButton(CuButton* b, bool visible, bool enabled = true)
{
    if (!b)
        return;
    b->SetVisible(visible);
    b->SetEnabled(enabled);
}

// Offers the calls with Bao disabled and the plain Tan texture, which undoes what redAceChange set
// earlier. redAceChange must therefore run after this method.
void CMainDialog::showCallButtons()
{
    if (entrusted)
        return;
    offerDecision();
    if (m_callBar)
        m_callBar->SetVisible(true);
    showButton(button(IdXuan), true);
    showButton(button(IdTan), true);
    skinButton(button(IdTan), 201, 56, 56);
    showButton(button(IdCallPass), true);
    showButton(button(IdBao), true, false);
}

// With the crest ace in hand Bao becomes available and Tan changes its picture. A click on Tan
// then sends kCallTanBao, which OnGUIEvent chooses from the hand, not from the picture.
void CMainDialog::redAceChange()
{
    if (entrusted || !ownHand().holdsCrestAce())
        return;
    showButton(button(IdBao), true, true);
    skinButton(button(IdTan), 224, 56, 56);
}

void CMainDialog::hideCallButtons()
{
    if (m_callBar)
        m_callBar->SetVisible(false);
    for (int32_t id : {IdXuan, IdTan, IdCallPass})
        showButton(button(id), false);
    showButton(button(IdBao), false, false);
}

void CMainDialog::showCastOffButtons()
{
    if (entrusted)
        return;
    offerDecision();
    if (m_kickBar)
        m_kickBar->SetVisible(true);
    showButton(button(IdCastOff), true);
    showButton(button(IdNoCastOff), true);
}

void CMainDialog::showKickButtons()
{
    if (entrusted)
        return;
    offerDecision();
    if (m_kickBar)
        m_kickBar->SetVisible(true);
    showButton(button(IdKick), true);
    showButton(button(IdNoKick), true);
}

void CMainDialog::showCounterKickButtons()
{
    if (entrusted)
        return;
    offerDecision();
    if (m_counterBar)
        m_counterBar->SetVisible(true);
    showButton(button(IdCounterKick), true);
    showButton(button(IdNoCounterKick), true);
}

void CMainDialog::hideDecisionBars()
{
    for (CuPanel* p : {m_kickBar, m_counterBar})
        if (p)
            p->SetVisible(false);
    for (int32_t id : {IdCastOff, IdNoCastOff, IdKick, IdNoKick, IdCounterKick, IdNoCounterKick})
        showButton(button(id), false);
}

// Shows the play bar and fits the clock to the hand: 20 seconds with sound, or 5 silent ones with
// Play disabled if suggestPlay finds nothing. Pass comes out enabled, so a caller whose player
// must lead has to disable it afterwards, as startTurn does.
void CMainDialog::showPlayButtons()
{
    if (entrusted)
        return;
    offerDecision();
    if (m_playBar)
        m_playBar->SetVisible(true);
    for (int32_t id : {IdPlay, IdHint, IdPass})
        showButton(button(id), true);
    CardList suggestion;
    // The search runs on a copy, so nothing it may change reaches the live state.
    CrestGameState probe = m_state;
    probe.suggestPlay(ownUserId, suggestion);
    if (suggestion.empty()) {
        showButton(button(IdPlay), true, false);
        m_clock.setRange(5, 0);
        m_clock.enableSound(false);
    } else {
        m_clock.setRange(20, 0);
        m_clock.enableSound(true);
    }
}

// Also stops the clock, so it must run before the next seat's clock is started; onDiscard and
// onGiveUpDiscard call it ahead of passTurnOn.
void CMainDialog::hidePlayButtons()
{
    if (m_playBar)
        m_playBar->SetVisible(false);
    for (int32_t id : {IdPlay, IdHint, IdPass})
        showButton(button(id), false);
    m_clock.stop();
    m_clock.setRange(20, 0);
}

// Requests --------------------------------------------------------------------

void CMainDialog::OnGUIEvent(uint32_t event, int32_t controlId, CuControl*, void*)
{
    if (event != CU_EVENT_BUTTON_CLICKED)
        return;
    switch (controlId) {
    case IdReady: sendReady(); break;
    case IdHint: promptPlay(); break;
    case IdPlay: OnPlay(); break;
    case IdPass: sendGiveUpDiscard(); break;
    case IdTakeOver: entrust(); break;
    case IdXuan: sendCall(kCallXuan); break;
    case IdTan: sendCall(ownHand().holdsCrestAce() ? kCallTanBao : kCallTan); break;
    case IdBao: sendCall(kCallBao); break;
    case IdCallPass: sendGiveUpCall(); break;
    case IdCastOff: castOffCards(); break;
    case IdNoCastOff: sendGiveUpCastOff(); break;
    case IdKick: sendChuai(true); break;
    case IdNoKick: sendChuai(false); break;
    case IdCounterKick: sendChuaiBack(true); break;
    case IdNoCounterKick: sendChuaiBack(false); break;
    case IdHistory: showHistory(m_historyPopup.get(), m_history, button(IdHistory)); break;
    case IdQuit: quitTable(); break;
    case IdRecharge: openRechargePage(); break;
    case IdChat: toggleChatPane(); break;
    default: break;
    }
}

// Only kCallXuan is recorded here at once; for the other calls m_state is left as it is.
void CMainDialog::sendCall(uint32_t call)
{
    if (call == kCallXuan)
        m_state.recordCall(ownUserId, call);
    CgCrestCall c;
    c.m_userId = ownUserId;
    c.m_call = call;
    sendToGameSrv(c);
}

void CMainDialog::sendGiveUpCall()
{
    CgCrestGiveUpCall c;
    c.m_userId = ownUserId;
    sendToGameSrv(c);
}

void CMainDialog::sendGiveUpCastOff()
{
    if (m_castOffPassSent)
        return;
    m_castOffPassSent = true;
    CgCrestGiveUpCastOff c;
    c.m_userId = ownUserId;
    sendToGameSrv(c);
}

// Either answer is recorded before it is sent, so m_state already shows the decision when the
// server replies.
void CMainDialog::sendChuai(bool kick)
{
    if (kick) {
        m_state.recordChuai(ownUserId);
        CgCrestChuai c;
        c.m_userId = ownUserId;
        sendToGameSrv(c);
    } else {
        m_state.recordGiveUpChuai(ownUserId);
        CgCrestGiveUpChuai c;
        c.m_userId = ownUserId;
        sendToGameSrv(c);
    }
}

void CMainDialog::sendChuaiBack(bool kick)
{
    if (kick) {
        m_state.recordChuaiBack(ownUserId);
        CgCrestChuaiBack c;
        c.m_userId = ownUserId;
        sendToGameSrv(c);
    } else {
        m_state.recordGiveUpChuaiBack(ownUserId);
        CgCrestGiveUpChuaiBack c;
        c.m_userId = ownUserId;
        sendToGameSrv(c);
    }
}

// Lowers raised cards first so that they do not stay selected for the next turn, then records the
// pass locally and sends it.
void CMainDialog::sendGiveUpDiscard()
{
    m_hands.group(0).lowerAll();
    m_state.recordGiveUpDiscard(ownUserId);
    CgCrestGiveUpDiscard c;
    c.m_userId = ownUserId;
    sendToGameSrv(c);
}

// Raises a suggested play in the own hand. Older selections are lowered first, so the raised cards
// are just the suggestion; autoAction relies on this when it calls OnPlay next. Without a possible
// play this really passes the turn.
void CMainDialog::promptPlay()
{
    m_hands.group(0).lowerAll();
    CardList suggestion;
    m_state.suggestPlay(ownUserId, suggestion);
    if (suggestion.empty()) {
        sendGiveUpDiscard();
        return;
    }
    m_hands.group(0).raiseCards(CrestTableSurfaces::surfaceCards(suggestion));
}

// Checks the raised cards and sends them. The hand and m_state stay unchanged until onDiscard
// handles the server's notice, so a refused play needs no undoing.
void CMainDialog::OnPlay()
{
    if (ownHand().empty())
        return;
    CardList selection;
    m_hands.group(0).getRaisedCards(selection);
    const char16_t* refusal = nullptr;
    // There is something to beat only if another player made the last play and the lead is not
    // free; otherwise any valid play will do.
    bool mustBeat = m_state.lastPlayer != 0 && m_state.lastPlayer != ownUserId && m_state.freeLead == 0;
    // The cards must form a play before they are compared with the last one. A losing play of
    // another kind gets the wrong-type message, one of the same kind the too-low message.
    if (selection.empty())
        refusal = u"请选择要出的牌";
    else if (!selection.isPlay())
        refusal = u"不符合出牌规则";
    else if (mustBeat && selection.doesNotOutrank(m_state.lastPlay))
        refusal = selection.playKind() != m_state.lastPlay.playKind() ? u"出牌的类型不对" : u"出的牌大不过上家";
    if (refusal) {
        messageBox(refusal, u"", 0);
        return;
    }
    CgCrestDiscard play;
    play.m_userId = ownUserId;
    play.m_cards = selection;
    sendToGameSrv(play);
}

void CMainDialog::castOffCards()
{
    CardList selection;
    m_hands.group(0).getRaisedCards(selection);
    if (selection.empty()) {
        messageBox(u"请选择要舍的牌", u"", 0);
        return;
    }
    if (!selection.isCastOffSet()) {
        messageBox(u"不符合舍牌规则", u"", 0);
        return;
    }
    CgCrestCastOffCards c;
    c.m_userId = ownUserId;
    c.m_cards = selection;
    sendToGameSrv(c);
}

// Automatic play ------------------------------------------------------------

void CMainDialog::autoAction()
{
    // The server plays for a taken-over seat too: once the turn has moved on there is nothing to do.
    if (gameRunning == 0 || m_state.phase != CrestPhase::TrickPlay || !isOwnTurn())
        return;
    // An empty suggestion passes; otherwise promptPlay raises the cards and OnPlay reads them
    // back, so an automatic play goes through the same checks as a manual one.
    CardList suggestion;
    CrestGameState probe = m_state;
    probe.suggestPlay(ownUserId, suggestion);
    if (suggestion.empty()) {
        sendGiveUpDiscard();
        return;
    }
    promptPlay();
    OnPlay();
}

void CMainDialog::sendEntrust(bool on)
{
    CgCrestEntrust c;
    c.m_userId = ownUserId;
    c.m_entrust = on ? 1 : 0;
    sendToGameSrv(c);
    entrusted = on ? 1 : 0;
}

// Hands the seat over and at once answers what is waiting for the player: the ready button, a
// call, a cast-off, a kick or a play.
void CMainDialog::entrust()
{
    sendEntrust(true);
    if (readyButton && readyButton->GetVisible())
        sendReady();
    if (isOwnTurn() && m_state.phase == CrestPhase::Calling) {
        int32_t prev = previousSeat;
        bool previousDecided = prev >= 0 && m_state.seats[static_cast<size_t>(prev)].kickDecided;
        // Picks the refusal that fits the open decision. No declarer yet means passing the call,
        // and another declarer means not kicking. An own declarer passes the cast-off until the
        // previous seat has decided on its kick, and declines the counter-kick afterwards.
        if (m_state.declarer == 0)
            sendGiveUpCall();
        else if (m_state.declarer == ownUserId)
            previousDecided ? sendChuaiBack(false) : sendGiveUpCastOff();
        else
            sendChuai(false);
    } else if (isOwnTurn() && m_state.phase == CrestPhase::TrickPlay) {
        autoAction();
    }
    hideCallButtons();
    hideDecisionBars();
    if (m_playBar)
        m_playBar->SetVisible(false);
    for (int32_t id : {IdPlay, IdHint, IdPass})
        showButton(button(id), false);
    showOverlay(u"您处于托管状态");
}

void CMainDialog::cancelEntrust()
{
    // The flag must be cleared before the release, since showPlayButtons does nothing while it is
    // set.
    sendEntrust(false);
    takeOverReleased();
}

bool CMainDialog::ownTurnOpen()
{
    return m_state.phase == CrestPhase::TrickPlay && isOwnTurn() && !ownHand().empty();
}

void CMainDialog::resumeOwnTurn()
{
    // An automatic play may still be waiting from passTurnOn; unless it is killed, it would play
    // for the player after control has returned.
    KillTimer(TimerAutoPlay);
    startTurn(Own);
}

void CMainDialog::offerDecision() { offerAutoPilot(TimerAutoPilot, 1500); }

void CMainDialog::showOverlay(const std::u16string& text)
{
    m_takeOver.setText(text);
    m_takeOver.showModal();
}

// Resets, popups, quitting -----------------------------------------------------

void CMainDialog::resetGame()
{
    m_hands.resetAll();
    for (uint32_t p = 0; p < 3; ++p) {
        setPassMark(p, false);
        m_panels[p].setVisible(false);
    }
    if (readyButton)
        readyButton->SetVisible(false);
    m_clock.stop();
    m_takeOver.closeWithSeat(); // the seat is left already
    hideDecisionBars();
    hideCallButtons();
    hidePlayButtons();
}

// Unlike resetGame, leaves the panels visible and the take-over open. onCurGameInfo calls it after
// loading a snapshot, so it must not touch m_state.
void CMainDialog::resetTableView()
{
    m_hands.resetAll();
    for (uint32_t p = 0; p < 3; ++p) {
        setPassMark(p, false);
        m_panels[p].showReadyMark(false);
        m_panels[p].hideCallImages();
    }
    if (readyButton)
        readyButton->SetVisible(false);
    m_clock.stop();
    hideDecisionBars();
    hideCallButtons();
    hidePlayButtons();
}

void CMainDialog::toggleChatPane()
{
    m_chatHidden = cardgame::toggleChatPane(chatPane(), button(IdChat), m_chatHidden, 22, 23);
    // Opening or closing the chat answers the blinking button, so the blink that
    // notifyChatActivity started ends here.
    KillTimer(TimerChatBlink);
}

bool CMainDialog::confirmQuit()
{
    return askQuitQuestion(202, 203, 206);
}

void CMainDialog::createPopups()
{
    createRecordPopups(*this, m_resultPopup, m_historyPopup, [this] {
        if (CuButton* history = button(IdHistory))
            history->SetEnabled(true);
    });
}

}
