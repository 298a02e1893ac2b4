/*
 * Builds the table's controls and sprites, places them for the current window size, and turns
 * timer ticks and mouse clicks into game steps. OnInit creates everything once and OnResize alone
 * works out the layout, so the server handlers call OnResize again whenever they have changed what
 * lies on the table. Panels, labels, hand rows and trick cards are indexed by display position,
 * and positionOfSeat and seatOfPosition translate to and from table seats. Collecting a trick
 * spans timers and frames: TimerCollect leads to showHandSummary, renderHook moves the cards while
 * m_collectStep is below 2, and TimerCollectEnd runs endCollect.
 */
#include "pig/client/PigTableDialog.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/TableChrome.h"
#include "pig/client/PigParams.h"
#include "pig/client/CGameSound.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace cardgame;

namespace pig {

namespace {

// Milliseconds cut to 32 bits, which wrap after about 49.7 days. Use the value only in unsigned
// differences, as renderHook does: those stay right across the wrap.
uint32_t tickCount()
{
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void at(CuControl* control, int32_t x, int32_t y)
{
    if (control)
        control->SetLocation(x, y);
}

}

// The clock and the card surfaces keep the address of kPigParams, which has static storage and so
// outlives the dialog. The clock gets no sounds here; OnInit hands them over.
CMainDialog::CMainDialog()
    : CBaseDialog(kPigParams), m_clock(&kPigParams), m_sounds(std::make_unique<CGameSound>()),
      m_showGroups{CCardSurfaceGroup(&kPigParams), CCardSurfaceGroup(&kPigParams), CCardSurfaceGroup(&kPigParams),
                   CCardSurfaceGroup(&kPigParams)},
      m_trickCards{CCardSurface(&kPigParams), CCardSurface(&kPigParams), CCardSurface(&kPigParams),
                   CCardSurface(&kPigParams)}
{
    seatCount = 4;
    for (uint32_t p = 0; p < 4; ++p)
        m_panels[p].position = p;
    m_takeOver.setParentDialog(this);
}

CMainDialog::~CMainDialog() = default;

bool CMainDialog::OnInit()
{
    SetTexture(51, u"Pigres/tableBackGround.dds");
    SetBackgroundTexture(51);
    SetBackgroundColors(0x00BEBE64);
    SetCallback(this);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SetFont(10, u"宋体", 13, 900);
    SetFont(11, u"宋体", 16, 900);

    m_sounds->load();
    // The clock takes a plain pointer to the sound object that m_sounds owns. Whoever replaces
    // that object has to give the clock the new pointer too, as setSounds does.
    m_clock.create(this, m_sounds.get());
    m_clock.setRange(15, 0);

    m_controlBar.create(*this);

    readyButton = addSkinnedButton(*this, IdStart, 10, 10, 84, 45, 52, u"Diceres/GameStart.dds");

    m_piles.init(this);
    // Indexed by display position, not by table seat: the own seat takes 11, 18 and 22, the
    // previous seat 10, 17 and 21.
    static const int32_t kNames[4] = {11, 10, 12, 13}, kWealth[4] = {18, 17, 19, 20}, kHonour[4] = {22, 21, 23, 24};
    for (uint32_t p = 0; p < 4; ++p) {
        CPlayerPanel& panel = m_panels[p];
        panel.setDialog(this);
        panel.createBackground(p);
        panel.createLabels(kNames[p], kWealth[p], kHonour[p]);
        panel.createReadyMark(29 + static_cast<int32_t>(p) * 1000); // one id per panel
        panel.setVisible(false);
    }
    for (uint32_t p = 0; p < 4; ++p) {
        AddStatic(IdScoreLabel + static_cast<int32_t>(p), u"", 0, 0, 100, 15, false, &m_scoreLabels[p]);
        if (m_scoreLabels[p]) {
            m_scoreLabels[p]->SetTextStyle(11, 0xFF00FF00, DT_LEFT | DT_TOP);
            m_scoreLabels[p]->SetVisible(false);
        }
    }
    m_hands.init(this, 33);
    for (uint32_t p = 0; p < 4; ++p) {
        m_showGroups[p].setDialog(this);
        // These faces are templates. onGameShow copies them for the cards it shows, so a show
        // group displays at most four cards.
        for (int i = 0; i < 4; ++i) {
            CCardSurface s(&kPigParams);
            s.setSize(71, 94);
            m_showFaces[p].push_back(s);
        }
    }
    // A parking place only: placeTrickCard sets the real position when a card is played.
    for (CCardSurface& t : m_trickCards) {
        t.setSize(71, 94);
        t.setPosition(100, 100);
    }
    m_showButton = addSkinnedButton(*this, IdShow, 0, 0, 59, 27, 67, u"Pigres/ShowCardsBtn.dds");
    m_passButton = addSkinnedButton(*this, IdPass, 0, 0, 59, 27, 68, u"Pigres/PassBtn.dds");
    m_playButton = addSkinnedButton(*this, IdPlay, 0, 0, 59, 27, 69, u"Pigres/PlayCardBtn.dds");
    m_promptButton = addSkinnedButton(*this, IdPrompt, 0, 0, 59, 27, 70, u"Pigres/PromptBtn.dds");
    return true;
}

// Detaches every sprite before the list that holds it is emptied. The templates in m_showFaces
// stay untouched, so the next show can copy them again.
void CMainDialog::clearShowGroup(uint32_t p)
{
    // The show groups' sprites are their own: their panels go with them.
    CCardSurfaceGroup& g = m_showGroups[p];
    for (CCardSurface& s : g.surfaces())
        s.detach();
    g.surfaces().clear();
    g.clear();
}

CuButton* CMainDialog::button(int32_t id) const { return GetButton(id); }

bool CMainDialog::timerIsQuiet(uint32_t timerId) const { return CBaseDialog::timerIsQuiet(timerId); }

// Negative seats are turned away first, so a user without a seat cannot match a neighbour field
// that happens to be negative. The result 4 lies one past the arrays of four, so test it before
// indexing.
uint32_t CMainDialog::positionOfSeat(int32_t seat) const
{
    if (seat < 0)
        return 4;
    if (seat == ownSeat)
        return 0;
    if (seat == previousSeat)
        return 1;
    if (seat == nextSeat)
        return 2;
    if (seat == oppositeSeat)
        return 3;
    return 4;
}

// The inverse of positionOfSeat. The result can be negative, so callers check for 0 to 3 before
// they index the engine's seats.
int32_t CMainDialog::seatOfPosition(uint32_t position) const
{
    switch (position) {
    case 0: return ownSeat;
    case 1: return previousSeat;
    case 2: return nextSeat;
    case 3: return oppositeSeat;
    default: return -1;
    }
}

// Offsets are taken from c, half the width left beside 51 pixels, and from the middle height. For
// 1024 x 768, c is 486 and m is 384, so position 0 gets (450, 347) and position 1 gets (383, 300).
// The mask keeps the index inside the table, which makes 4 count as 0.
void CMainDialog::cardPlace(uint32_t p, int32_t w, int32_t h, int32_t& x, int32_t& y)
{
    int32_t c = (w - 51) / 2, m = h / 2;
    static const int32_t kAt[4][2] = {{-36, -37}, {-103, -84}, {33, -84}, {-34, -131}};
    x = c + kAt[p & 3][0], y = m + kAt[p & 3][1];
}

// Where a trick flies when this position wins it. At 1024 x 768 position 0 gives (451, 536) and
// position 2 gives (757, 252); anything above 2 goes to the top.
void CMainDialog::collectTarget(uint32_t p, int32_t w, int32_t h, int32_t& x, int32_t& y)
{
    int32_t c = (w - 51) / 2;
    switch (p) {
    case 0: x = c - 35, y = h - 232; break;
    case 1: x = 34, y = 252; break;
    case 2: x = w - 267, y = 252; break;
    default: x = c - 35, y = 21; break;
    }
}

void CMainDialog::OnResize(int32_t w, int32_t h)
{
    int32_t c = (w - 51) / 2, m = h / 2;
    for (CPlayerPanel& p : m_panels)
        p.layout(w, h);
    at(readyButton, c - 42, h - 301);
    // Show and play share one place, and so do pass and prompt, because the two pairs belong to
    // different phases. Showing both pairs together would stack them.
    at(m_showButton, c - 69, h - 237);
    at(m_playButton, c - 69, h - 237);
    at(m_passButton, c - 4, h - 237);
    at(m_promptButton, c - 4, h - 237);
    auto pos = [](CCardSurfaceGroup& g, int32_t x, int32_t y) {
        g.setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    };
    // A two-deck hand grows to the right: leftwards it would cover the own name, honour and wealth.
    pos(m_hands.row(0), c - 70, h - 190);
    pos(m_hands.row(1), 155, 274);
    pos(m_hands.row(2), w - 146, 274);
    pos(m_hands.row(3), c + 30, 48);
    pos(m_showGroups[0], c - 35, m + 36);
    pos(m_showGroups[1], c - 213, m - 47);
    pos(m_showGroups[2], c + 57, m - 47);
    pos(m_showGroups[3], c - 35, m - 144);
    for (uint32_t p = 0; p < 4; ++p) {
        int32_t x = 0, y = 0;
        cardPlace(p, w, h, x, y);
        // Only attached trick cards are moved; a card that is not on the table gets its place from
        // placeTrickCard.
        if (m_trickCards[p].getControl())
            m_trickCards[p].setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    }
    static const int32_t kTaken[4][2] = {{-194, -76}, {22, 377}, {-279, 377}, {-103, 146}};
    static const int32_t kShown[4][2] = {{131, -235}, {164, 244}, {-137, 244}, {39, 13}};
    for (uint32_t p = 0; p < 4; ++p) {
        // Offsets count from c and the bottom edge for position 0, from the left edge for 1, from
        // the right edge for 2 and from c for 3. At 1024 x 768 the taken pile of position 0 lands
        // at (292, 692) and that of position 2 at (745, 377).
        auto place = [&](const int32_t (&t)[4][2], int32_t& x, int32_t& y) {
            x = t[p][0], y = t[p][1];
            if (p == 0)
                x += c, y += h;
            else if (p == 2)
                x += w;
            else if (p == 3)
                x += c;
        };
        int32_t x = 0, y = 0;
        place(kTaken, x, y);
        m_piles.pile(p).setPosition(x, y);
        place(kShown, x, y);
        // Piles 0 to 3 hold the cards won and piles 4 to 7 the cards shown, both in display order.
        m_piles.pile(4 + p).setPosition(x, y);
    }
    at(m_scoreLabels[0], c + 93, h - 75);
    at(m_scoreLabels[1], 21, 413);
    at(m_scoreLabels[2], w - 164, 413);
    at(m_scoreLabels[3], c + 127, 150);
    m_controlBar.layout(w, h);
    m_clock.relayout(w, h);
    CUiDialog::OnResize(w, h);
}

void CMainDialog::OnClick(int32_t x, int32_t y)
{
    m_hands.row(0).toggleAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// A shortcut for the visible button: it plays the raised cards in the own turn or sends the show
// in the show phase. While another player is to play it only sounds the mistake.
void CMainDialog::OnRightClick(int32_t, int32_t)
{
    if (m_playButton && m_playButton->GetVisible())
        OnPlay();
    else if (m_engine && m_engine->toPlay != ownUserId && m_engine->phase == CGameAL::kPlaying)
        m_sounds->play(kSoundMistake);
    if (m_showButton && m_showButton->GetVisible())
        sendShow();
}

// Handles the table's own timers, then passes each id on to the base class, including those
// handled here. The one-shot timers are killed before their step runs.
void CMainDialog::OnTimer(uint32_t timerId)
{
    switch (timerId) {
    case TimerDeal:
        dealStep();
        break;
    case TimerShowHand:
        KillTimer(TimerShowHand);
        showDealtHand();
        break;
    case TimerClock:
        onClockExpired();
        break;
    case TimerCollect:
        // Compares whole seconds, so a tick that falls in the same second as the trick's end does
        // nothing and the timer simply fires again.
        if (std::time(nullptr) - m_trickEndTime >= 1) {
            KillTimer(TimerCollect);
            showHandSummary();
        }
        break;
    case TimerChatBlink:
        m_blinkPhase = cardgame::blinkChatButton(m_controlBar.chatButton(), m_blinkPhase, CControlBar::kChatShownTexture);
        break;
    case TimerCollectEnd:
        KillTimer(TimerCollectEnd);
        endCollect();
        break;
    case TimerAutoPilot:
        onAutoPilotTimer(TimerAutoPilot);
        break;
    default:
        break;
    }
    CBaseDialog::OnTimer(timerId);
}

void CMainDialog::renderHook()
{
    if (m_collectStep < 2) {
        uint32_t now = tickCount();
        // Two moves at least 120 ms apart; the unsigned difference survives a wrap of the tick
        // count.
        if (now - m_collectTick >= 120) {
            int32_t tx = 0, ty = 0;
            collectTarget(m_collectTarget, GetWidth(), GetHeight(), tx, ty);
            for (uint32_t p = 0; p < 4; ++p) {
                CCardSurface& card = m_trickCards[p];
                int32_t x = static_cast<int32_t>(card.x), y = static_cast<int32_t>(card.y);
                // Step 0 moves the cards part of the way, step 1 onto the winner's place.
                static const int32_t kFifths[4] = {2, 2, 3, 5};
                // Step 0 covers 2, 2, 3 or 5 fifths of the way by position. A card at x 450 bound
                // for 757 moves to 450 + 307 * 2 / 5 = 572, and step 1 with all five fifths puts
                // it exactly on 757.
                int32_t f = m_collectStep == 0 ? kFifths[p] : 5;
                card.setPosition(static_cast<uint32_t>(x + (tx - x) * f / 5), static_cast<uint32_t>(y + (ty - y) * f / 5));
            }
            if (m_collectStep == 0)
                m_sounds->play(kSoundCollect);
            ++m_collectStep;
            m_collectTick = now;
        }
        markChanged(); // the animation goes on next frame
    }
    renderTree();
}

// Empties the table before a deal or a restore. The player panels stay visible and lose only their
// ready marks, and the engine is not touched.
void CMainDialog::resetTableView()
{
    std::array<uint32_t, 4> none{};
    m_hands.resetAll(none);
    m_piles.reset();
    for (CuStatic* l : m_scoreLabels)
        if (l)
            l->SetVisible(false);
    for (CPlayerPanel& p : m_panels)
        p.showReadyMark(false);
    for (uint32_t p = 0; p < 4; ++p)
        clearShowGroup(p);
    for (CCardSurface& t : m_trickCards)
        t.detach();
    if (readyButton)
        readyButton->SetVisible(false);
    showPlayButtons(false);
    showShowButtons(false);
    m_clock.stop();
}

// Clears up after the seat is left, so unlike resetTableView it hides the player panels and both
// popups as well.
void CMainDialog::resetGame()
{
    if (m_resultPopup)
        m_resultPopup->showWindow(platform::window::ShowState::Hidden);
    if (m_historyPopup)
        m_historyPopup->showWindow(platform::window::ShowState::Hidden);
    m_piles.reset();
    for (CuStatic* l : m_scoreLabels)
        if (l)
            l->SetVisible(false);
    for (CPlayerPanel& p : m_panels)
        p.setVisible(false);
    if (readyButton)
        readyButton->SetVisible(false);
    m_clock.stop();
    m_takeOver.closeWithSeat(); // the seat is left already
}

// Also ends the blinking that notifyChatActivity started.
void CMainDialog::toggleChatPane()
{
    m_chatHidden = cardgame::toggleChatPane(chatPane(), m_controlBar.chatButton(), m_chatHidden, CControlBar::kChatHiddenTexture,
                                           CControlBar::kChatShownTexture);
    KillTimer(TimerChatBlink);
}

bool CMainDialog::confirmQuit() { return askQuitQuestion(203, 205, 206); }

void CMainDialog::createPopups()
{
    createRecordPopups(*this, m_resultPopup, m_historyPopup, [this] { onHistoryClosed(); });
}

// Runs as the callback that createPopups gives the history popup, and makes the history button
// usable again.
void CMainDialog::onHistoryClosed()
{
    if (CuButton* history = m_controlBar.historyButton())
        history->SetEnabled(true);
}

}
