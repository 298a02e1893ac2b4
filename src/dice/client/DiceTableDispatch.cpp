// The dice table's reaction to what arrives from the game server: seats and
// players, the start with its shake, the reveal, bids, the open, the hand's
// end with both rows of dice, the scores with the win and lose movies, and
// the restore after a reconnect.

#include "dice/client/DiceTableDialog.h"

#include "dice/commands/DiceCommands.h"

#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/TablePauses.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"
#include "platform/window/Window.h"
#include "foundation/core/LogModules.h"

#include <string>

using namespace cardgame;

namespace dice {

namespace {
constexpr uint32_t kBoastMs = 5000, kOutcomeMs = 2000;
constexpr NzFoundation::CzLogCategory kDiceLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::DiceTable);

std::u16string decimal(int64_t v) { return NzFoundation::CzString(std::to_string(v).c_str()).text(); }

// 1234567 as "1,234,567".
std::u16string grouped(int64_t v)
{
    // The sign is taken off before grouping and put back at the end, so only digits are counted:
    // -1234 gives "-1,234".
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three; the test on i
        // keeps "123456" from starting with one.
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return NzFoundation::CzString(((v < 0 ? "-" : "") + out).c_str()).text();
}
}

uint32_t CMainDialog::shakeMs() { return tablePauseMs(5500); }

// At most one branch handles a command; whichever it is, the base class then gets the same
// command, so it sees the table's state already changed.
void CMainDialog::OnCommand(uint32_t userId, NzMessaging::CzCommand& command)
{
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command))
        onJoinReply(*c);
    else if (auto* c = dynamic_cast<CgDiceBaseMoney*>(&command))
        stakeWord = static_cast<uint32_t>(c->m_baseStake);
    else if (auto* c = dynamic_cast<CmThrownMsg*>(&command)) {
        OnThrownMsg(*c);
        // Code 3001 tells the player that the seat is taken; the lobby is told as well.
        if (c->m_msgId == 3001) {
            messageBox(u"座位上已有人，请选择其它座位", u"", 0);
            sendThrownToLobby(kCodeSeatRefused);
        }
    } else if (auto* c = dynamic_cast<CgDiceStart*>(&command))
        onStart(c->m_state);
    else if (auto* c = dynamic_cast<CgDiceGuess*>(&command))
        onGuess(c->m_userId, c->m_count, c->m_face, c->m_flag);
    else if (auto* c = dynamic_cast<CgDiceOpen*>(&command))
        onOpen(c->m_userId);
    else if (auto* c = dynamic_cast<CmGameScore*>(&command))
        onScore(*c);
    else if (dynamic_cast<CmGameEnd*>(&command))
        onGameEnd();
    else if (auto* c = dynamic_cast<CgCurGameInfo*>(&command))
        onSnapshot(c->m_state);
    else if (auto* c = dynamic_cast<CmUserInfoOp*>(&command))
        onUserInfo(*c);
    else if (auto* c = dynamic_cast<CmGameReady*>(&command)) {
        // The seat test matters because sideOfUser answers Other for any id that is not the own
        // one: without it, a user with no seat would light the rival's mark.
        if (!gameRunning && seatOfUser(c->userId()) >= 0)
            m_panels[sideOfUser(c->userId())].showReadyMark(true);
    }
    CBaseDialog::OnCommand(userId, command);
}

void CMainDialog::onJoinReply(const CmJoinGameCmdOp& reply)
{
    OnJoinGameCmdOp(reply);
    m_history.reset();
    m_result.reset();
    KillTimer(TimerHistoryBlink);
    if (reply.m_seats[0] && reply.m_seats[1])
        startClock(Own, false, kReadySeconds);
}

void CMainDialog::OnNextGameCanStart()
{
    CBaseDialog::OnNextGameCanStart();
    if (countSeatedUsers() == 2)
        startClock(Own, false, kReadySeconds);
}

// Keeps the turn flag, the bid panel, the pointing hand and its blink timer in step. With
// autopilot on, gaining the turn also arms the timer for the automatic move.
void CMainDialog::setMyTurn(bool mine)
{
    myTurn = mine ? 1 : 0;
    m_panel.setEnabled(mine);
    if (m_hand)
        m_hand->SetVisible(mine);
    if (mine)
        SetTimer(TimerHand, 400);
    else
        KillTimer(TimerHand);
    if (mine && autoPilot) {
        takePicture("turn", {m_frame});
        SetTimer(TimerAutoPilot, tablePauseMs(1200));
    }
}

