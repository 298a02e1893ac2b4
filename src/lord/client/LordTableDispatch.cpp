// The landlord table's reaction to what arrives from the game server and the
// lobby up to the moment the landlord is known: dispatch, seats and players,
// notices, the deal with its animation, the bidding and the restore of a
// running hand after a reconnect.

#include "lord/client/LordTableDialog.h"

#include "cardgame/client/CBaseView.h"
#include "cardgame/client/TableChrome.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"
#include "lord/commands/CgCurGameInfo.h"
#include "lord/commands/LordCommands.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"

#include <string>

using namespace cardgame;

namespace lord {

namespace {
constexpr NzFoundation::CzLogCategory kLordDealLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::LordTable);
std::u16string decimal(int64_t v) { return NzFoundation::CzString(std::to_string(v).c_str()).text(); }
}

// The first cast that succeeds picks the handler, so a command class derived from another one in
// the chain would have to be tested before it. The base gets the command afterwards in every case,
// also when no handler here matched.
void CMainDialog::OnCommand(uint32_t userId, NzMessaging::CzCommand& command)
{
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command))
        onJoinReply(*c);
    else if (auto* c = dynamic_cast<CmThrownMsg*>(&command))
        onNotice(*c);
    else if (auto* c = dynamic_cast<CgLordStart*>(&command))
        onDeal(*c);
    else if (auto* c = dynamic_cast<CgLordFirstCallMu*>(&command))
        onFirstBidder(c->userId());
    else if (auto* c = dynamic_cast<CgLordCallMu*>(&command))
        onBid(c->bid, c->userId);
    else if (auto* c = dynamic_cast<CgLordGiveUpCallMu*>(&command))
        onBidPassed(c->userId());
    else if (auto* c = dynamic_cast<CgLordDecideLord*>(&command))
        onLandlord(c->landlordId, c->bottomCards);
    else if (auto* c = dynamic_cast<CgLordDiscard*>(&command))
        onDiscard(*c);
    else if (auto* c = dynamic_cast<CgLordGiveUpDiscard*>(&command))
        onPassPlay(c->userId());
    else if (auto* c = dynamic_cast<CmGameScore*>(&command))
        onScore(*c);
    else if (auto* c = dynamic_cast<CgLordEntrust*>(&command))
        onEntrust(c->userId, c->on);
    else if (dynamic_cast<CmGameEnd*>(&command))
        onGameEnd();
    else if (auto* c = dynamic_cast<CgCurGameInfo*>(&command))
        onRestore(*c);
    else if (auto* c = dynamic_cast<CmUserInfoOp*>(&command))
        onUserInfo(*c);
    else if (auto* c = dynamic_cast<CmGameReady*>(&command))
        onReady(c->userId());
    CBaseDialog::OnCommand(userId, command);
}

// Three seats share one clock, so starting it for the next player also ends the count shown for
// the last one. The count runs from start to 0. It takes a side, not a table seat, and callers map
// an unknown side to a real one first.
void CMainDialog::startClock(uint32_t side, bool sound, uint32_t start)
{
    m_clock.setRange(start, 0);
    m_clock.enableSound(sound);
    m_clock.setSeat(static_cast<int32_t>(side), GetWidth(), GetHeight());
    m_clock.start();
}

void CMainDialog::onJoinReply(const CmJoinGameCmdOp& reply)
{
    OnJoinGameCmdOp(reply);
    m_history.reset();
    m_takeOver.closeModal();
    // The clock starts only when all three seat entries of the reply are set; until then the table
    // waits without one.
    if (reply.m_seats[0] && reply.m_seats[1] && reply.m_seats[2])
        startClock(Own, false);
}

void CMainDialog::onReady(uint32_t userId)
{
    // Ready marks belong to the time between hands, so a notice during a hand is dropped. A user
    // without a seat here gives side 3 and is ignored too.
    if (gameRunning != 0)
        return;
    uint32_t side = sideOfUser(userId);
    if (side < 3)
        m_panels[side].setReadyMark(true);
}

