/*
 * Owns what lies over the mahjong table: the control bar, the choice dialogs, the turn clock, the
 * rival panels, the dice, the result and history windows and the effect movies. onDeviceCreated
 * builds them once, onDeviceReset stores the size and lays them out, and render and onFrame then
 * draw them and copy the game state into them. Mouse and key messages pass through msgProc, while
 * onViewTimer drives the dice, the chat blink and the speech bubbles. Game data comes from the
 * context, which may be absent; context() and request() hide that from the other methods.
 */
#include "pavilion/ui/CuMJTableDialogs.h"

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJHandlers.h"
#include "pavilion/game/CuMJRequest.h"
#include "pavilion/game/CuMJTablePicture.h"
#include "pavilion/ui/MjRecordXml.h"

#include "pavilion/commands/MjResultCommands.h"

#include "cardgame/client/TableHistoryPopup.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/Utf8.h"
#include "platform/movie/MovieHost.h"
#include "platform/movie/RecordTableMovie.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/flash/CuSetRecordListView.h"
#include "toolkit/flash/IuFlashView.h"
#include "foundation/core/LogModules.h"

#include <chrono>
#include <utility>

using namespace platform::window;

namespace {
constexpr NzFoundation::CzLogCategory kDialogLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::TableDialogs);
const NzFoundation::CzString kEmpty;
// The next throw comes 100 ms after CuMJDiceView::kShownMs has passed, so one throw is gone before
// the following one plays.
constexpr uint32_t kDiceFirstMs = 100, kDiceNextMs = 1600;
constexpr MjRival kRivals[3] = {MjRival::Right, MjRival::Front, MjRival::Left};

// The announcement effects: their movies, sizes and how long they show.
struct EffectKind {
    const char* kind;
    const char* movie;      // own and right-hand player
    const char* movieLeft;  // left and opposite player
    int32_t width, height;
    uint32_t shownMs;
    // Added to the rival's panelAnchor; the first index is the rival position minus 1.
    int32_t offsets[3][2]; // right, front, left
};
// A second movie in a row also makes playEffect keep one view per seat. Kinds without one share a
// single view, so a new announcement takes it over from the last.
const EffectKind kEffectKinds[] = {
    {"peng", "/flash/mj_peng.swf", nullptr, 160, 160, 2500, {{-174, -90}, {-6, 44}, {174, -90}}},
    {"gang", "/flash/mj_gang.swf", nullptr, 160, 160, 2500, {{-174, -90}, {-6, 44}, {174, -90}}},
    {"xianggong", "/flash/mj_xianggong.swf", nullptr, 300, 300, 5000, {{-56, -388}, {-44, -180}, {-13, -388}}},
    {"hu", "/flash/mj_hu.swf", nullptr, 250, 200, 2500, {{-149, -198}, {-79, -113}, {-13, -198}}},
    {"zuozhuang", "/flash/mj_zuozhuang.swf", nullptr, 200, 200, 1500, {{-149, -198}, {-79, -113}, {-13, -198}}},
    {"lazhuang", "/flash/mj_lazhuang.swf", "/flash/lazhuang_you.swf", 200, 200, 2500,
     {{-149, -198}, {-79, -113}, {-13, -198}}},
    {"zailayixia", "/flash/mj_zailayixia_xiao.swf", "/flash/zailayixia_you.swf", 200, 200, 2500,
     {{-149, -198}, {-79, -113}, {-13, -198}}},
};
}

CuMJTableDialogs::CuMJTableDialogs(CuMJTablePicture& picture) : m_picture(picture)
{
    // The clock gets the address of the field, not a value, so startTurnClock changes the type by
    // writing m_clockType alone.
    m_clock.setClockTypeCell(&m_clockType);
    m_clock.setListener([this](const uint32_t* type) { onTimeout(type); });
}

CuMJTableDialogs::~CuMJTableDialogs()
{
    // Comes first, while the start dialog still exists: a callback left in the request's pending
    // list would point at a destroyed dialog.
    detach();
    for (auto& [key, view] : m_effects)
        if (view)
            view->destroy();
    if (m_bulletin)
        m_bulletin->destroy();
    m_resources.OnD3D9LostDevice();
    m_resources.OnD3D9DestroyDevice();
}