void CMainDialog::updateFigures()
{
    // Before the first bid there is no last stake, so the base stake is shown.
    if (GetStatic(IdStake))
        GetStatic(IdStake)->SetText(decimal(lastStake ? lastStake : stakeWord));
    // pot counts one player's share and the label shows both. Widening before doubling keeps a
    // share of 3000000000 from wrapping: it shows 6000000000.
    if (GetStatic(IdPot))
        GetStatic(IdPot)->SetText(decimal(2 * static_cast<int64_t>(pot)));
}

void CMainDialog::onStart(const CDiceAL& state)
{
    if (m_frame && m_frame->isAlive())
        m_frame->showWindow(platform::window::ShowState::Normal);
    gameRunning = 1;
    m_clock.stop();
    // The state must be in place before the steps below, which read the base stake and the own
    // player from it.
    m_state.assign(state);
    resetForDeal();
    SetTimer(TimerReveal, shakeMs());
    m_revealed = false;
    stakeWord = static_cast<uint32_t>(m_state.baseStake);
    pot += stakeWord;
    updateFigures();
    OnResize(GetWidth(), GetHeight());
    shakeDice();
    const CDicePlayer* own = ownPlayer();
    // The flag is set directly, not through setMyTurn, because that would enable the panel and
    // start the autopilot while the cups still shake. onReveal makes the full call once they have
    // stopped.
    myTurn = own && own->turnState == kTurnToAct ? 1 : 0;
    m_panel.setEnabled(false);
    if (!myTurn) {
        if (m_hand)
            m_hand->SetVisible(false);
        KillTimer(TimerHand);
    }
}

// Ends the shake and starts play: the timer is killed so that this runs once a hand, the own dice
// are rolled into view, and the clock starts for whoever acts first. The rival's dice stay hidden
// until onGameEnd.
void CMainDialog::onReveal()
{
    KillTimer(TimerReveal);
    m_revealed = true;
    // The shakes end with the reveal (their windows' own close may come a moment later).
    hideWindow(OwnShakeWindow);
    hideWindow(OtherShakeWindow);
    OnResize(GetWidth(), GetHeight());
    if (const CDicePlayer* own = ownPlayer())
        rollDice(Own, *own);
    startClock(myTurn ? Own : Other, myTurn != 0);
    if (myTurn) {
        setMyTurn(true);
        flashFrame();
    }
    SetTimer(TimerNudge, 1000);
    for (CuPanel* cup : m_cups)
        if (cup)
            cup->SetVisible(true);
}

void CMainDialog::showLastBid(uint32_t side, uint32_t count, uint32_t face)
{
    // Ten dice are on the table and a die has six faces, so anything outside these ranges is
    // ignored and the bid shown before stays.
    if (count < 2 || count > 10 || face < 1 || face > 6)
        return;
    m_lastBidSide = side;
    if (CuStatic* t = GetStatic(IdLastBidText)) {
        t->SetText(decimal(count) + u" 个");
        t->SetVisible(true);
    }
    if (m_lastBidFace) {
        // The six face pictures lie in consecutive slots: face 1 is texture 218, face 6 is 223.
        m_lastBidFace->SetTextureIndex(static_cast<int32_t>(217 + face));
        m_lastBidFace->SetVisible(true);
    }
    m_panel.setLastBid(count, face);
    OnResize(GetWidth(), GetHeight());
}