void CMainDialog::onUserInfo(const CmUserInfoOp& reply)
{
    OnUserInfoOp(reply);
    // Looked up after the base has handled the reply. It can still be null, and then no panel is
    // touched.
    IgUserInfo* record = findUserInfo(reply.m_userId);
    // The mask says which fields count. Mask 0x0C with flag 2 means ready and also updates the
    // wealth through bit 0x04; mask 0x04 with flag 2 updates the wealth but does not mean ready.
    bool ready = record && (reply.m_mask & 0x08) && (reply.m_verifyFlag == 1 || reply.m_verifyFlag == 2);
    uint32_t side = sideOfUser(reply.m_userId);
    if (side < 3 && record) {
        static const int32_t kPortraitIds[3] = {102, 101, 103};
        static const uint32_t kTextures[3] = {2, 1, 3};
        PlayerPanel& p = m_panels[side];
        p.setIcon(kPortraitIds[side], reply.m_picture, kTextures[side]);
        p.setText(record->data.nickname.text());
        if (side == Own && m_view)
            m_view->setOwnerName(record->data.nickname);
        if (reply.m_mask & 0x04)
            p.setWealthText(decimal(record->data.goldCredit));
        p.setHonour(static_cast<int32_t>(reply.m_level));
        p.setVisible(true);
        // The mark is only added here, never taken away; resetTableView and onDeal clear it.
        if (side != Own && gameRunning == 0 && ready && m_state.phase != LordPhase::Playing)
            p.setReadyMark(true);
    }
    // A reply may bring up the ready button while no hand runs and readySent is 0. The visibility
    // test keeps showReadyButton from running again with each further reply.
    if (gameRunning == 0 && readySent == 0 && readyButton && !readyButton->GetVisible())
        showReadyButton();
    OnResize(GetWidth(), GetHeight());
}

void CMainDialog::onNotice(const CmThrownMsg& notice)
{
    OnThrownMsg(notice);
    switch (notice.m_msgId) {
    case 3001:
        messageBox(u"座位上已有人，请选择其它座位", u"", 0);
        sendThrownToLobby(kCodeSeatRefused);
        break;
    case 1:
        m_rows.resetAll();
        messageBox(u"因为在叫分阶段有用户逃跑，所以游戏结束", u"", 0);
        // The ready sent for the abandoned hand no longer counts, so the player is asked again.
        // onUserInfo tests the same flag before it offers the button.
        readySent = 0;
        showReadyButton();
        break;
    case 3011:
        messageBox(u"无效的座位请求，请选择其他座位", u"", 0);
        sendThrownToLobby(kCodeSeatRefused);
        break;
    // These codes show no message from this handler and only send the lobby the same code as the
    // refused seats above.
    case 3005:
    case 3006:
    case 2005:
    case 3018:
    case 3019:
        sendThrownToLobby(kCodeSeatRefused);
        break;
    default:
        break;
    }
}

// With the phase back at Idle, late bids and passes of the hand just left are dropped by onBid and
// onBidPassed.
void CMainDialog::seatLeaving() { m_state.phase = LordPhase::Idle; }

void CMainDialog::clearOwnSeat()
{
    for (PlayerPanel& p : m_panels)
        p.setVisible(false);
}

void CMainDialog::clearRivalSeat(uint32_t userId)
{
    // The user must still be known at his seat at this point, or the side is 3 and his panel stays
    // on the table.
    uint32_t side = sideOfUser(userId);
    if (side == Left || side == Right)
        m_panels[side].setVisible(false);
    // Roles and bids belong to the hand rather than to the player who left, so they go from all
    // three panels.
    for (PlayerPanel& p : m_panels) {
        p.hideRole();
        p.hideBid();
    }
}

