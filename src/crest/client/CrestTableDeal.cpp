// The Crest table's dispatch and the deal up to the trick play: the deal and
// its animation, the calls, the cast-off, the kicks and the subsidy.

#include "crest/client/CrestTableDialog.h"

#include "cardgame/commands/CardGameCommands.h"
#include "crest/commands/CrestCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"
#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuStatic.h"

using namespace cardgame;

namespace crest {

namespace {
constexpr NzFoundation::CzLogCategory kCrestDealLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::CrestTable);
}

// Picks the handler by the command's dynamic type; the first match in the chain wins. Handlers
// that need only the sender or the cards get those fields instead of the command.
void CMainDialog::OnCommand(uint32_t userId, NzMessaging::CzCommand& command)
{
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command))
        onJoinReply(*c);
    else if (auto* c = dynamic_cast<CmThrownMsg*>(&command))
        onThrownMsg(*c);
    else if (auto* c = dynamic_cast<CgCrestStart*>(&command))
        onDeal(*c);
    else if (auto* c = dynamic_cast<CgCrestFirstCall*>(&command))
        onFirstCall(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestCall*>(&command))
        onCall(*c);
    else if (auto* c = dynamic_cast<CgCrestCastOffCards*>(&command))
        onCastOff(c->m_userId, c->m_cards);
    else if (auto* c = dynamic_cast<CgCrestGiveUpCastOff*>(&command))
        onGiveUpCastOff(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestGiveUpCall*>(&command))
        onGiveUpCall(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestChuai*>(&command))
        onChuai(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestGiveUpChuai*>(&command))
        onGiveUpChuai(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestChuaiBack*>(&command))
        onChuaiBack(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestGiveUpChuaiBack*>(&command))
        onGiveUpChuaiBack(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestFirstDiscardID*>(&command))
        onFirstDiscard(c->m_userId);
    else if (auto* c = dynamic_cast<CgCrestDiscard*>(&command))
        onDiscard(c->m_userId, c->m_cards);
    else if (auto* c = dynamic_cast<CgCrestGiveUpDiscard*>(&command))
        onGiveUpDiscard(c->m_userId);
    else if (auto* c = dynamic_cast<CmGameScore*>(&command))
        onGameScore(*c);
    else if (auto* c = dynamic_cast<CgCrestEntrust*>(&command))
        onEntrustNotice(c->m_userId, c->m_entrust);
    else if (dynamic_cast<CmGameEnd*>(&command))
        onGameEnd();
    else if (auto* c = dynamic_cast<CgCurGameInfo*>(&command))
        onCurGameInfo(*c);
    else if (auto* c = dynamic_cast<CmUserInfoOp*>(&command))
        onUserInfo(*c);
    else if (auto* c = dynamic_cast<CgCrestChiBuZhu*>(&command))
        onSubsidy(c->m_userId);
    else if (auto* c = dynamic_cast<CmGameReady*>(&command))
        onGameReady(c->userId());
    // The base sees each command, also one handled above, and sees it after the table's own state
    // has changed.
    CBaseDialog::OnCommand(userId, command);
}

void CMainDialog::placeClock(uint32_t position)
{
    m_clock.setSeat(static_cast<int32_t>(position), GetWidth(), GetHeight());
}

void CMainDialog::startClock(uint32_t position, uint32_t seconds, bool sound)
{
    // Range, seat and sound are set before the start, so the clock does not run with the values of
    // the previous turn.
    m_clock.setRange(seconds, 0);
    placeClock(position);
    m_clock.enableSound(sound);
    m_clock.start();
}

// view 0 is the subsidy's window and 1 + position a seat's own. A position that is neither Own nor
// Next is placed as Previous, so callers check for p < 3 first.
void CMainDialog::playEffect(uint32_t view, const std::u16string& movie, uint32_t position, uint32_t ms,
                             bool scorePoint)
{
    int32_t w = GetWidth(), h = GetHeight(), c = (w - 54) / 2;
    // A rival's effect rings that rival's picture and stops short of the name,
    // honour and wealth written under it (the picture is 87 x 91 at the panel's
    // corner); the own seat's effects play in the middle and over the hand,
    // away from its name, at their full size.
    constexpr int32_t kSeatRing = 110;
    int32_t x = 0, y = 0, size[2] = {250, 350};
    if (position == Own) {
        x = scorePoint ? c - 125 : c - 105, y = scorePoint ? h - 350 : h - 590;
    } else {
        // The ring is centred on the picture with whole-number halves: at width 1024 the next
        // seat's picture starts at 793, so x is 793 + 43 - 55 = 781 and y is 69 + 45 - 55 = 59.
        const int32_t pictureX = position == Next ? w - 231 : 90, pictureY = 69;
        x = pictureX + 87 / 2 - kSeatRing / 2, y = pictureY + 91 / 2 - kSeatRing / 2;
        size[0] = size[1] = kSeatRing;
    }
    // Resized on each play, because the subsidy window can serve the own seat at full size one
    // time and a rival at ring size the next.
    if (IuFlashView* v = m_effects.view(view))
        v->resize(size[0], size[1]);
    m_effects.play(view, movie, x, y, ms);
}