// Must run while the request is still alive. The pointer is cleared last because request() reads
// it.
void CuMJTableDialogs::detach()
{
    if (CuMJRequest* r = request())
        r->pending().removeCallBack(&m_start);
    m_context = nullptr;
}

void CuMJTableDialogs::setChatPaneHook(std::function<void(bool)> hook, std::function<bool()> isShown)
{
    m_showChat = std::move(hook);
    m_chatShown = std::move(isShown);
}

// Callers need no null test: without a context they get one shared static object. Whatever is
// written to that object stays there for later callers.
CuMJGameContext& CuMJTableDialogs::context()
{
    static CuMJGameContext none;
    return m_context ? *m_context : none;
}

CuMJRequest* CuMJTableDialogs::request() { return m_context ? m_context->request : nullptr; }

uint16_t CuMJTableDialogs::ownWinRule() { return m_picture.handIsHuPai() ? m_picture.handFiredRule() : 0; }

void CuMJTableDialogs::onDeviceCreated(CuD3dView& view)
{
    m_view = &view;
    m_resources.OnD3D9CreateDevice(view.device().get());
    m_resources.OnD3D9ResetDevice();
    // A device may be created again; the resources above are renewed each time, but the dialogs,
    // panels and child windows below are set up on the first pass only.
    if (m_initialised)
        return;
    m_initialised = true;
    m_bar.Init(&m_resources, true);
    m_clock.setParentWindow(&view);
    m_clock.Init(&m_resources, true);
    m_clock.SetVisible(false);
    for (CuDialog* d : std::initializer_list<CuDialog*>{&m_start, &m_takeOver, &m_doubling, &m_claim, &m_kong,
                                                         &m_reconnect, &m_wildcard}) {
        d->Init(&m_resources, true);
        d->SetVisible(false);
    }
    m_slang.setParentWindow(&view);
    m_slang.Init(&m_resources, false);
    m_slang.show(false);
    // The enum value doubles as the panel's position: 1 right, 2 opposite, 3 left.
    for (MjRival r : kRivals)
        rivalPanel(r).init(&m_resources, static_cast<uint8_t>(r));
    m_dice.create(&view);
    m_result = std::make_unique<CuSetRecordListView>();
    m_result->create(&view);
    m_history = std::make_unique<cardgame::TableHistoryPopup>();
    // The history window hangs on the frame only if m_frame is already set when the first device
    // is created; otherwise it belongs to the view.
    m_history->create(m_frame ? m_frame : &view);
    m_history->setOnClosed([this] { m_bar.enableHistoryButton(true); });
}

void CuMJTableDialogs::onDeviceLost() { m_resources.OnD3D9LostDevice(); }

void CuMJTableDialogs::onDeviceReset(int32_t w, int32_t h)
{
    m_resources.OnD3D9ResetDevice();
    m_width = w;
    m_height = h;
    layOut();
}

void CuMJTableDialogs::setOwnRows(int32_t discardsBottom, int32_t handTop, int32_t handBottom)
{
    if (discardsBottom == m_ownRows[0] && handTop == m_ownRows[1] && handBottom == m_ownRows[2])
        return;
    m_ownRows[0] = discardsBottom, m_ownRows[1] = handTop, m_ownRows[2] = handBottom;
    placeStart();
}

void CuMJTableDialogs::placeStart()
{
    // Between hands the last hand's discards still lie on the table: the
    // start button waits on the felt between them and the own hand, or,
    // where the camera leaves too little of it, below the hand.
    const int32_t h = m_start.GetHeight(), barTop = m_height - CuCtrlBarDlg::kHeight;
    // With a button 40 high and rows at 500 and 560, the gap of 60 passes the test for 44 and y =
    // 530 - 20 = 510, leaving 10 pixels above and below. With the rows still at 0 neither test
    // holds and the button stays at five eighths of the height.
    int32_t y = 5 * m_height / 8;
    if (m_ownRows[1] - m_ownRows[0] >= h + 4)
        y = (m_ownRows[0] + m_ownRows[1]) / 2 - h / 2;
    else if (m_ownRows[2] > 0 && barTop - m_ownRows[2] >= h + 4)
        y = (m_ownRows[2] + barTop) / 2 - h / 2;
    m_start.SetLocation(m_width / 2 - m_start.GetWidth() / 2, y);
}

