/*
 * Builds the landlord table's controls, places them for the window size and routes mouse and timer
 * events to the handlers that run the hand. OnInit creates panels, buttons, card rows and clock at
 * provisional positions, and OnResize gives them their places. Other handlers call OnResize again
 * with an unchanged size, because some positions depend on how wide the card rows have become.
 * Players are addressed by side rather than by table seat, and sideOfSeat translates. Control
 * pointers may be null, so the layout and reset code tests them first.
 */
#include "lord/client/LordTableDialog.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/TableChrome.h"
#include "platform/controls/MessageBox.h"
#include "toolkit/chat/CuChatView.h"
#include "toolkit/flash/CuHistoryRecordsView.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"

#include <cstdlib>
#include <ctime>

using namespace cardgame;

namespace lord {

CMainDialog::CMainDialog()
    : CBaseDialog(kLordParams), m_rows(&kLordParams), m_clock(&kLordParams),
      m_sounds(std::make_unique<GameSound>())
{
    seatCount = 3;
    // Panel index and side are the same number, so a side below 3 can index m_panels directly.
    for (uint32_t s = 0; s < 3; ++s)
        m_panels[s].side = s;
    m_state.phase = LordPhase::Idle;
    m_takeOver.setParentDialog(this);
}

CMainDialog::~CMainDialog()
{
    // A raw pointer that is released through destroy(); it is null when OnInit had no window or
    // could not create the movie.
    if (m_bulletin)
        m_bulletin->destroy();
}

// Registers the texture under its own number, then makes a panel that shows the top left w by h
// pixels of it. Control id and texture number are separate: the divider is control 112 with
// texture 14. The result is null when no panel was made, so callers keep a pointer they must test.
static CuPanel* addImage(CuDialog& d, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t texture,
                         const char16_t* file, bool visible = true)
{
    d.SetTexture(texture, file);
    CuPanel* p = nullptr;
    d.AddPanel(id, x, y, w, h, static_cast<int32_t>(texture), 255, &p);
    if (p) {
        p->SetTextureRect({0, 0, w, h});
        p->SetVisible(visible);
    }
    return p;
}

bool CMainDialog::OnInit()
{
    SetTexture(5, u"lordres/tableBackGround.dds");
    SetBackgroundTexture(5);
    SetCallback(this);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_divider = addImage(*this, 112, 684, 370, 895, 145, 14, u"lordres/CardDivider.dds");
    m_chip = addImage(*this, 116, 0, 0, 211, 148, 17, u"lordres/Chip.dds");
    m_clock.create(this, m_sounds.get());
    m_clock.setRange(15, 0);

    // Indexed by side: own, left, right. Left and right share the base role id 107, so the right
    // one becomes 107 + 1000 = 1107.
    static const int32_t kRoles[3] = {106, 107, 107}, kNames[3] = {22, 21, 23}, kWealth[3] = {31, 30, 32},
                         kHonour[3] = {34, 33, 35};
    for (uint32_t s = 0; s < 3; ++s) {
        PlayerPanel& p = m_panels[s];
        p.attach(this);
        p.createRoleImage(kRoles[s] + (s == 2 ? 1000 : 0)); // the two side badges need their own ids
        p.createNameLabel(kNames[s]);
        p.createWealthLabel(kWealth[s]);
        p.createHonourLabel(kHonour[s]);
        p.createBidMark();
        p.createReadyMark();
        // The rivals' panels stay hidden until onUserInfo finds a record for their seat.
        if (s != 0)
            p.setVisible(false);
    }

    readyButton = addSkinnedButton(*this, IdReady, 10, 10, 76, 38, 131, u"commonres/btn/GameStart.dds");
    m_bidBack = addImage(*this, 129, 684, 370, 242, 62, 129, u"lordres/Call_MU_BACK.dds", false);
    m_bidButtons[0] = addSkinnedButton(*this, IdBid1, 384, 370, 56, 56, 125, u"lordres/Call_MU_1.dds");
    m_bidButtons[1] = addSkinnedButton(*this, IdBid2, 484, 370, 56, 56, 126, u"lordres/Call_MU_2.dds");
    m_bidButtons[2] = addSkinnedButton(*this, IdBid3, 584, 370, 56, 56, 127, u"lordres/Call_MU_3.dds");
    m_bidButtons[3] = addSkinnedButton(*this, IdBidPass, 684, 370, 56, 56, 128, u"lordres/Call_MU_PASS.dds");
    m_bar = addImage(*this, 137, 0, 0, 2048, 35, 137, u"commonres/bg/BG_CtrlBar.dds");
    m_buttonBack = addImage(*this, 19, 681, 367, 242, 56, 19, u"lordres/ButtonBG.dds", false);
    m_playButton = addSkinnedButton(*this, IdPlay, 684, 370, 76, 50, 138, u"lordres/PlayCard.dds");
    m_hintButton = addSkinnedButton(*this, IdHint, 0, 0, 76, 50, 139, u"lordres/Prompt.dds");
    m_passButton = addSkinnedButton(*this, IdPass, 684, 370, 76, 50, 18, u"lordres/Pass.dds");
    m_optionBack = addImage(*this, 121, 681, 367, 213, 64, 121, u"btn/BG_ctzt.dds");
    m_takeOverButton = addSkinnedButton(*this, IdTakeOver, 684, 370, 45, 58, 11, u"commonres/btn/TakeOver.dds");
    m_historyButton = addSkinnedButton(*this, IdHistory, 684, 370, 45, 58, 12, u"commonres/btn/History.dds");
    m_quitButton = addSkinnedButton(*this, IdQuit, 684, 370, 45, 58, 13, u"commonres/btn/Quit.dds");
    m_rechargeButton = addSkinnedButton(*this, IdRecharge, 684, 370, 60, 58, 120, u"commonres/btn/Recharge.dds");
    // Only registers a second picture: the chat button is created with texture 123, and
    // toggleChatPane passes on both 130 and 123.
    SetTexture(130, u"commonres/btn/Btn_ChatHide.dds");
    m_chatButton = addSkinnedButton(*this, IdChat, 0, 0, 75, 29, 123, u"commonres/btn/Btn_ChatShow.dds");
    // These option buttons do not depend on the phase of the hand; neither reset nor
    // hideActionButtons touches them.
    for (CuButton* b : {m_takeOverButton, m_historyButton, m_quitButton, m_rechargeButton, m_chatButton})
        if (b)
            b->SetVisible(true);
    // One picture three times, each with its own control id and texture number: i = 2 gives
    // control 110 and texture 10.
    for (uint32_t i = 0; i < 3; ++i)
        m_passMarks[i] = addImage(*this, 108 + static_cast<int32_t>(i), 40, 40, 99, 53, 8 + i,
                                  u"/lordres/GiveUpDiscard.dds", false);

    m_rows.init(this, 46);
    for (CCardSurface& b : m_bottomCards) {
        b.setSize(87, 114);
        b.setPosition(100, 100);
        b.attach(this);
        b.setVisible(false);
        if (CuPanel* p = b.getControl())
            if (CuDlgElement* e = p->GetElement(0))
                for (uint32_t& c : e->TextureColor.States)
                    c = 0xFF969696;
    }
    m_sounds->load();
    if (platform::window::Window* window = GetHWND()) {
        m_bulletin = createFlexView();
        NzFoundation::CzString movie(u"/flex/common/BulletinBar.swf");
        // A movie that fails to open is given up and the pointer cleared, so that OnResize and the
        // destructor skip it. The table still opens without the bulletin bar.
        if (!m_bulletin->create(window, {0, 0, 752, 24}, nullptr, &movie)) {
            m_bulletin->destroy();
            m_bulletin = nullptr;
        }
    }
    SetTimer(TimerIdle, 100);
    return true;
}

CuButton* CMainDialog::button(int32_t id) const { return GetButton(id); }

// Returns 3 for a seat that is nobody's, so callers must check for a side below 3 before indexing.
// Negative seats are turned away in each test, otherwise an unset seat of -1 would match a
// neighbour that is also -1. With own seat 1, previous 0 and next 2, seat 2 gives Right.
uint32_t CMainDialog::sideOfSeat(int32_t seat) const
{
    if (seat >= 0 && seat == ownSeat)
        return Own;
    if (seat >= 0 && seat == previousSeat)
        return Left;
    if (seat >= 0 && seat == nextSeat)
        return Right;
    return 3;
}

// Reverses sideOfSeat for the three real sides. Anything other than Own or Left yields the next
// seat, and the result can be negative while a seat is unset.
int32_t CMainDialog::seatOfSide(uint32_t side) const
{
    return side == Own ? ownSeat : (side == Left ? previousSeat : nextSeat);
}

void CMainDialog::OnResize(int32_t w, int32_t h)
{
    // The centre line, with 54 pixels of the width left out. At w = 1024 it is 485, so the 895
    // wide divider starts at 485 - 447 = 38 and is centred on it.
    int32_t c = (w - 54) / 2;
    int32_t W = GetWidth() ? GetWidth() : w;
    auto at = [](CuControl* control, int32_t x, int32_t y) {
        if (control)
            control->SetLocation(x, y);
    };
    at(m_divider, c - 447, 0);
    at(m_chip, c - 105, h / 2 - 124);
    for (PlayerPanel& p : m_panels)
        p.layout(w, h);
    at(m_bidBack, c - 121, h - 302);
    // Four buttons 56 wide at steps of 60 span 3 * 60 + 56 = 236 pixels, which leaves 3 on either
    // side of the 242 wide backing.
    at(m_bidButtons[0], c - 118, h - 299);
    at(m_bidButtons[1], c - 58, h - 299);
    at(m_bidButtons[2], c + 2, h - 299);
    at(m_bidButtons[3], c + 62, h - 299);
    at(readyButton, c - 38, h - 301);
    at(m_buttonBack, c - 120, h - 298);
    at(m_playButton, c - 117, h - 295);
    at(m_hintButton, c - 37, h - 295);
    at(m_passButton, c + 43, h - 295);
    at(m_passMarks[0], 180, 272);
    at(m_passMarks[1], c - 27, h - 349);
    at(m_passMarks[2], w - 259, 272);
    auto pos = [](CCardSurfaceGroup& g, int32_t x, int32_t y) {
        g.setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    };
    pos(m_rows.row(0), c - 172, h - 201);
    // Rows on the right are held by their right edge, so x follows the current width: with W =
    // 1024 and a row 100 wide, x = 1024 - 100 - 273 = 651. A row that grows needs another OnResize
    // to stay in place.
    int32_t r = static_cast<int32_t>(m_rows.row(2).width());
    // Selects between two layouts for the rivals' rows; onDeal clears the flag, so each hand
    // starts with the upper one.
    if (!othersShown) {
        pos(m_rows.row(1), 219, 69);
        pos(m_rows.row(2), W - r - 273, 69);
    } else {
        pos(m_rows.row(1), 90, 240);
        pos(m_rows.row(2), W - r - 144, 285);
    }
    // Card 0 lies in the middle, card 1 to its left and card 2 to its right.
    m_bottomCards[0].setPosition(static_cast<uint32_t>(c - 43), 100);
    m_bottomCards[1].setPosition(static_cast<uint32_t>(c - 137), 100);
    m_bottomCards[2].setPosition(static_cast<uint32_t>(c + 49), 100);
    int32_t o = static_cast<int32_t>(m_rows.row(3).width());
    // Rows 3 to 5 follow the same side order as rows 0 to 2: centre, left, right.
    pos(m_rows.row(3), c - o / 2, h - 330);
    pos(m_rows.row(4), 219, 240);
    int32_t p = static_cast<int32_t>(m_rows.row(5).width());
    pos(m_rows.row(5), W - p - 273, 240);
    at(m_bar, 0, h - 35);
    at(m_optionBack, w - 265, h - 64);
    at(m_rechargeButton, w - 262, h - 61);
    at(m_takeOverButton, w - 198, h - 61);
    at(m_historyButton, w - 149, h - 61);
    at(m_quitButton, w - 100, h - 61);
    at(m_chatButton, w - 342, h - 29);
    m_clock.relayout(w, h);
    // The rectangle is given by its edges. At 1024 by 768 it runs from (2, 708) to (757, 732), two
    // pixels short of the option backing at 759.
    if (m_bulletin)
        if (platform::window::Window* bw = m_bulletin->getWindow())
            bw->setWindowPos({2, h - 60, 2 + (w - 269), h - 60 + 24});
    CUiDialog::OnResize(w, h);
}

void CMainDialog::OnClick(int32_t x, int32_t y)
{
    m_rows.row(0).toggleAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

void CMainDialog::OnDrag(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    m_rows.row(0).toggleRange(static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(x2),
                              static_cast<uint32_t>(y2));
}

// A shortcut for the play button, whose visibility stands for the player's turn. While someone
// else is to play, the click is answered with sound 10; in other phases nothing happens.
void CMainDialog::OnRightClick(int32_t, int32_t)
{
    if (m_playButton && m_playButton->GetVisible())
        OnPlay();
    else if (m_state.currentPlayerId != ownUserId && m_state.phase == LordPhase::Playing)
        m_sounds->play(10);
}

void CMainDialog::OnTimer(uint32_t timerId)
{
    switch (timerId) {
    case TimerAutoPlay:
        // Timers repeat until they are killed. This one is stopped before the play, not after it,
        // so that a timer set again during autoPlay would survive.
        KillTimer(TimerAutoPlay);
        autoPlay();
        break;
    case TimerDeal:
        onDealStep();
        break;
    case TimerClock:
        m_clock.tick();
        if (m_clock.isExpired())
            onClockExpired();
        break;
    case TimerShowHand:
        onShowHand();
        break;
    case TimerLandlordPause:
        onLandlordPauseOver();
        break;
    case TimerAutoPilot:
        onAutoPilotTimer(TimerAutoPilot);
        break;
    case TimerChatBlink:
        // The blinking started by notifyChatActivity goes on until toggleChatPane kills the timer.
        m_blinkPhase = blinkChatButton(m_chatButton, m_blinkPhase, 123);
        break;
    default:
        break;
    }
    // The base sees every timer, also those handled above; the connection's timers reach it
    // through the default case.
    CBaseDialog::OnTimer(timerId);
}

// Takes the players off the table along with the cards, whereas resetTableView leaves the panels
// standing and clears only their badges.
void CMainDialog::resetGame()
{
    m_rows.resetAll();
    for (PlayerPanel& p : m_panels)
        p.setVisible(false);
    for (CCardSurface& b : m_bottomCards)
        b.setVisible(false);
    if (readyButton)
        readyButton->SetVisible(false);
    m_clock.stop();
    m_takeOver.closeWithSeat(); // the seat is left already
}

void CMainDialog::resetTableView()
{
    // A new seat or hand: neither the bidding nor the play of the last one is left.
    hideActionButtons();
    bidPending = 0;
    m_ownBidOpen = false;
    // While a hand is running the phase is left alone; only a reset between hands returns the
    // table to Idle.
    if (gameRunning == 0)
        m_state.phase = LordPhase::Idle;
    m_rows.resetAll();
    for (PlayerPanel& p : m_panels) {
        p.hideRole();
        p.showBid(5);
        p.setReadyMark(false);
    }
    for (CuPanel* m : m_passMarks)
        if (m)
            m->SetVisible(false);
    for (CCardSurface& b : m_bottomCards)
        b.setVisible(false);
    for (CuControl* c : std::initializer_list<CuControl*>{readyButton, m_playButton, m_hintButton, m_passButton,
                                                           m_buttonBack})
        if (c)
            c->SetVisible(false);
    m_clock.stop();
}

void CMainDialog::hideActionButtons()
{
    for (CuButton* b : m_bidButtons)
        if (b) {
            b->SetVisible(false);
            // Undoes the greying of bids that showBidButtons found too low.
            b->SetEnabled(true);
        }
    for (CuControl* c : std::initializer_list<CuControl*>{m_bidBack, m_playButton, m_hintButton, m_passButton,
                                                           m_buttonBack})
        if (c)
            c->SetVisible(false);
}

void CMainDialog::toggleChatPane()
{
    m_chatHidden = cardgame::toggleChatPane(chatPane(), m_chatButton, m_chatHidden, 130, 123);
    KillTimer(TimerChatBlink);
}

bool CMainDialog::confirmQuit()
{
    return askQuitQuestion(207, 212, 211);
}

void CMainDialog::createPopups()
{
    // The callback captures this, which outlasts the history popup because the dialog owns it.
    createRecordPopups(*this, m_resultPopup, m_historyPopup, [this] { onHistoryClosed(); });
}

void CMainDialog::onHistoryClosed()
{
    if (m_historyButton)
        m_historyButton->SetEnabled(true);
}

void CMainDialog::flashFrame() { CBaseDialog::flashFrame(); }

// Keeps the order of the list, so a caller that wants a sorted row must pass a sorted list.
std::vector<SurfaceCard> CMainDialog::surfaceCards(const CardList& cards)
{
    std::vector<SurfaceCard> out;
    for (uint32_t i = 0; i < cards.count(); ++i)
        out.push_back({cards[i].value, cards[i].suit});
    return out;
}

// Gives the live hand in m_state, so changes through the reference alter the game state. Without a
// seat it gives a shared empty list, cleared on each such call so that nothing written to it
// earlier shows up.
CardList& CMainDialog::ownHand()
{
    static CardList none;
    SeatHand* seat = m_state.seatFor(ownUserId);
    if (!seat) {
        none.clear();
        return none;
    }
    return seat->hand;
}

}