// Starts a new hand: clears the table, rebuilds the state from the three hands, lays the cards out
// and starts the deal animation. dispatchEnabled stays 0 from here until showDealtHand sets it to
// 1 again.
void CMainDialog::onDeal(const CgCrestStart& deal)
{
    gameOverLayout = 0;
    gameRunning = 1;
    m_castOffPassSent = false;
    resetTableView();
    for (CPlayerPanel& p : m_panels)
        p.showReadyMark(false);
    // The server starts every deal with nobody taken over; a player still
    // under take-over says so again, so both sides agree on who plays.
    if (entrusted == 1)
        sendEntrust(true);
    m_state.reset();
    // Seats are numbered in the order of the deal's user ids, the same order m_hands uses, so
    // index s means the same player in both.
    m_state.setSeats(deal.m_userIds[0], deal.m_userIds[1], deal.m_userIds[2], 0);
    // Goes round the seats card by card; the count check keeps a hand shorter than kCards from
    // being read past its end.
    for (uint32_t i = 0; i < CrestCardArray::kCards; ++i)
        for (uint32_t s = 0; s < 3; ++s)
            if (i < deal.m_hands[s].count())
                m_state.seats[s].addCard(deal.m_hands[s][i].value, deal.m_hands[s][i].suit);
    OnResize(GetWidth(), GetHeight());
    CardList sorted;
    ownHand().copySortedTo(sorted);
    m_hands.setSeatCards(0, sorted);
    dispatchEnabled = 0;
    NZ_TRACE(kCrestDealLog, "CMainDialog: the cards are being dealt\n");
    SetTimer(TimerDeal, 150);
}

// One tick of the deal: each of the three rows reveals its next card with one sound. The animation
// ends only when all three rows are fully revealed.
void CMainDialog::dealStep()
{
    for (size_t g = 0; g < 3; ++g)
        m_hands.group(g).revealNext();
    m_sounds->play(0);
    bool done = true;
    for (size_t g = 0; g < 3; ++g)
        done = m_hands.group(g).allRevealed() && done;
    if (!done)
        return;
    // The deal timer is stopped before the own cards turn their backs; 500 ms later showDealtHand
    // shows them sorted.
    KillTimer(TimerDeal);
    for (CCardSurface& s : m_hands.group(0).surfaces())
        s.showBack();
    SetTimer(TimerShowHand, 500);
}

void CMainDialog::showDealtHand()
{
    // Stopped at once so that this step runs a single time for each deal. Setting the cards again
    // replaces the backs dealStep left on the own row.
    KillTimer(TimerShowHand);
    CardList sorted;
    ownHand().copySortedTo(sorted);
    m_hands.setSeatCards(0, sorted);
    dispatchEnabled = 1;
}

void CMainDialog::onFirstCall(uint32_t userId)
{
    // The state enters the calling phase before the buttons are shown. The first caller has 14
    // seconds, whichever seat it is.
    m_state.beginCalling(userId);
    uint32_t p = positionOfUser(userId);
    if (p == Own) {
        showCallButtons();
        redAceChange();
        startClock(Own, 14, false);
        if (!entrusted)
            flashFrame();
    } else {
        startClock(p == Previous ? Previous : Next, 14, false);
    }
}

void CMainDialog::openSideHand(uint32_t position)
{
    // The own row is never reopened this way, and a position without a seat is ignored.
    int32_t seat = seatOfPosition(position);
    if (seat < 0 || position == Own)
        return;
    CardList sorted;
    m_state.seats[static_cast<size_t>(seat)].hand.copySortedTo(sorted);
    // Attached again, so the row lies over the controls added since.
    for (CCardSurface& s : m_hands.group(position).surfaces()) {
        RemoveControl(static_cast<int32_t>(s.controlId));
        s.attach(this);
        s.setVisible(true);
    }
    // The cards are set after the surfaces are attached again, and the row is then fanned.
    m_hands.setSeatCards(position, sorted);
    m_hands.group(position).setMode(CCardSurfaceGroup::Fanned);
}