// Runs for the bids of both players, the own one included when the server echoes it. It books the
// bid, then passes turn and clock to the side that did not bid.
void CMainDialog::onGuess(uint32_t bidder, uint32_t count, uint32_t face, uint8_t flag)
{
    m_state.applyBid(bidder, count, face, flag);
    uint64_t weight = CDiceAL::bidWeight(count);
    // Each bid adds its weight times the base stake: at stake 100 a bid of weight 3 adds 300 to
    // the share, so the pot label rises by 600.
    pot += static_cast<uint32_t>(weight * stakeWord);
    lastStake = static_cast<uint32_t>(weight * stakeWord);
    updateFigures();
    bool own = bidder == ownUserId;
    showLastBid(own ? Own : Other, count, face);
    if (m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(false);
    // Only the other player's bid can be opened, so the button goes away after an own bid.
    if (CuButton* open = GetButton(IdOpen))
        open->SetVisible(!own);
    setMyTurn(!own);
    startClock(own ? Other : Own, !own);
    if (!own)
        flashFrame();
    const int32_t c = (GetWidth() - 54) / 2;
    // The movie appears at the bidder's side: measured up from the bottom edge for the own bid, at
    // a fixed height near the top for the rival's.
    playMovie(BoastWindow, u"Diceres/boast.swf", c - 145, own ? GetHeight() - 439 : 100, kBoastMs);
}

// Only marks who opened and takes the pointing hand away. The clock, the turn flag and the dice
// are left for onGameEnd.
void CMainDialog::onOpen(uint32_t opener)
{
    if (CuStatic* mark = GetStatic(IdOpenMark)) {
        mark->SetLocation((GetWidth() - 54) / 2 - 28, opener == ownUserId ? GetHeight() - 334 : 245);
        mark->SetVisible(true);
    }
    KillTimer(TimerHand);
    if (m_hand)
        m_hand->SetVisible(false);
}

void CMainDialog::onGameEnd()
{
    // Resolving comes first because it settles the winner named in the trace.
    m_state.resolve();
    NZ_TRACE(kDiceLog, "CMainDialog: hand over, winner %u\n", m_state.winnerId);
    gameRunning = 0;
    readySent = 0;
    m_clock.stop();
    // A reveal or automatic move still pending would otherwise fire after the hand: the reveal
    // would start the turn clock again.
    KillTimer(TimerReveal);
    KillTimer(TimerAutoPilot);
    setMyTurn(false);
    myTurn = 0;
    // A hand may end before its shake has run out (the other seat played at
    // once by the server): the shakes end here and the cups stand as after a
    // reveal, so nothing of the shake stays over the dice.
    if (!m_revealed) {
        m_revealed = true;
        hideWindow(OwnShakeWindow);
        hideWindow(OtherShakeWindow);
        for (CuPanel* cup : m_cups)
            if (cup)
                cup->SetVisible(true);
    }
    // Player 0 is the own player when the ids say so, else player 1 is: both
    // rows are shown whatever the state's ids.
    const size_t own = m_state.players[0].userId == ownUserId ? 0 : 1;
    rollDice(Other, m_state.players[1 - own]);
    rollDice(Own, m_state.players[own]);
    if (CuButton* open = GetButton(IdOpen))
        open->SetVisible(false);
    if (m_panel.bidButton())
        m_panel.bidButton()->SetEnabled(false);
}

// Books the hand's result: balances first, since the chip labels and the result record take the
// new totals, then the history, then the movies.
void CMainDialog::onScore(const CmGameScore& score)
{
    std::vector<int64_t> balances;
    for (uint32_t seat = 0; seat < kMaxSeats; ++seat) {
        scoreChanges[seat] = score.scores[seat];
        scoreExtras[seat] = static_cast<uint32_t>(score.extras[seat]);
        IgUserInfo* record = findUserInfo(seatUserIds[seat]);
        // A seat without a known user keeps its score change for the history but adds no balance,
        // so balances may hold fewer entries than there are seats.
        if (!record)
            continue;
        record->data.goldCredit += score.scores[seat];
        balances.push_back(static_cast<int64_t>(record->data.goldCredit));
        if (seat < 2)
            m_panels[sideOfUser(seatUserIds[seat])].setChipsText(grouped(static_cast<int64_t>(record->data.goldCredit)));
    }
    for (uint32_t seat = 0; seat < 2; ++seat)
        if (IgUserInfo* record = findUserInfo(seatUserIds[seat])) {
            m_history.addPlayerName(record->data.nickname.text());
            m_result.addPlayerName(record->data.nickname.text());
        }
    m_history.addEntry(scoreChanges);
    m_result.setSets(balances);
    m_result.setScoreCommand(score);
    if (findUserInfo(ownUserId))
        SetTimer(TimerHistoryBlink, 400);
    m_clock.stop();
    // The winner's movie at the winner's side, the loser's at the other.
    const int32_t m = (GetWidth() - 54) / 2 - 500, h = GetHeight();
    // The range test guards the array index. Without an own seat won is false, and the win movie
    // plays at the top.
    const bool won = ownSeat >= 0 && ownSeat < 2 && scoreExtras[ownSeat] == 1;
    // At height 768 a win puts this movie at 347 and the lose movie at -31; a loss puts them at
    // -81 and 397.
    playMovie(WinWindow, u"Diceres/Win.swf", m, won ? h - 421 : -81, kOutcomeMs);
    playMovie(LoseWindow, u"Diceres/Lose.swf", m, won ? -31 : h - 371, kOutcomeMs);
    takePicture("handend", {m_frame});
}

void CMainDialog::onSnapshot(const CDiceAL& state)
{
    // The open's resolved state shows the other player's dice too.
    if (state.players[0].turnState == kTurnResolved) {
        // Only the data is taken over here. Running the restore below would set gameRunning and
        // start the clock again; onGameEnd rolls both rows from this state.
        m_state.assign(state);
        return;
    }
    m_state.assign(state);
    gameRunning = 1;
    resetForDeal();
    hidePopups();
    // A restored hand plays no shake, so the reveal counts as done and the own dice are shown at
    // once.
    m_revealed = true;
    stakeWord = static_cast<uint32_t>(m_state.baseStake);
    const CDicePlayer* last = m_state.lastBid();
    uint64_t weight = last ? CDiceAL::bidWeight(last->bidCount) : 0;
    // The pot is rebuilt from the total weight, not added to: stake 100 and total weight 6 give
    // 600. A last bid of weight 3 gives a last stake of 300; with no bid the weight counts as 1,
    // giving 100.
    pot = static_cast<uint32_t>(stakeWord * static_cast<uint32_t>(m_state.weightTotal));
    lastStake = static_cast<uint32_t>(stakeWord * (weight ? weight : 1));
    updateFigures();
    if (const CDicePlayer* own = ownPlayer())
        rollDice(Own, *own);
    bool mine = m_state.nextActor == ownUserId;
    if (m_state.bidsMade && last)
        showLastBid(last->userId == ownUserId ? Own : Other, last->bidCount, last->bidFace);
    startClock(mine ? Own : Other, mine);
    setMyTurn(mine);
    SetTimer(TimerNudge, 1000);
    OnResize(GetWidth(), GetHeight());
}

// The base class stores the reply first, so the record read below is current. The mask tells which
// parts the reply carries; picture and chips change only when their bit is set.
void CMainDialog::onUserInfo(const CmUserInfoOp& reply)
{
    OnUserInfoOp(reply);
    IgUserInfo* record = findUserInfo(reply.m_userId);
    if (record && seatOfUser(reply.m_userId) >= 0) {
        uint32_t side = sideOfUser(reply.m_userId);
        DicePlayerPanel& p = m_panels[side];
        p.setText(record->data.nickname.text());
        if (reply.m_mask & CmUserInfoOp::Base)
            p.setIcon(IdAvatar + static_cast<int32_t>(side), reply.m_picture, kAvatarTexture + side);
        if (reply.m_mask & CmUserInfoOp::Wealth)
            p.setChipsText(grouped(static_cast<int64_t>(record->data.goldCredit)));
        p.setHonour(static_cast<int32_t>(reply.m_level));
        p.setVisible(true);
        if (side == Own && m_view)
            m_view->setOwnerName(record->data.nickname);
        // The ready mark is taken from the reply for the rival only, and only between hands.
        if (side == Other && !gameRunning && (reply.m_mask & CmUserInfoOp::Verify)
            && (reply.m_verifyFlag == 1 || reply.m_verifyFlag == 2))
            p.showReadyMark(true);
    }
    if (!gameRunning && !readySent)
        showReadyButton();
    OnResize(GetWidth(), GetHeight());
}

// The user id is not needed: a table of two has one rival panel.
void CMainDialog::clearRivalSeat(uint32_t) { m_panels[Other].setVisible(false); }

}