// Starts a hand and leaves the rest to timers: onDealStep reveals cards every 150 ms, then
// onShowHand replaces the own row with the sorted hand 500 ms after the last step. dispatchEnabled
// stays 0 from here until onShowHand sets it to 1.
void CMainDialog::onDeal(const CgLordStart& deal)
{
    dispatchEnabled = 0;
    resetTableView();
    othersShown = 0;
    gameRunning = 1;
    // The server starts every hand with nobody taken over; a player still
    // under take-over says so again, so both sides agree on who plays.
    if (entrusted == 1)
        sendEntrust(true);
    m_state.reset();
    m_state.newHand(seatUserIds[0], seatUserIds[1], seatUserIds[2], 0);
    // The cards are indexed by table seat, not by side. A slot with suit 0 holds no card and is
    // skipped.
    for (uint32_t k = 0; k < CgLordStart::kSlots; ++k)
        for (uint32_t s = 0; s < 3; ++s) {
            const CCard& c = deal.seatCards[s][k];
            if (c.suit != 0)
                m_state.seats[s].addCard(c);
        }
    for (PlayerPanel& p : m_panels)
        p.setReadyMark(false);
    OnResize(GetWidth(), GetHeight());
    // The own row starts in the order dealt.
    m_rows.setSeatCards(0, surfaceCards(ownHand()));
    dispatchEnabled = 0;
    NZ_TRACE(kLordDealLog, "CMainDialog: the cards are being dealt\n");
    SetTimer(TimerDeal, 150);
}

void CMainDialog::onDealStep()
{
    for (size_t r = 0; r < 3; ++r)
        m_rows.row(r).revealNext();
    m_sounds->play(0);
    // The deal goes on until all three rows are fully shown, so the longest row decides. With 17
    // hidden cards to a row and one shown per step, that is 17 * 150 = 2550 ms.
    bool done = true;
    for (size_t r = 0; r < 3; ++r)
        done = m_rows.row(r).allRevealed() && done;
    if (!done)
        return;
    KillTimer(TimerDeal);
    // All three bottom cards get the same texture for the bidding; onLandlord gives them their
    // faces.
    for (CCardSurface& b : m_bottomCards) {
        b.setTexture(102);
        b.setVisible(true);
    }
    // The own cards lie face down for the half second before onShowHand, which hides the jump from
    // dealt to sorted order.
    for (CCardSurface& s : m_rows.row(0).surfaces())
        s.showBack();
    SetTimer(TimerShowHand, 500);
}

void CMainDialog::onShowHand()
{
    KillTimer(TimerShowHand);
    // The sorting is done in a copy made for display.
    CardList sorted;
    ownHand().copySortedTo(sorted);
    m_rows.setSeatCards(0, surfaceCards(sorted));
    dispatchEnabled = 1;
}

void CMainDialog::offerDecision() { offerAutoPilot(TimerAutoPilot, 1500); }

void CMainDialog::showBidButtons(uint32_t highest)
{
    offerDecision();
    for (uint32_t i = 0; i < 4; ++i)
        if (m_bidButtons[i]) {
            m_bidButtons[i]->SetVisible(true);
            // Button i stands for the bid i + 1, and button 3 is the pass, which can be pressed at
            // any height. After a bid of 1 the buttons for 2 and 3 stay enabled; after a bid of 2
            // only 3 does.
            m_bidButtons[i]->SetEnabled(i == 3 || i + 1 > highest);
        }
    if (m_bidBack)
        m_bidBack->SetVisible(true);
}

// Sends the pass and closes the own bid, but leaves buttons and marks alone; onBidPassed changes
// those when it is called for the own seat.
void CMainDialog::passBidNow()
{
    m_ownBidOpen = false;
    CgLordGiveUpCallMu pass;
    pass.setUserId(ownUserId);
    sendToGameSrv(pass);
    bidPending = 0;
}

// A taken-over seat's bid is the server's to make (it plays taken-over seats
// by the hand's strength): a client that passed every time would, with all
// three seats taken over, have the hand dealt again without end.
void CMainDialog::leaveBidToServer()
{
    // m_ownBidOpen keeps its value, because the seat may still owe a bid even though the player is
    // not the one to make it.
    bidPending = 0;
    for (CuButton* b : m_bidButtons)
        if (b)
            b->SetVisible(false);
    if (m_bidBack)
        m_bidBack->SetVisible(false);
}