// Places everything from m_width and m_height, so those must be stored first, as onDeviceReset
// does. Most dialogs are centred by their own width, which they must therefore know by now.
void CuMJTableDialogs::layOut()
{
    const int32_t w = m_width, h = m_height;
    m_wildcard.SetLocation(w - CuWildCardDlg::kWidth - 2, 1);
    for (MjRival r : kRivals)
        rivalPanel(r).layoutPanel(w, h);
    m_bar.SetLocation(0, h - CuCtrlBarDlg::kHeight);
    m_bar.SetSize(w, CuCtrlBarDlg::kHeight);
    m_bar.OnResize(w, CuCtrlBarDlg::kHeight);
    m_doubling.SetLocation(w / 2 - m_doubling.GetWidth() / 2, 2 * h / 3);
    m_claim.SetLocation(w / 2 - m_claim.GetWidth() / 2, 5 * h / 8 - 35);
    placeStart();
    m_kong.SetLocation(w / 2 - m_kong.GetWidth() / 2, 3 * h / 5 - m_kong.GetHeight());
    m_takeOver.SetLocation(w / 2 - m_takeOver.GetWidth() / 2, h / 2 - m_takeOver.GetHeight() / 2);
    m_reconnect.SetLocation(w / 2 - m_reconnect.GetWidth() / 2, h / 2 - m_reconnect.GetHeight() / 2);
    // Half the dice view's width of 350 to the left and its full height of 200 up: the movie is
    // centred and ends at the middle of the window.
    m_dice.move(w / 2 - 175, h / 2 - 200);
    m_clock.setPos(w / 2 - 43, 44 * h / 100);
    m_slang.layout(w, h);
    // The bulletin bar: made once, then laid along the top of the control bar.
    if (!m_bulletin && m_view) {
        m_bulletin = createFlexView();
        NzFoundation::CzString movie(u"/flex/common/BulletinBar.swf");
        // After a failure the pointer is null again, so the next layOut makes another attempt.
        if (!m_bulletin->create(m_view, {0, 0, 752, 24}, nullptr, &movie)) {
            m_bulletin->destroy();
            m_bulletin = nullptr;
        }
    }
    // The rectangle is given by its edges: in a 1024 x 768 window it is 2, 707, 809, 731, which
    // makes the bar w - 217 = 807 wide and 24 high.
    if (m_bulletin)
        if (Window* bar = m_bulletin->getWindow())
            bar->setWindowPos({2, h - 61, 2 + (w - 217), h - 61 + 24});
}

void CuMJTableDialogs::render()
{
    for (MjRival r : {MjRival::Front, MjRival::Right, MjRival::Left})
        rivalPanel(r).render();
    // The order is the stacking order: what is drawn later covers what came before, so the
    // take-over notice comes last.
    for (CuDialog* d : std::initializer_list<CuDialog*>{&m_bar, &m_wildcard, &m_clock, &m_kong, &m_doubling, &m_claim,
                                                         &m_start, &m_reconnect, &m_takeOver})
        d->OnRender(1.0f);
    // The frame counter is fed the second within the minute, 0 to 59, and the bar's text changes
    // only on the frames where it hands back a count.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    if (auto count = m_frames.onFrame(int(std::chrono::duration_cast<std::chrono::seconds>(now).count() % 60)))
        m_bar.setFpsText(*count);
}

bool CuMJTableDialogs::msgProc(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Under take-over the notice alone takes input, until its release; the
    // window's close still reaches the frame.
    if (m_inputBlocked)
        return m_takeOver.MsgProc(m_view, msg, wParam, lParam);
    bool used = false;
    // The order is the priority: the first visible dialog that uses the message ends the search,
    // and the ones after it do not see it.
    for (CuDialog* d : std::initializer_list<CuDialog*>{&m_start, &m_bar, &m_doubling, &m_claim, &m_kong})
        if (d->GetVisible() && d->MsgProc(m_view, msg, wParam, lParam)) {
            used = true;
            break;
        }
    return used;
}

