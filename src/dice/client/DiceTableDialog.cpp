/*
 * Builds the dice table's controls and drives them from presses, timers and resizes. OnInit
 * creates everything and ends in resetForDeal, which returns the table to its state between hands;
 * OnResize then gives the controls their places. Presses arrive in OnGUIEvent, which calls the
 * matching sender or passes the choice to the bid panel, and autoMove takes the same route for an
 * automatic move. Movies play in separate windows held by m_effects, so they are placed, drawn and
 * hidden apart from the dialog's controls. Both seats are indexed by side in the panels, cups and
 * shown dice.
 */
#include "dice/client/DiceTableDialog.h"

#include "dice/client/DiceParams.h"
#include "dice/commands/DiceCommands.h"
#include "dice/rules/DiceAdvice.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CVerifyExit.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/PanelControls.h"
#include "cardgame/client/TableChrome.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "toolkit/flash/CuMovieView.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <initializer_list>

using namespace cardgame;
using cardgame::panel::addImage;
using cardgame::panel::place;

namespace dice {

namespace {
constexpr uint32_t kChatShowTexture = 9, kChatHideTexture = 8, kHistoryTexture = 202;

// A button face showing one frame of its texture.
void showFrame(CuButton* button, uint32_t texture, const CuRect& frame)
{
    if (!button)
        return;
    if (CuDlgElement* e = button->GetElement(0)) {
        CuRect r = frame;
        e->SetTexture(texture, &r);
        button->Invalidate();
    }
}
}

DiceClock::DiceClock() : CElCockSurface(&kDiceParams) {}

void DiceClock::setSeat(int32_t side, int32_t w, int32_t h)
{
    // The clock stands in the same row as the avatar of its side. Any other side keeps the
    // previous position.
    seat = side;
    if (side == 0)
        x = (w - 54) / 2 - 280, y = h - 282;
    else if (side == 1)
        x = (w - 54) / 2 - 280, y = 58;
    // Passing the current visibility back keeps a hidden clock hidden after the move.
    show(isVisible());
}

CMainDialog::CMainDialog() : CBaseDialog(kDiceParams) { seatCount = 2; }

CMainDialog::~CMainDialog() = default;

bool CMainDialog::OnInit()
{
    SetTexture(206, u"Diceres/tableBackGround.dds");
    SetBackgroundTexture(206);
    SetCallback(this);
    SetFont(0, u"宋体", 28, 900);
    SetFont(1, u"方正大标宋简体", 20, 0);
    SetFont(3, u"宋体", 20, 900);
    m_bar = addImage(*this, 204, 2048, 35, 204, u"commonres/bg/BG_CtrlBar.dds", false);
    m_plate = addImage(*this, 205, 213, 64, 205, u"btn/BG_ctzt.dds", false);
    for (CuPanel* p : {m_bar, m_plate})
        if (p)
            p->SetVisible(true);
    // Has to come before the last-bid image below, which uses texture slot 218 without naming a
    // file: the panel's first face button loads it.
    m_panel.init(this);
    m_cups[Other] = addImage(*this, IdOtherCup, 244, 172, 227, u"Diceres/Dice1.dds", false);
    // The own cup takes an id of its own: two controls of one id could not both be found.
    m_cups[Own] = addImage(*this, IdOwnCup, 244, 172, 228, u"Diceres/Dice2.dds", false);
    m_hand = addImage(*this, IdHand, 81, 55, 229, u"Diceres/TipHand.dds", false);
    m_lastBidFace = addImage(*this, IdLastBidFace, 32, 32, 218, nullptr, false);
    // The control is 32 pixels square but shows the 34-pixel first frame of the face texture.
    if (m_lastBidFace)
        m_lastBidFace->SetTextureRect({0, 0, 34, 34});
    for (uint32_t side = 0; side < 2; ++side) {
        DicePlayerPanel& p = m_panels[side];
        const auto offset = static_cast<int32_t>(side);
        p.setDialog(this);
        p.setSeatPosition(side);
        p.createNameLabel(IdName + offset);
        p.createChipsLabel(IdChips + offset);
        p.createHonourLabel(IdHonour + offset);
        p.createReadyMark(IdReadyMark + offset);
    }
    // Only the other seat is hidden as a whole. The own name label stays as created, while its
    // chips and honour labels were already hidden on creation.
    m_panels[Other].setVisible(false);
    // Labels are created at 0, 0 and get their real places in OnResize.
    auto addText = [this](int32_t id, const char16_t* text, int32_t w, int32_t h, int32_t font, uint32_t colour,
                          uint32_t format) {
        CuStatic* s = nullptr;
        AddStatic(id, text, 0, 0, w, h, false, &s);
        if (s)
            s->SetTextStyle(font, colour, format);
        return s;
    };
    addText(IdLastBidText, u"", 100, 30, 0, 0xFFFFFFFF, DT_RIGHT | DT_VCENTER | DT_SINGLELINE)->SetVisible(false);
    addText(IdStake, u"", 130, 18, 3, 0xFFFEEF8B, DT_LEFT | DT_TOP | DT_SINGLELINE);
    addText(IdPot, u"", 130, 18, 3, 0xFFFEEF8B, DT_LEFT | DT_TOP | DT_SINGLELINE);
    addText(IdOpenMark, u" 开", 130, 30, 0, 0xFFFFFFFF, DT_LEFT | DT_TOP | DT_SINGLELINE)->SetVisible(false);
    readyButton = addSkinnedButton(*this, IdReady, 10, 10, 84, 45, 208, u"Diceres/GameStart.dds");
    addSkinnedButton(*this, IdOpen, 0, 0, 84, 45, 226, u"Diceres/Open_Dice.dds");
    CuButton* takeOver = addSkinnedButton(*this, IdTakeOver, 0, 0, 45, 58, 201, u"commonres/btn/TakeOver.dds");
    if (takeOver)
        takeOver->SetEnabled(false);
    // The chat button starts with the show texture; the hide texture is loaded now so that
    // toggleChatPane can switch between the two slots.
    SetTexture(kChatHideTexture, u"commonres/btn/Btn_ChatHide.dds");
    for (CuButton* b : {takeOver,
                        addSkinnedButton(*this, IdHistory, 0, 0, 45, 58, kHistoryTexture, u"commonres/btn/History.dds"),
                        addSkinnedButton(*this, IdQuit, 0, 0, 45, 58, 203, u"commonres/btn/Quit.dds"),
                        addSkinnedButton(*this, IdRecharge, 0, 0, 60, 58, 200, u"commonres/btn/Recharge.dds"),
                        addSkinnedButton(*this, IdChat, 0, 0, 75, 29, kChatShowTexture, u"commonres/btn/Btn_ChatShow.dds")})
        if (b)
            b->SetVisible(true);
    m_clock.create(this, nullptr);
    m_clock.setRange(kTurnSeconds, 0);
    // Runs last because it hides and resets the controls created above.
    resetForDeal();
    return true;
}

bool CMainDialog::confirmQuit() { return CVerifyExit::confirm(m_frame); }

void CMainDialog::createPopups()
{
    // The callback captures this, so it must not run once the dialog is gone. It looks the button
    // up when called and copes with its absence.
    createRecordPopups(*this, m_resultPopup, m_historyPopup, [this] {
        if (CuButton* b = GetButton(IdHistory))
            b->SetEnabled(true);
    });
}

CuButton* CMainDialog::button(int32_t id) const { return GetButton(id); }

CuStatic* CMainDialog::label(int32_t id) const { return GetStatic(id); }

// Masking the side keeps the index within the two rows. A row of zeros means that no dice are
// shown.
std::array<uint32_t, 5> CMainDialog::shownDice(uint32_t side) const { return m_shown[side & 1]; }

const CDicePlayer* CMainDialog::ownPlayer() const
{
    int i = m_state.playerIndex(ownUserId);
    // User id 0 stands for nobody, so it gives null even if a seat holds that id. The pointer
    // leads into m_state and is good only while the players there stay in place.
    return i < 0 || ownUserId == 0 ? nullptr : &m_state.players[static_cast<size_t>(i)];
}

void CMainDialog::OnResize(int32_t w, int32_t h)
{
    // Middle of the table area, which is 54 pixels narrower than the dialog: a width of 1024 gives
    // 485.
    const int32_t c = (w - 54) / 2;
    for (DicePlayerPanel& p : m_panels)
        p.layout(w, h);
    m_panel.layout(w);
    // The button is 84 pixels wide, so subtracting 42 centres it on c.
    place(readyButton, c - 42, h - 301);
    place(GetButton(IdOpen), c - 42, h - 310);
    place(m_bar, 0, h - 35);
    place(m_plate, w - 265, h - 64);
    place(GetButton(IdRecharge), w - 262, h - 61);
    place(GetButton(IdTakeOver), w - 198, h - 61);
    place(GetButton(IdHistory), w - 149, h - 61);
    place(GetButton(IdQuit), w - 100, h - 61);
    place(GetButton(IdChat), w - 342, h - 29);
    place(GetStatic(IdStake), w - 264, 241);
    place(GetStatic(IdPot), w - 264, 221);
    place(m_cups[Other], c - 175, 73);
    place(m_cups[Own], c - 175, h - 269);
    place(m_hand, w - 388, 361);
    // The last bid stands on the bidder's half. The open mark takes the opposite height, because
    // it is the other player who opens.
    const int32_t bidY = m_lastBidSide == Own ? h - 334 : 245;
    place(m_lastBidFace, c + 26, bidY);
    place(GetStatic(IdLastBidText), c - 90, bidY);
    place(GetStatic(IdOpenMark), c - 28, m_lastBidSide == Own ? 245 : h - 334);
    m_clock.relayout(w, h);
    // A table that was off the screen and is back again is nudged, so its movie windows are drawn anew.
    const bool offScreen = w <= 0 || h <= 0;
    // Only the step from off screen to on screen nudges; ordinary resizes do not.
    if (m_wasOffScreen && !offScreen)
        nudgeWindow();
    m_wasOffScreen = offScreen;
    CUiDialog::OnResize(w, h);
}

void CMainDialog::placeDiceWindows()
{
    const int32_t w = GetWidth(), h = GetHeight(), a = (w - 54) / 2;
    // These positions repeat those in shakeDice and rollDice, so a change must be made in both
    // places or the movies jump after a nudge. The win, loss and bid windows are not moved here.
    const struct {
        DiceMovieWindow window;
        int32_t x, y;
    } places[] = {{OwnShakeWindow, a - 165, h - 342}, {OwnResultWindow, a - 150, h - 253},
                  {OtherShakeWindow, a - 148, 0}, {OtherResultWindow, a - 150, 88}};
    for (const auto& p : places)
        m_effects.move(p.window, p.x, p.y);
}

void CMainDialog::nudgeWindow()
{
    if (!m_frame || !m_frame->isAlive())
        return;
    platform::window::WindowRect r = m_frame->windowRect();
    // Moves the frame sideways without resizing it. The step changes sign each time, so two nudges
    // bring the frame back to where it was.
    m_frame->setWindowPos({r.left + nudgeStep, r.top, r.right + nudgeStep, r.bottom}, platform::window::PosNoSize);
    nudgeStep = -nudgeStep;
    placeDiceWindows();
}

void CMainDialog::playMovie(DiceMovieWindow window, const char16_t* movie, int32_t x, int32_t y, uint32_t ms)
{
    m_effects.play(window, movie, x, y, ms);
    drawNow(m_effects.view(window));
}

void CMainDialog::drawNow(IuFlashView* view)
{
    // The dice are read at a glance: a movie just loaded or called is drawn
    // at once, before the hand's end moves the table on.
    if (auto* movieView = dynamic_cast<CuMovieView*>(view); movieView && movieView->isVisible())
        movieView->render();
}

void CMainDialog::hideWindow(DiceMovieWindow window) { m_effects.hide(window); }

void CMainDialog::shakeDice()
{
    const int32_t c = (GetWidth() - 54) / 2, h = GetHeight();
    // Both shakes get the same length, so they run side by side.
    playMovie(OwnShakeWindow, u"Diceres/Dice.swf", c - 165, h - 342, shakeMs());
    playMovie(OtherShakeWindow, u"Diceres/Dice.swf", c - 148, 0, shakeMs());
}

void CMainDialog::rollDice(uint32_t side, const CDicePlayer& player)
{
    const int32_t c = (GetWidth() - 54) / 2, h = GetHeight();
    const DiceMovieWindow window = side == Own ? OwnResultWindow : OtherResultWindow;
    // The movie is loaded first, because rollDices is a function inside it.
    playMovie(window, u"Diceres/Show_dice.swf", c - 150, side == Own ? h - 253 : 88, 0);
    CuArgumentList faces;
    // The faces are kept for shownDice and passed to the movie in the same order, so both describe
    // the same five dice.
    for (uint32_t i = 0; i < 5; ++i) {
        m_shown[side & 1][i] = player.dice[i].face;
        appendArgument(faces, CuPrimitiveArg::makeInt(static_cast<int32_t>(player.dice[i].face)));
    }
    if (IuFlashView* v = m_effects.view(window)) {
        v->callFunction(NzFoundation::CzString(u"rollDices"), faces);
        // playMovie drew the window before the movie had the faces, so it is drawn again now.
        drawNow(v);
    }
}

void CMainDialog::hideDice()
{
    hideWindow(OwnResultWindow);
    hideWindow(OtherResultWindow);
    // Zeroed along with the windows, so shownDice does not report dice that are no longer on the
    // table.
    for (auto& side : m_shown)
        side.fill(0);
}

void CMainDialog::startClock(uint32_t side, bool sound, uint32_t seconds)
{
    // Range, sound and seat are set before the start, so the first second already counts from the
    // right value at the right side.
    m_clock.setRange(seconds, 0);
    m_clock.enableSound(sound);
    m_clock.setSeat(static_cast<int32_t>(side), GetWidth(), GetHeight());
    m_clock.start();
}

void CMainDialog::OnGUIEvent(uint32_t event, int32_t controlId, CuControl*, void*)
{
    if (event != CU_EVENT_BUTTON_CLICKED)
        return;
    switch (controlId) {
    case IdReady:
        sendReady();
        break;
    case IdBid:
        sendGuess();
        break;
    case IdOpen:
        sendOpen();
        break;
    case IdHistory:
        showHistory();
        break;
    case IdQuit:
        quitTable();
        break;
    case IdRecharge:
        openRechargePage();
        break;
    case IdChat:
        toggleChatPane();
        break;
    default:
        break;
    }
    // Faces can be pressed only after a count was chosen, so a face press completes the pair and
    // opens the bid button. It does so only in a running hand on the own turn.
    if (controlId >= DiceControlPanel::kFirstFaceId && controlId < DiceControlPanel::kFirstFaceId + 6 && gameRunning
        && myTurn && m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(true);
    m_panel.OnButton(controlId);
}

void CMainDialog::showHistory()
{
    // The blinking stops before the normal face is put back; a later tick would otherwise change
    // it again.
    KillTimer(TimerHistoryBlink);
    skinButton(GetButton(IdHistory), kHistoryTexture, 45, 58);
    cardgame::showHistory(m_historyPopup.get(), m_history, GetButton(IdHistory));
}

void CMainDialog::sendGuess()
{
    // A selection that would not raise the last bid is never sent.
    if (!m_panel.selectionRaises())
        return;
    CgDiceGuess guess;
    // Past the check above, the count is 2 to 10 and the face 1 to 6, so neither can be the 0 that
    // means no choice.
    guess.m_count = m_panel.selectedCount();
    guess.m_face = m_panel.selectedFace();
    guess.m_userId = ownUserId;
    sendToGameSrv(guess);
}

void CMainDialog::sendOpen()
{
    CgDiceOpen open;
    open.m_userId = ownUserId;
    sendToGameSrv(open);
}

void CMainDialog::autoMove()
{
    // An automatic move needs a running hand, the own turn and revealed dice.
    if (!gameRunning || !myTurn || !m_revealed)
        return;
    DiceMove move = suggestMove(m_state, ownUserId);
    // Opening needs a bid to open on. Before the first bid, the move goes on to the bidding below.
    if (move.open && m_state.bidsMade) {
        sendOpen();
        return;
    }
    // The move is fed in as button presses, so the panel shows it and sendGuess checks it like a
    // player's own. Four 3s become ids 13 and 22. The count goes first, as in a manual choice.
    m_panel.OnButton(DiceControlPanel::kFirstCountId + static_cast<int32_t>(move.count) - 2);
    m_panel.OnButton(DiceControlPanel::kFirstFaceId + static_cast<int32_t>(move.face) - 1);
    sendGuess();
}

void CMainDialog::OnTimer(uint32_t timerId)
{
    switch (timerId) {
    case TimerClock:
        m_clock.tick();
        break;
    case TimerReveal:
        onReveal(); // the shake has run its length
        break;
    case TimerHand:
        // Each tick flips the hand, which makes it blink until the timer is killed.
        if (m_hand)
            m_hand->SetVisible(!m_hand->GetVisible());
        break;
    case TimerNudge:
        // The nudge happens once per timer start, so the timer is killed first.
        KillTimer(TimerNudge);
        nudgeWindow();
        break;
    case TimerChatBlink:
        m_chatBlink = !m_chatBlink;
        // The texture holds its frames side by side: the lit one starts at 75, one button width
        // in, and the plain one at 0.
        showFrame(GetButton(IdChat), kChatShowTexture, m_chatBlink ? CuRect{75, 0, 150, 29} : CuRect{0, 0, 75, 29});
        break;
    case TimerHistoryBlink:
        m_historyBlink = !m_historyBlink;
        showFrame(GetButton(IdHistory), kHistoryTexture, m_historyBlink ? CuRect{45, 0, 90, 58} : CuRect{0, 0, 45, 58});
        break;
    case TimerAutoPilot:
        onAutoPilotTimer(TimerAutoPilot);
        break;
    default:
        break;
    }
    // The base class gets each tick, including those handled above.
    CBaseDialog::OnTimer(timerId);
}

void CMainDialog::resetForDeal()
{
    if (GetStatic(IdStake))
        GetStatic(IdStake)->SetText(u"");
    if (GetStatic(IdPot))
        GetStatic(IdPot)->SetText(u"");
    hideDice();
    // The last hand's shakes, bid and result movies go with it, and so does
    // the reveal its shakes were waiting for.
    KillTimer(TimerReveal);
    for (DiceMovieWindow w : {OwnShakeWindow, OtherShakeWindow, BoastWindow, WinWindow, LoseWindow})
        hideWindow(w);
    for (CuControl* c : std::initializer_list<CuControl*>{m_cups[Own], m_cups[Other], m_hand, readyButton,
                                                           GetButton(IdOpen), m_lastBidFace,
                                                           GetStatic(IdLastBidText), GetStatic(IdOpenMark)})
        if (c)
            c->SetVisible(false);
    // Clears the choice and the last bid, so the next hand can start with any count. It leaves the
    // bid button alone, which is therefore disabled separately.
    m_panel.reset();
    if (m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(false);
    // Despite the name, this hides the count and face buttons; which of them can be pressed stays
    // as reset left it.
    m_panel.setEnabled(false);
    // A further tick would make the hand hidden above visible again.
    KillTimer(TimerHand);
    myTurn = 0;
    pot = lastStake = 0;
    for (DicePlayerPanel& p : m_panels)
        p.showReadyMark(false);
}

void CMainDialog::resetTableView()
{
    // Goes further than a new deal: the popups and both players' panels disappear as well.
    resetForDeal();
    hidePopups();
    for (DicePlayerPanel& p : m_panels)
        p.setVisible(false);
}

void CMainDialog::toggleChatPane()
{
    // The returned state is stored, so the next press toggles the other way.
    m_chatHidden = cardgame::toggleChatPane(chatPane(), GetButton(IdChat), m_chatHidden, kChatHideTexture, kChatShowTexture);
    KillTimer(TimerChatBlink);
}

void CMainDialog::hidePopups()
{
    // The popups are only hidden, not destroyed, so they can be shown again later.
    if (m_resultPopup)
        m_resultPopup->showWindow(platform::window::ShowState::Hidden);
    if (m_historyPopup)
        m_historyPopup->showWindow(platform::window::ShowState::Hidden);
}

}