void CMainDialog::onFirstBidder(uint32_t userId)
{
    m_state.phase = LordPhase::Bidding;
    m_ownBidOpen = userId == ownUserId;
    if (userId != ownUserId) {
        // Any side but Left becomes Right, so an unknown user never hands side 3 to the clock.
        startClock(sideOfUser(userId) == Left ? Left : Right, false);
        return;
    }
    if (entrusted == 1) {
        leaveBidToServer();
        return;
    }
    bidPending = 1;
    showBidButtons(0);
    startClock(Own, false);
    flashFrame();
}

// Records the bid and moves the turn on: Own is followed by Right, Right by Left, and Left by Own.
// biddingOver must be asked after setBid, so that a bid which ends the auction starts no further
// clock and offers no buttons.
void CMainDialog::onBid(uint32_t bid, uint32_t userId)
{
    if (m_state.phase != LordPhase::Bidding)
        return;
    m_state.setBid(userId, bid);
    uint32_t side = sideOfUser(userId);
    bool over = m_state.biddingOver();
    if (side == Own) {
        m_ownBidOpen = false;
        m_panels[Own].showBid(bid);
        for (CuButton* b : m_bidButtons)
            if (b)
                b->SetVisible(false);
        if (m_bidBack)
            m_bidBack->SetVisible(false);
        if (!over)
            startClock(Right, false);
    } else if (side == Right) {
        m_panels[Right].showBid(bid);
        if (!over)
            startClock(Left, false);
    } else if (side == Left) {
        // Set before the take-over test, so the open bid is noted for a taken-over seat as well.
        m_ownBidOpen = !over;
        if (entrusted == 1) {
            leaveBidToServer();
            return;
        }
        if (!over) {
            bidPending = 1;
            startClock(Own, false);
            showBidButtons(bid);
        }
        m_panels[Left].showBid(bid);
        if (!over)
            flashFrame();
    }
}

void CMainDialog::onBidPassed(uint32_t userId)
{
    if (m_state.phase != LordPhase::Bidding)
        return;
    m_state.setGaveUpBid(userId);
    uint32_t side = sideOfUser(userId);
    if (side == Own) {
        bidPending = 0;
        m_ownBidOpen = false;
        m_panels[Own].showBid(0);
        for (CuButton* b : m_bidButtons)
            if (b)
                b->SetVisible(false);
        if (m_bidBack)
            m_bidBack->SetVisible(false);
        startClock(Right, false);
    } else if (side == Right) {
        m_panels[Right].showBid(0);
        startClock(Left, false);
    } else if (side == Left) {
        // The turn comes to the own seat only if somebody can still bid; after three passes there
        // is nothing left to answer.
        m_ownBidOpen = !m_state.allPassed() && !m_state.biddingOver();
        if (entrusted == 1) {
            leaveBidToServer();
            return;
        }
        if (!m_state.allPassed() && !m_state.biddingOver()) {
            bidPending = 1;
            startClock(Own, false);
            // A pass carries no amount, so the lowest bid allowed comes from the state: if Right
            // bid 2 and Left passes, only 3 and the pass are enabled.
            showBidButtons(m_state.highestBid);
            flashFrame();
        }
        m_panels[Left].showBid(0);
    }
}