// Tells the table whether a click belongs to a dialog. True means that the tiles below must ignore
// it.
bool CuMJTableDialogs::takesClick(int32_t x, int32_t y)
{
    // Closing the phrase window does not use up the click; the tests below still decide where it
    // goes.
    if (m_slang.isShown() && y < m_bar.GetY() + 55)
        m_slang.show(false);
    // The claim and kong dialogs answer through their own covers test, not through their full
    // rectangle as the dialogs below do.
    if (m_claim.GetVisible() && m_claim.covers(x, y))
        return true;
    if (m_kong.GetVisible() && m_kong.covers(x, y))
        return true;
    // The control bar and the other dialogs lie over the table: a click on them plays no tile.
    for (CuDialog* d : std::initializer_list<CuDialog*>{&m_bar, &m_start, &m_doubling})
        if (d->GetVisible() && x >= d->GetX() && x < d->GetX() + d->GetWidth() && y >= d->GetY()
            && y < d->GetY() + d->GetHeight())
            return true;
    return false;
}

// The marks, the turn and the chat buttons are polled here on every frame, so a change in the game
// state needs no notification of its own.
void CuMJTableDialogs::onFrame()
{
    m_clock.CheckTimers();
    for (MjRival r : kRivals)
        rivalPanel(r).sync(m_picture.rival(r));
    m_bar.setTurn(context().myTurn ? 1 : 0);
    if (m_chatShown)
        m_bar.setChatButtons(m_chatShown(), false);
}

void CuMJTableDialogs::setViewTimer(uint32_t id, uint32_t ms)
{
    if (m_view)
        m_view->setTimer(id, ms);
}

void CuMJTableDialogs::killViewTimer(uint32_t id)
{
    if (m_view)
        m_view->killTimer(id);
}

// Returns true for the timers it owns. The bubble and fade timers are numbered by adding the rival
// position 1 to 3 to a base id.
bool CuMJTableDialogs::onViewTimer(uint32_t id)
{
    if (id == kChatBlinkTimer) {
        m_chatBlinkRight = !m_chatBlinkRight;
        m_bar.setShowChatHalf(m_chatBlinkRight);
        return true;
    }
    if (id == kDiceTimer) {
        // The three throws one after another.
        m_dice.play(m_dice.getThrow(m_diceStep));
        m_dice.hideSoon();
        // From step 1 the throws play about 100, 1700 and 3300 ms after onTimeout sets the timer.
        // After the third, the step returns to 1 for the next hand and the timer stops.
        if (m_diceStep < 3) {
            ++m_diceStep;
            setViewTimer(kDiceTimer, kDiceNextMs);
        } else {
            m_diceStep = 1;
            killViewTimer(kDiceTimer);
        }
        return true;
    }
    for (MjRival r : kRivals) {
        const uint32_t n = static_cast<uint32_t>(r);
        // The end of the bubble also ends its fade timer, which would otherwise keep firing on a
        // hidden bubble.
        if (id == kBubbleTimer + n) {
            rivalPanel(r).showSlang(false);
            killViewTimer(kBubbleTimer + n);
            killViewTimer(kFadeTimer + n);
            return true;
        }
        if (id == kFadeTimer + n) {
            rivalPanel(r).fadeBubble();
            return true;
        }
    }
    return false;
}

// Only stores the values. afterFormat starts the clock with them once the hand is laid out, and
// only if the player is the dealer.
void CuMJTableDialogs::setTurnClock(uint16_t seconds, uint8_t type)
{
    m_pendingTurnTime = seconds;
    m_pendingClockType = type;
}

// The type is written before the start, because the timeout is judged by it.
void CuMJTableDialogs::startTurnClock(uint16_t seconds, uint8_t type)
{
    m_clockType = type;
    // A discard and a claim run out before the server's own limit.
    const uint16_t s = type == CuStopWatch::kDiscard || type == CuStopWatch::kClaim
                           ? CuMJHandlers::clockSeconds(seconds, type)
                           : seconds;
    m_clock.SetVisible(true);
    m_clock.start(s);
}