// Records a call, shows it at the caller's seat and prepares the cast-off decision that follows.
// The clock stays with the caller for 10 seconds, since the same player now decides whether to
// cast off.
void CMainDialog::onCall(const CgCrestCall& call)
{
    uint32_t u = call.m_userId, v = call.m_call;
    // A shown call carries the caller's hand: it lies open from now on.
    if (!call.m_shownHand.empty())
        if (SeatHand* s = m_state.seatOfUser(u); s && u != ownUserId)
            s->hand = call.m_shownHand;
    // Recorded after a shown hand has replaced the rival's cards, so the state already holds the
    // real hand. The own hand is never replaced.
    m_state.recordCall(u, v);
    m_clock.setRange(10, 0);
    m_clock.enableSound(false);
    static const char16_t* const kEffects[5] = {u"", u"flash/xuan.swf", u"flash/tan.swf", u"flash/bao.swf",
                                                u"flash/tan_bao.swf"};
    uint32_t p = positionOfUser(u);
    if (p == Own) {
        hideCallButtons();
        if (v == kCallTan || v == kCallTanBao) {
            showCastOffButtons();
            if (!entrusted) {
                // Casting off needs the big joker, so without it the button is disabled and only
                // passing is left. Under take-over the button is left as it is.
                if (CuButton* b = button(IdCastOff))
                    b->SetEnabled(ownHand().hasBigJoker());
                flashFrame();
            }
        } else if (v == kCallXuan || v == kCallBao) {
            sendGiveUpCastOff(); // the declarer of 宣 or 报 casts nothing off
        }
    } else if (p == Previous) {
        if (!entrusted)
            flashFrame();
    }
    // Guards both the panel index and the effect window; a user without a position at this table
    // gets no picture and no clock move.
    if (p < 3) {
        if (v >= 1 && v <= 4)
            playEffect(1 + p, kEffects[v], p, 2500);
        m_panels[p].showCall(v);
        placeClock(p);
    }
    m_clock.start();
    // Only 摊 and 摊报 open the hand on the table. The new layout follows because openSideHand
    // attached the row's controls again.
    if ((v == kCallTan || v == kCallTanBao) && (p == Previous || p == Next)) {
        openSideHand(p);
        OnResize(GetWidth(), GetHeight());
    }
}

void CMainDialog::onGiveUpCall(uint32_t userId)
{
    // The pass is recorded first, because the checks below ask whether the calling round has ended
    // with it.
    m_state.recordGiveUpCall(userId);
    // The red-ace holder is known here only when the hands are open to this
    // player; otherwise the server's subsidy or lead notice names it.
    bool allPassed = false;
    bool seesAll = true;
    for (const SeatHand& s : m_state.seats)
        seesAll = seesAll && !s.hasHiddenCards();
    if (seesAll) {
        allPassed = m_state.findCrestAceHolder();
        m_state.subsidy = m_state.settleAllPassed() ? 1 : 0;
    } else {
        // With some cards still hidden, the round counts as passed only when all three seats have
        // passed.
        allPassed = m_state.seats[0].passedCall && m_state.seats[1].passedCall && m_state.seats[2].passedCall;
    }
    uint32_t p = positionOfUser(userId);
    if (p < 3)
        playEffect(1 + p, u"flash/GiveUp_Call_Card.swf", p, 2000);
    // Turns go from Previous to Own to Next and back to Previous. A pass by the previous seat
    // therefore brings up the own call buttons, unless that pass ended the round.
    if (p == Previous && !allPassed) {
        showCallButtons();
        redAceChange();
        startClock(Own, 14, false);
        if (!entrusted)
            flashFrame();
    } else if (p == Next) {
        startClock(Previous, 14, false);
    } else if (p == Own) {
        hideCallButtons();
        startClock(Next, 14, false);
    }
}

void CMainDialog::onCastOff(uint32_t userId, const CardList& cards)
{
    uint32_t p = positionOfUser(userId);
    // The state learns which cards were cast before recordCastOff is given them below; in a
    // rival's hand they may still be hidden.
    if (SeatHand* s = m_state.seatOfUser(userId))
        s->uncoverCards(cards);
    m_hands.castOff(p, cards);
    // The decision passes to the seat after the caster: when Previous casts off, the own seat gets
    // the kick buttons and the clock. The 20 seconds are set afterwards, and the sound setting
    // stays as it was.
    if (p == Previous) {
        showKickButtons();
        placeClock(Own);
        if (!entrusted)
            flashFrame();
    } else if (p == Own) {
        hideDecisionBars();
        placeClock(Next);
    } else if (p == Next) {
        placeClock(Previous);
    }
    m_clock.setRange(20, 0);
    m_clock.start();
    m_state.recordCastOff(userId, cards);
    OnResize(GetWidth(), GetHeight());
}