void CMainDialog::onLandlord(uint32_t landlordId, const std::array<CCard, 3>& bottom)
{
    // A repeated announcement must stop here, otherwise the bottom cards would be added to the
    // landlord's hand a second time.
    if (m_state.phase == LordPhase::Playing)
        return;
    sendThrownToLobby(kCodeHandBegun);
    m_state.phase = LordPhase::Playing;
    m_ownBidOpen = false;
    bidPending = 0;
    // The first lead counts from 20 instead of the usual 15. The clock is started below, before
    // the landlord pause, so the pause is part of that time.
    m_clock.setRange(20, 0);
    m_state.landlordId = landlordId;
    m_state.currentPlayerId = landlordId;
    // The state takes the bottom cards for whichever seat won, turning a hand of 17 into 20. An id
    // without a seat adds nothing.
    if (SeatHand* seat = m_state.seatFor(landlordId)) {
        for (const CCard& c : bottom)
            seat->addCard(c);
        seat->hand.sortByValue();
    }
    m_state.bottomCards = bottom;
    for (CuButton* b : m_bidButtons)
        if (b)
            b->SetVisible(false);
    if (m_bidBack)
        m_bidBack->SetVisible(false);
    for (size_t i = 0; i < 3; ++i)
        m_bottomCards[i].setTexture(m_rows.cardTextureId({bottom[i].value, bottom[i].suit}));
    uint32_t side = sideOfUser(landlordId);
    if (side == Own) {
        canBeat = 1;
        CardList sorted;
        ownHand().copySortedTo(sorted);
        std::vector<SurfaceCard> hand = surfaceCards(sorted);
        m_rows.addBottomCards(0, &hand);
        landlordSide = Own;
    } else {
        // For a rival the row gets no card list, while the own row above is given the whole sorted
        // hand.
        m_rows.addBottomCards(side == Left ? 1 : 2, nullptr);
        // An unknown landlord falls to Right, which keeps landlordSide a valid side for the roles
        // and the clock below.
        landlordSide = side == Left ? Left : Right;
    }
    for (uint32_t s = 0; s < 3; ++s)
        m_panels[s].setRole(s == landlordSide ? 0 : 1);
    // The landlord's row has just grown, so the rows are placed again.
    OnResize(GetWidth(), GetHeight());
    bool own = landlordSide == Own;
    if (own) {
        showPlayButtons(true);
        flashFrame();
        offerDecision();
    }
    m_clock.enableSound(own);
    m_clock.setSeat(static_cast<int32_t>(landlordSide), GetWidth(), GetHeight());
    m_clock.start();
    // Comes after showPlayButtons, so that nothing it enables can be used during the pause.
    // onLandlordPauseOver lifts both the flag and the disabled buttons.
    playAllowed = 0;
    for (CuButton* b : {m_playButton, m_hintButton, m_passButton})
        if (b)
            b->SetEnabled(false);
    SetTimer(TimerLandlordPause, 2000);
}

void CMainDialog::onLandlordPauseOver()
{
    KillTimer(TimerLandlordPause);
    for (PlayerPanel& p : m_panels)
        p.hideBid();
    playAllowed = 1;
    if (m_playButton)
        m_playButton->SetEnabled(true);
    if (m_hintButton)
        m_hintButton->SetEnabled(true);
    // The landlord leads and has nothing to pass on, so his pass button stays disabled.
    if (m_passButton)
        m_passButton->SetEnabled(m_state.landlordId != ownUserId);
    // A taken-over landlord leads by himself once the pause is over.
    if (entrusted == 1 && m_state.landlordId == ownUserId && m_state.currentPlayerId == ownUserId
        && m_state.lastPlay.empty())
        SetTimer(TimerAutoPlay, 2000);
}