void CuMJTableDialogs::stopTurnClock() { m_clock.stop(); }

void CuMJTableDialogs::hideTurnClock()
{
    m_clock.SetVisible(false);
    m_clock.stop();
}

void CuMJTableDialogs::onTimeout(const uint32_t* clockType)
{
    // Stopped before the type is looked at, so a timeout without a known type still ends the
    // clock.
    m_clock.stop();
    if (!clockType)
        return;
    switch (*clockType) {
    case CuStopWatch::kDiscard:
        // The server plays for a player who let the discard time run out.
        if (CuMJRequest* r = request())
            r->takeOver();
        break;
    case CuStopWatch::kClaim:
        // Letting a claim run out only removes the dialog; no request is sent from here.
        m_claim.SetVisible(false);
        break;
    case CuStopWatch::kDoubling:
        NZ_TRACE(kDialogLog, "StopWatch->Time out DoubleWeight \n");
        m_doubling.SetVisible(false);
        // The end of the doubling time opens the dice sequence, which onViewTimer then carries
        // through its three throws.
        setViewTimer(kDiceTimer, kDiceFirstMs);
        break;
    default:
        break;
    }
}

void CuMJTableDialogs::afterFormat(bool ownDealer)
{
    m_wildcard.SetVisible(true);
    if (ownDealer)
        startTurnClock(m_pendingTurnTime, m_pendingClockType);
    // The dealer acts first without drawing a claim from anyone, so his concealed kongs and a win
    // already in the hand are offered here. Both offers can stand together. Under take-over
    // neither is made.
    if (!context().takeOverActive && ownDealer) {
        uint8_t concealed[4];
        const uint8_t n = m_picture.handFindAnGangCards(concealed);
        if (n)
            setKongCandidates(concealed, n, nullptr, 0);
        if (m_picture.handIsHuPai()) {
            m_claim.offerHu();
            NZ_TRACE(kDialogLog, "CuMJGameTableView::format()->Can Success and RuleId[%d] \n",
                     m_picture.handFiredRule());
        }
    }
    // Cleared whether used or not, so an old time cannot start the clock of a later hand.
    m_pendingTurnTime = 0;
    m_pendingClockType = 0;
}

// Leaves the clock running and the seat marks in place; resetWhenOneQuit clears those as well.
void CuMJTableDialogs::reset()
{
    m_bar.resetIcons();
    m_claim.hideButtons();
    m_wildcard.SetVisible(false);
    m_pendingTurnTime = 0;
    m_pendingClockType = 0;
}

void CuMJTableDialogs::resetWhenOneQuit()
{
    reset();
    m_clock.stop();
    m_bar.hidePosText();
    for (MjRival r : kRivals)
        rivalPanel(r).hidePosText();
    // Also lifts the input block, without which msgProc would go on feeding the take-over notice
    // alone.
    setTakeOver(false, false);
}

// Clears the clock and any open choice of the last hand before the new seats are shown.
void CuMJTableDialogs::setIdAndLoopNum(uint16_t wind, uint8_t ownSeat)
{
    m_clock.stop();
    m_start.setBtnVisible(false, false);
    m_claim.SetVisible(false);
    m_claim.hideButtons();
    m_kong.setCandidates(false, nullptr, 0, nullptr, 0);
    m_doubling.SetVisible(false);
    setSeatWinds(wind, ownSeat);
}

// Seats run upwards to the right, modulo 4. With own seat 3 and a wind whose low two bits are 1,
// the right, front and left players get 0, 1 and 2, and the dealer is (1 + 4 - 3) % 4 = 2, the
// front player.
void CuMJTableDialogs::setSeatWinds(uint16_t wind, uint8_t s)
{
    m_bar.setPosText(s % 4);
    rivalPanel(MjRival::Right).setPosText((s + 1) % 4);
    rivalPanel(MjRival::Front).setPosText((s + 2) % 4);
    rivalPanel(MjRival::Left).setPosText((s + 3) % 4);
    // The dealer's seat relative to the player: 0 self, 1 right, 2 front, 3 left.
    const uint32_t dealer = ((wind & 3u) + 4u - s % 4u) % 4u;
    // The dealer's 4 follows the seat values, so his panel receives both calls, the seat first.
    if (dealer == 0)
        m_bar.setPosText(4);
    else
        rivalPanel(static_cast<MjRival>(dealer)).setPosText(4);
    m_wildcard.setRoundText(wind);
}