// A pass changes nothing in the state here; it only hands the turn on, and the own seat may kick
// once the previous seat has passed.
void CMainDialog::onGiveUpCastOff(uint32_t userId)
{
    uint32_t p = positionOfUser(userId);
    if (p == Previous) {
        showKickButtons();
    }
    afterDecision(p);
}

// After a cast-off pass or a kick decision: the next seat decides on a 10 s clock.
void CMainDialog::afterDecision(uint32_t p)
{
    // A decision by Previous starts the own clock, one by Own the clock of Next, and anything else
    // the clock of Previous. The own buttons go away only when the own seat has decided.
    if (p == Previous) {
        if (!entrusted)
            flashFrame();
        startClock(Own, 10, false);
    } else if (p == Own) {
        hideDecisionBars();
        startClock(Next, 10, false);
    } else {
        startClock(Previous, 10, false);
    }
}

void CMainDialog::onChuai(uint32_t userId)
{
    // Recorded before the declarer and kickDecided are read for the choice of buttons.
    m_state.recordChuai(userId);
    uint32_t p = positionOfUser(userId);
    SeatHand* own = ownSeatHand();
    if (p < 3) {
        playEffect(1 + p, u"flash/chuai.swf", p, 2500);
        m_panels[p].showCallImage(CPlayerPanel::Chuai);
    }
    // After a kick by the previous seat the declarer is offered the counter-kick. Another player
    // gets the kick buttons only while its own decision is still open, so nobody is asked twice
    // here.
    if (p == Previous) {
        if (m_state.declarer == ownUserId)
            showCounterKickButtons();
        else if (own && !own->kickDecided)
            showKickButtons();
    }
    afterDecision(p);
}

void CMainDialog::onGiveUpChuai(uint32_t userId)
{
    // A refused kick plays no movie and shows no image; only the buttons and the clock move on.
    m_state.recordGiveUpChuai(userId);
    uint32_t p = positionOfUser(userId);
    if (p == Previous) {
        if (m_state.declarer != ownUserId)
            showKickButtons();
        else if (!m_state.findCrestAceHolder())
            showCounterKickButtons();
    }
    afterDecision(p);
}

// A counter-kick hands the turn to nobody: unlike a kick it does not go through afterDecision, so
// the clock is not restarted here.
void CMainDialog::onChuaiBack(uint32_t userId)
{
    m_state.recordChuaiBack(userId);
    uint32_t p = positionOfUser(userId);
    if (p < 3) {
        playEffect(1 + p, u"flash/chuaiback.swf", p, 2500);
        m_panels[p].showCallImage(CPlayerPanel::ChuaiBack);
    }
    if (p == Own)
        hideDecisionBars();
}

void CMainDialog::onGiveUpChuaiBack(uint32_t userId)
{
    // A refused counter-kick leaves no mark at the seat; the state records it, and the own buttons
    // disappear if the player was the one deciding.
    m_state.recordGiveUpChuaiBack(userId);
    if (positionOfUser(userId) == Own)
        hideDecisionBars();
}

void CMainDialog::onSubsidy(uint32_t userId)
{
    // The server names the red-ace holder: it wins outright.
    m_state.declarer = userId;
    // Written straight into the state, whatever the passes seen so far led to. If the named user
    // sits at seat 1 the places become 2, 1, 2, and buildActionRow later shows the subsidy text
    // for that seat.
    m_state.subsidy = 1;
    for (SeatHand& s : m_state.seats)
        s.place = s.userId == userId ? 1 : 2;
    uint32_t p = positionOfUser(userId);
    // Window 0 is used for every position; the last argument moves the movie to the bottom middle
    // when the winner is the own seat.
    if (p < 3)
        playEffect(0, u"flash/chibuzhu.swf", p, 3000, true);
}

void CMainDialog::onEntrustNotice(uint32_t userId, uint8_t on)
{
    // The seat's record follows each notice, on or off, for every player. Only a notice that
    // switches the own seat on goes further.
    if (SeatHand* s = m_state.seatOfUser(userId))
        s->entrusted = on;
    if (userId != ownUserId || on != 1)
        return;
    // While this is 1 the table does not flash its frame for the own turns, and onDeal reports the
    // take-over again at the next deal. The overlay uses the label's text, or the fixed text when
    // there is no label.
    entrusted = 1;
    showOverlay(m_takeOver.label() ? m_takeOver.label()->GetText() : u"您处于托管状态");
}

}