void CMainDialog::onRestore(const CgCurGameInfo& info)
{
    // The server's state replaces the local one completely. A phase of Idle means the hand ended
    // meanwhile, and the table is left as it was.
    m_state = info.state;
    if (m_state.phase == LordPhase::Idle) {
        messageBox(u"原来游戏已结束，请选择座位", u"", 0);
        return;
    }
    auto count = [this](uint32_t side) {
        int32_t seat = seatOfSide(side);
        return seat < 0 ? 0u : m_state.seats[static_cast<uint32_t>(seat)].hand.count();
    };
    // Stays -1 when nothing has been played yet or the last player has no side here.
    int32_t lastSide = -1;
    if (m_state.lastPlayerId != 0 && m_state.phase == LordPhase::Playing) {
        uint32_t s = sideOfUser(m_state.lastPlayerId);
        lastSide = s < 3 ? static_cast<int32_t>(s) : -1;
    }
    // Must come before resetTableView, which would otherwise set the phase just copied to Idle and
    // send a restored auction into the branch for play below.
    gameRunning = 1;
    resetTableView();
    CardList sorted;
    ownHand().copySortedTo(sorted);
    // The own cards are passed with their faces, the rivals' hands only as counts.
    m_rows.restore(surfaceCards(sorted), count(Left), count(Right), lastSide, surfaceCards(m_state.lastPlay));
    if (m_state.phase == LordPhase::Bidding) {
        for (CCardSurface& b : m_bottomCards) {
            b.setTexture(102);
            b.setVisible(true);
        }
        for (uint32_t side = 0; side < 3; ++side) {
            int32_t seat = seatOfSide(side);
            if (seat < 0)
                continue;
            const SeatHand& h = m_state.seats[static_cast<uint32_t>(seat)];
            // A pass shows as 0 and a bid as its amount. A seat with neither has not spoken yet
            // and gets no mark.
            if (h.passedBid)
                m_panels[side].showBid(0);
            else if (h.bid)
                m_panels[side].showBid(h.bid);
        }
        uint32_t turn = sideOfUser(m_state.currentPlayerId);
        startClock(turn < 3 ? turn : Right, false);
        if (turn == Own) {
            bidPending = 1;
            showBidButtons(m_state.highestBid);
        }
        OnResize(GetWidth(), GetHeight());
        return;
    }
    for (PlayerPanel& p : m_panels)
        p.setReadyMark(false);
    uint32_t lordSide = sideOfUser(m_state.landlordId);
    landlordSide = lordSide < 3 ? lordSide : Own;
    for (uint32_t s = 0; s < 3; ++s)
        m_panels[s].setRole(s == landlordSide ? 0 : 1);
    for (size_t i = 0; i < 3; ++i) {
        m_bottomCards[i].setTexture(
            m_rows.cardTextureId({m_state.bottomCards[i].value, m_state.bottomCards[i].suit}));
        m_bottomCards[i].setVisible(true);
    }
    m_clock.setRange(15, 0);
    // The take-over survives a reconnect through the own seat's flag in the restored state.
    if (const SeatHand* own = m_state.seatFor(ownUserId); own && own->entrusted) {
        entrusted = 1;
        showOverlay(u"您处于托管状态");
    }
    auto mark = [this](uint32_t side, bool on) {
        // The marks are stored left, own, right, which differs from the order of the sides.
        CuPanel* m = m_passMarks[side == Own ? 1 : (side == Left ? 0 : 2)];
        if (m)
            m->SetVisible(on);
    };
    uint32_t turn = sideOfUser(m_state.currentPlayerId);
    // The pass marks are worked out from who played last and whose turn it is: with the order Own,
    // Right, Left, everyone between the two has passed. If Right played last and the turn is Own,
    // Left passed. If the last player is also the one to play, both others did.
    uint32_t last = sideOfUser(m_state.lastPlayerId);
    if (turn == Own) {
        // A taken-over seat that still has cards gets no buttons or clock here; the timer plays
        // for it after two seconds.
        if (entrusted == 0 || ownHand().empty()) {
            startClock(Own, true);
            showPlayButtons(true);
            if (m_passButton)
                m_passButton->SetEnabled(true);
        } else {
            SetTimer(TimerAutoPlay, 2000);
        }
        if (last == Own) {
            mark(Left, true);
            mark(Right, true);
            // The own play came round unbeaten, so the player leads and may not pass.
            if (m_passButton)
                m_passButton->SetEnabled(false);
        } else if (last == Right) {
            mark(Left, true);
        }
    } else if (turn == Left) {
        startClock(Left, false);
        if (last == Left) {
            mark(Own, true);
            mark(Right, true);
        } else if (last == Own) {
            mark(Right, true);
        }
    } else {
        startClock(Right, false);
        if (last == Right) {
            mark(Left, true);
            mark(Own, true);
        } else if (last == Left) {
            mark(Own, true);
        }
    }
    // The restored rows have new widths, so the layout is done last; the bidding branch does the
    // same before it returns.
    OnResize(GetWidth(), GetHeight());
}

}