// Either flag blocks the input. The notice must take its new state before the clock is updated,
// because the clock's cover is read from the notice's visibility.
void CuMJTableDialogs::setTakeOver(bool on, bool forced)
{
    m_bar.setTakeOver(on, forced);
    m_takeOver.setState(on, forced);
    m_inputBlocked = on || forced;
    // The notice lies over the clock; it is drawn in the table, the clock is a window over it.
    m_clock.setCovered(m_takeOver.GetVisible());
}

// A list may be null when its count is 0, as afterFormat passes it. The claim dialog gets its kong
// button only if the kong dialog accepts the candidates.
void CuMJTableDialogs::setKongCandidates(const uint8_t* concealed, uint8_t n, const uint8_t* added, uint8_t m)
{
    if (m_kong.setCandidates(true, concealed, n, added, m))
        m_claim.offerOwnKong();
}

// True means that the kong dialog settled the matter through autoKong. False means that it is now
// open and the player still has to choose.
bool CuMJTableDialogs::ownKong()
{
    if (m_kong.autoKong())
        return true;
    m_kong.SetVisible(true);
    return false;
}

void CuMJTableDialogs::hideClaimDialogs()
{
    m_claim.SetVisible(false);
    m_claim.hideButtons();
    m_kong.setCandidates(false, nullptr, 0, nullptr, 0);
}

void CuMJTableDialogs::showWildcards(uint8_t w1, uint8_t w2) { m_wildcard.setWildCards(w1, w2); }

void CuMJTableDialogs::speakOwnChoice(uint8_t voice)
{
    if (m_voice)
        m_voice(voice);
}

void CuMJTableDialogs::showChatWindow(bool show)
{
    m_chatAsked = show;
    if (m_showChat)
        m_showChat(show);
}

// Without side views the bar keeps what it was last asked.
bool CuMJTableDialogs::chatShown() { return m_chatShown ? m_chatShown() : m_chatAsked; }

void CuMJTableDialogs::toggleSlang() { m_slang.show(!m_slang.isShown()); }

void CuMJTableDialogs::showHistory()
{
    if (!m_history)
        return;
    // The window opens at once and drops what it showed before; setHistory fills it when a record
    // list comes in.
    m_history->setData(kEmpty);
    m_history->showWindow(ShowState::Normal);
}

void CuMJTableDialogs::stopChatBlink()
{
    killViewTimer(kChatBlinkTimer);
    m_chatBlinkRight = false;
}

// During a hand nothing is left here: the frame only gets a close message, and without a frame the
// call has no effect. Otherwise the servers are told and the table is hidden through m_leftTable.
void CuMJTableDialogs::quitTable()
{
    CuMJGameContext& c = context();
    if (c.gameInProgress) {
        // The frame asks first.
        if (m_frame)
            m_frame->postMessage(MsgClose);
        return;
    }
    c.locationId = 0;
    if (CuMJRequest* r = request()) {
        r->QuitGame();
        r->leaveGameSever();
        // The exchange sets the flag as it reads it, so a second call does not tell the lobby
        // again.
        if (!std::exchange(c.lobbyToldLeft, true))
            r->toAtrium_quit();
    }
    // The program stays, out of sight, for the lobby's next seat.
    if (m_leftTable)
        m_leftTable();
}

void CuMJTableDialogs::openRechargePage()
{
    const std::string url = platform::web::communityUrl("/recharge.html");
    if (!platform::web::openInBrowserOrTell(m_frame, url))
        NZ_WARN(kDialogLog, "[Warning] CuCtrlBarDlg: [%s] could not be opened\n", url.c_str());
}

// The own id goes to the control bar, a rival's id to his panel, and an id that rivalOf does not
// find is ignored.
void CuMJTableDialogs::setSeatPanelVisible(uint32_t userId, bool visible)
{
    if (userId == context().ownUserId) {
        m_bar.setInfoVisible(visible);
        return;
    }
    if (auto r = context().rivalOf(userId))
        rivalPanel(*r).setPanelVisible(visible);
}

void CuMJTableDialogs::clearSeatLabels(uint32_t userId)
{
    if (userId == context().ownUserId) {
        m_bar.clearInfo();
        return;
    }
    if (auto r = context().rivalOf(userId))
        rivalPanel(*r).resetLabels();
}

void CuMJTableDialogs::barLabels(const std::u16string& name, int64_t wealth, uint32_t honour)
{
    m_bar.setName(name);
    m_bar.setWealth(NzFoundation::utf8ToUtf16(std::to_string(wealth)));
    m_bar.setHonour(static_cast<int32_t>(honour));
    m_bar.setInfoVisible(true);
    if (m_nickname)
        m_nickname(name);
}

void CuMJTableDialogs::rivalLabels(MjRival r, const std::u16string& name, int64_t wealth, uint32_t honour,
                                   int32_t model)
{
    // A seated player always shows his panel and picture; in a match room
    // his name and wealth are left out (empty name, 0).
    CuMJRivalPanel& p = rivalPanel(r);
    // The labels are filled before setAvatar, since that call makes the panel visible.
    p.setNickname(name);
    p.setWealth(NzFoundation::utf8ToUtf16(std::to_string(wealth)));
    p.setHonour(static_cast<int32_t>(honour));
    // A player without a picture of his own shows the first one.
    p.setAvatar(model > 0 ? model : 1);
}

// A rival counts as shown once his avatar number is no longer 0, which rivalLabels brings about.
// Empty seats, with id 0, and the own seat are skipped, so a table without rivals gives true.
bool CuMJTableDialogs::seatedRivalsShown()
{
    CuMJGameContext& c = context();
    for (uint32_t userId : c.seatUserIds) {
        if (userId == 0 || userId == c.ownUserId)
            continue;
        auto r = c.rivalOf(userId);
        if (!r || rivalPanel(*r).avatarId() == 0)
            return false;
    }
    return true;
}

void CuMJTableDialogs::rivalSlang(MjRival r, const std::u16string& text, uint8_t)
{
    const uint32_t n = static_cast<uint32_t>(r);
    // The text is set before the bubble appears. Both timers carry the rival's number, so several
    // players can speak at once without ending each other's bubble.
    rivalPanel(r).setSlangText(text);
    rivalPanel(r).showSlang(true);
    setViewTimer(kBubbleTimer + n, CuMJRivalPanel::kBubbleMs);
    setViewTimer(kFadeTimer + n, CuMJRivalPanel::kFadeMs);
}

void CuMJTableDialogs::diceThrow(uint8_t index, uint8_t sum) { m_dice.setThrow(sum, index); }

// Gives an empty string without a context or when the player manager does not know the id; the
// result and history tables use it to look up their names.
std::u16string CuMJTableDialogs::nickname(uint32_t userId)
{
    CgUserData data;
    if (m_context && m_context->playerMgr.getUserInfo(userId, data))
        return data.nickname.text();
    return {};
}

void CuMJTableDialogs::setRecordList(const CmGameRecordList& list)
{
    NZ_TRACE(kDialogLog, "CmGameRecordList ->Receive current recordList! Begin \n");
    const std::u16string xml = mjrecords::setResultXml(
        list, [this](uint32_t id) { return nickname(id); }, context().seatUserIds.data(), context().dealerUserId,
        context().inMatchRoom());
    // The window is shown only if there is something to show and it accepted the data; otherwise
    // it stays as it was.
    if (!xml.empty() && m_result && m_result->setData(NzFoundation::CzString(xml)))
        m_result->showWindow(ShowState::Normal);
    NZ_TRACE(kDialogLog, "CmGameRecordList ->Receive current recordList! End \n");
}

void CuMJTableDialogs::setHistory(const CmRetrieveHistoryRecordListOp& list)
{
    // A list without players or without hands leaves the window and its contents untouched.
    if (!m_history || list.m_playerIds.empty() || list.m_handNumbers.empty())
        return;
    const std::u16string xml = mjrecords::historyXml(list, [this](uint32_t id) { return nickname(id); });
    m_history->setData(NzFoundation::CzString(xml));
    m_history->showWindow(ShowState::Normal);
}

bool CuMJTableDialogs::resultShown() const
{
    if (!m_result || !m_result->isVisible() || !m_result->flashView())
        return false;
    // The cast gives null for any other kind of movie, so the answer is true only for a visible
    // result table with at least one row.
    const auto* movie = dynamic_cast<const platform::movie::RecordTableMovie*>(
        m_result->flashView()->movieHost().standIn());
    return movie && !movie->rows().empty();
}

// Looks up without inserting, unlike the map's index operator, which would leave null views behind
// for effectShown to trip over.
IuFlashView* CuMJTableDialogs::effectView(const std::string& key) const
{
    auto it = m_effects.find(key);
    return it == m_effects.end() ? nullptr : it->second;
}

bool CuMJTableDialogs::effectShown() const
{
    for (const auto& [key, view] : m_effects)
        if (const platform::window::Window* w = view->getWindow(); w && w->isVisible())
            return true;
    return false;
}

// Makes the view on first use, hidden and without size, and keeps it in m_effects until the
// destructor. A failed view is not stored, so the next call tries again; before onDeviceCreated
// has set m_view the result is null.
IuFlashView* CuMJTableDialogs::effect(const std::string& key)
{
    if (IuFlashView* v = effectView(key))
        return v;
    if (!m_view)
        return nullptr;
    IuFlashView* v = createFlashTransparentView();
    if (!v->create(m_view, {0, 0, 0, 0}, nullptr)) {
        v->destroy();
        return nullptr;
    }
    if (Window* w = v->getWindow())
        w->showWindow(ShowState::Hidden);
    m_effects[key] = v;
    return v;
}

// False means an unknown kind or a user who is not at the table. A view that could not be made
// still gives true.
bool CuMJTableDialogs::playEffect(uint32_t userId, const char* kind)
{
    const EffectKind* e = nullptr;
    for (const EffectKind& k : kEffectKinds)
        if (std::string(k.kind) == kind)
            e = &k;
    if (!e)
        return false;
    int32_t x = 0, y = 0;
    int seat = 0; // 0 own, else the rival position
    // The test for 0 keeps an id that is not yet set from passing as the player's own.
    if (userId == context().ownUserId && userId != 0) {
        x = m_width / 2;
        y = m_height - 270;
    } else if (auto r = context().rivalOf(userId)) {
        seat = static_cast<int>(*r);
        // For "peng" by the right-hand player in a 1024 x 768 window the anchor is 922, 474 and
        // the offset -174, -90, so the 160 wide movie stands at 748, 384 and ends left of his
        // panel.
        rivalPanel(*r).panelAnchor(x, y);
        x += e->offsets[seat - 1][0];
        y += e->offsets[seat - 1][1];
    } else {
        return false;
    }
    // The pulls show one view a seat, so four can show at once.
    const bool perSeat = e->movieLeft != nullptr;
    // For example "lazhuang2" for the opposite player, but plain "peng" whoever calls it.
    const std::string key = perSeat ? std::string(e->kind) + std::to_string(seat) : e->kind;
    const char* movie = perSeat && (seat == 2 || seat == 3) ? e->movieLeft : e->movie;
    if (IuFlashView* v = effect(key)) {
        v->move(x, y);
        v->resize(e->width, e->height);
        v->loadMovie(NzFoundation::CzString::fromUtf8View(movie));
        v->closeAfter(e->shownMs, false);
    }
    return true;
}

// A drawn hand belongs to no seat, so its 500 x 400 movie is centred over the table: at 262, 184
// in a 1024 x 768 window. It reuses one view under its own key.
void CuMJTableDialogs::playLiuJu()
{
    if (IuFlashView* v = effect("liuju")) {
        v->move((m_width - 500) / 2, (m_height - 400) / 2);
        v->resize(500, 400);
        v->loadMovie(NzFoundation::CzString(u"/flash/mj_liuju.swf"));
        v->closeAfter(1500, false);
    }
}
