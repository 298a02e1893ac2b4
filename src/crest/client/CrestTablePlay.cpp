// The Crest table's trick play, the end of a deal with its scores, the
// reconnect snapshot and the table events (join, ready, players, notices).

#include "crest/client/CrestTableDialog.h"

#include "cardgame/client/CBaseView.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/commands/CardGameCommands.h"
#include "crest/client/CrestResultRows.h"
#include "crest/commands/CrestCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/TextUtils.h"
#include "platform/window/Window.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuPanel.h"
#include "foundation/core/LogModules.h"

#include <cstdio>
#include <string>

using namespace cardgame;

namespace crest {

namespace {
constexpr NzFoundation::CzLogCategory kCrestLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::CrestTable);
std::u16string decimal(int64_t v) { return NzFoundation::CzString(std::to_string(v).c_str()).text(); }
}

void CMainDialog::setPassMark(uint32_t position, bool on)
{
    if (position < 3 && m_passMarks[position])
        m_passMarks[position]->SetVisible(on);
}

void CMainDialog::onFirstDiscard(uint32_t userId)
{
    sendThrownToLobby(3029);
    // Everybody passed: the server's lead notice names the red-ace holder.
    if (m_state.declarer == 0)
        m_state.declarer = userId;
    m_state.beginTrickPlay(userId);
    uint32_t p = positionOfUser(userId);
    if (p == Own && entrusted && !ownHand().empty()) {
        m_hands.group(3).clear();
        // Gives two seconds before autoAction plays for the taken-over seat. The clock is stopped
        // so that its expiry cannot act on the same turn.
        SetTimer(TimerAutoPlay, 2000);
        m_clock.stop();
        return;
    }
    if (p == Own) {
        showPlayButtons();
        m_clock.setRange(20, 0);
        // The leader must play, and showPlayButtons has just enabled all three buttons, so the
        // pass is switched off after it.
        if (CuButton* pass = button(IdPass))
            pass->SetEnabled(false);
        placeClock(Own);
        flashFrame();
    } else {
        placeClock(p == Previous ? Previous : Next);
    }
    m_clock.enableSound(true);
    m_clock.start();
}

// Opens the turn of the seat at a display position: its last played cards and pass mark go, and
// its clock starts. Own also gets the play buttons; NoPosition does nothing.
void CMainDialog::startTurn(uint32_t p)
{
    if (p == Own) {
        m_hands.group(3).clear();
        setPassMark(Own, false);
        showPlayButtons();
        // The own last play came round unbeaten, or the lead is free, so there is nothing to pass
        // on.
        if (m_state.lastPlayer == ownUserId || m_state.freeLead == 1)
            if (CuButton* pass = button(IdPass))
                pass->SetEnabled(false);
        CardList suggestion;
        CrestGameState probe = m_state;
        probe.suggestPlay(ownUserId, suggestion);
        // A turn without a possible play gets 5 silent seconds, and its expiry passes without
        // switching the take-over on; any other turn gets 20 seconds and may switch it on.
        autoEntrustOnExpiry = suggestion.empty() ? 0 : 1;
        startClock(Own, suggestion.empty() ? 5 : 20, !suggestion.empty());
        flashFrame();
        return;
    }
    if (p > 2)
        return;
    m_hands.group(3 + p).clear();
    setPassMark(p, false);
    startClock(p, 20, false);
}

// Gives the turn to m_state.current, so the last play or pass must be recorded before this call. A
// taken-over own seat gets the 2-second automatic play in place of buttons.
void CMainDialog::passTurnOn()
{
    uint32_t p = positionOfUser(m_state.current);
    if (p == Own && entrusted && !ownHand().empty()) {
        m_hands.group(3).clear();
        SetTimer(TimerAutoPlay, 2000);
        m_clock.stop();
    } else {
        startTurn(p);
    }
}

// Applies a play the server has announced, the own ones included, since OnPlay only sends. The
// state is updated before the surfaces, and the turn moves on last.
void CMainDialog::onDiscard(uint32_t userId, const CardList& cards)
{
    if (gameRunning == 0)
        return;
    // A hidden hand gives up placeholders for the cards it shows.
    if (SeatHand* s = m_state.seatOfUser(userId))
        s->uncoverCards(cards);
    m_state.recordDiscard(userId, cards);
    // A true result ends the turns: the buttons go and passTurnOn is skipped below.
    bool decided = m_state.assignRoles();
    if (decided)
        hidePlayButtons();
    uint32_t p = positionOfUser(userId);
    m_hands.playCards(p, cards);
    // Must come before passTurnOn, because it stops the clock that passTurnOn starts for the next
    // seat.
    if (p == Own)
        hidePlayButtons();
    // The seat has played its last card. Two seconds later OnTimer turns over its pile, group 3 +
    // p, which is group 4 for the previous seat.
    if (p < 3 && m_hands.group(p).size() == 0) {
        turnDownSeat = p;
        SetTimer(TimerTurnDown, 2000);
    }
    m_sounds->play(1);
    // A play that stands, once the calls' effects have played out.
    if (autoPilot && ++m_playsSeen >= 4 && !decided)
        takePicture("standing", {m_frame});
    if (!decided)
        passTurnOn();
    // Group widths have changed, and OnResize centres or right-aligns groups by their width.
    OnResize(GetWidth(), GetHeight());
}

void CMainDialog::onGiveUpDiscard(uint32_t userId)
{
    if (gameRunning == 0)
        return;
    m_state.recordGiveUpDiscard(userId);
    uint32_t p = positionOfUser(userId);
    // The mark stays until startTurn clears it at this seat's next turn, so the table shows who
    // has passed since.
    setPassMark(p, true);
    if (p == Own)
        hidePlayButtons();
    if (!m_state.assignRoles())
        passTurnOn();
    OnResize(GetWidth(), GetHeight());
}

// Closes the deal but leaves the hands in m_state, because the hands left over are shown and
// onGameScore builds rows from that state.
void CMainDialog::onGameEnd()
{
    m_state.recordWinner();
    NZ_TRACE(kCrestLog, "CMainDialog: deal over, winner %u\n", m_state.lastWinner);
    gameRunning = 0;
    m_state.phase = CrestPhase::Waiting;
    m_clock.stop();
    KillTimer(TimerAutoPlay);
    KillTimer(TimerTurnDown);
    readySent = 0;
    // Seats with cards left lose their played pile; the pile of a seat that has finished stays on
    // the table.
    for (uint32_t p : {Previous, Own, Next})
        if (m_hands.group(p).size() > 0)
            m_hands.group(3 + p).clear();
    for (uint32_t p = 0; p < 3; ++p)
        setPassMark(p, false);
    hideCallButtons();
    hideDecisionBars();
    // Set before OnResize below, which reads it to move the side hands; it holds until
    // OnNextGameCanStart or a snapshot clears it.
    gameOverLayout = 1;
    for (uint32_t p : {Previous, Next}) {
        int32_t seat = seatOfPosition(p);
        if (seat >= 0 && !m_state.seats[static_cast<size_t>(seat)].hand.empty())
            openSideHand(p);
    }
    OnResize(GetWidth(), GetHeight());
}

void CMainDialog::onGameScore(const CmGameScore& score)
{
    std::vector<int64_t> balances;
    for (uint32_t i = 0; i < kMaxSeats; ++i) {
        scoreChanges[i] = score.scores[i];
        scoreExtras[i] = static_cast<uint32_t>(score.extras[i]);
        IgUserInfo* record = findUserInfo(seatUserIds[i]);
        if (!record || seatUserIds[i] == 0)
            continue;
        // The notice carries the change, not the balance: 5000 with a score of -200 becomes 4800,
        // for the panel and the balance row.
        record->data.goldCredit += score.scores[i];
        balances.push_back(record->data.goldCredit);
        uint32_t p = positionOfSeat(static_cast<int32_t>(i));
        if (p < 3)
            m_panels[p].setWealthText(NzFoundation::formatThousands(record->data.goldCredit).text());
    }
    for (uint32_t s = 0; s < 3; ++s)
        if (scoreExtras[s] != 0) {
            uint32_t p = positionOfSeat(static_cast<int32_t>(s));
            // The extra value picks the movie, so 2 gives flash/Win2.swf. A 32-bit number has at
            // most ten digits, which makes 24 characters with the terminator. Effect view 0 is the
            // subsidy's, hence 1 + p.
            char movie[32];
            std::snprintf(movie, sizeof movie, "flash/Win%u.swf", scoreExtras[s]);
            if (p < 3)
                playEffect(1 + p, std::u16string(movie, movie + std::char_traits<char>::length(movie)), p, 5000, true);
        }
    std::vector<std::u16string> names(3);
    for (uint32_t s = 0; s < 3; ++s)
        if (IgUserInfo* record = findUserInfo(seatUserIds[s])) {
            m_history.addPlayerName(record->data.nickname.text());
            addName(names, record->data.nickname.text());
        }
    m_history.addEntry(scoreChanges);
    std::vector<RecordRow> rows;
    RecordRow base{u"基本分", {}}, gains{u"实际所得", {}}, money{u"当前余额", {}};
    for (uint32_t s = 0; s < 3; ++s) {
        base.cells.push_back(decimal(static_cast<int64_t>(score.baseScore)));
        gains.cells.push_back(decimal(score.gains[s]));
        money.cells.push_back(s < balances.size() ? decimal(balances[s]) : u"-");
    }
    std::array<uint32_t, 3> words{scoreExtras[0], scoreExtras[1], scoreExtras[2]};
    rows = {base, buildActionRow(m_state), buildCrestFundRow(static_cast<uint32_t>(score.fundPercent)),
            buildResultRow(m_state, words), gains, money};
    m_resultXml = buildRecordXml(names, 3, rows);
    if (m_resultPopup && findUserInfo(ownUserId)) {
        m_resultPopup->show(m_resultXml);
    }
    pictureHandEnd(m_resultPopup.get());
    hidePlayButtons();
    m_clock.stop();
}

// Rebuilds the table after a reconnect. The snapshot replaces m_state whole, the view is cleared,
// and cards, calls, take-over, clock and pass marks are then derived from it. A snapshot in the
// Waiting phase only shows a message.
void CMainDialog::onCurGameInfo(const CgCurGameInfo& info)
{
    m_state = info.m_state;
    if (m_state.phase == CrestPhase::Waiting) {
        messageBox(u"原来游戏已结束，请选择座位", u"", 0);
        return;
    }
    gameRunning = 1;
    gameOverLayout = 0;
    resetTableView();
    for (CPlayerPanel& p : m_panels)
        p.showReadyMark(false);
    m_hands.restore(m_state, ownSeat, previousSeat, nextSeat);
    for (uint32_t s = 0; s < 3; ++s)
        if (m_state.seats[s].hand.empty()) {
            turnDownSeat = positionOfSeat(static_cast<int32_t>(s));
            SetTimer(TimerTurnDown, 2000);
            break;
        }
    for (uint32_t p = 0; p < 3; ++p) {
        int32_t seat = seatOfPosition(p);
        if (seat < 0)
            continue;
        const SeatHand& h = m_state.seats[static_cast<size_t>(seat)];
        m_panels[p].showCall(h.call);
        // A kick by the declarer is the answer to another seat's kick, so it gets the ChuaiBack
        // picture.
        if (h.kicked)
            m_panels[p].showCallImage(h.userId == m_state.declarer ? CPlayerPanel::ChuaiBack : CPlayerPanel::Chuai);
    }
    m_clock.setRange(20, 0);
    // Must be known before a turn is opened below, since it decides between buttons and automatic
    // play.
    if (const SeatHand* own = ownSeatHand(); own && own->entrusted) {
        entrusted = 1;
        showOverlay(u"您处于托管状态");
    }
    // Nobody to move: the image shows the hands at the end of a deal.
    if (m_state.current == 0) {
        OnResize(GetWidth(), GetHeight());
        return;
    }
    if (m_state.phase == CrestPhase::Calling) {
        restoreCallingView();
        OnResize(GetWidth(), GetHeight());
        return;
    }
    // Pass marks are worked out from who played last. Play runs Previous, Own, Next, and the seats
    // between the last player and the one to move have passed: with Own to move after Next's play,
    // that is Previous alone.
    uint32_t turn = positionOfUser(m_state.current);
    uint32_t last = positionOfUser(m_state.lastPlayer);
    if (turn == Own) {
        if (entrusted && !ownHand().empty())
            SetTimer(TimerAutoPlay, 2000);
        else
            startTurn(Own);
        if (last == Own) {
            setPassMark(Previous, true);
            setPassMark(Next, true);
            if (CuButton* pass = button(IdPass))
                pass->SetEnabled(false);
        } else if (last == Next) {
            setPassMark(Previous, true);
        }
    } else if (turn == Previous) {
        m_hands.group(4).clear();
        setPassMark(Previous, false);
        startClock(Previous, 20, false);
        if (last == Previous) {
            setPassMark(Own, true);
            setPassMark(Next, true);
        } else if (last == Own) {
            setPassMark(Next, true);
        }
    } else {
        m_hands.group(5).clear();
        setPassMark(Next, false);
        startClock(Next, 20, false);
        if (last == Next) {
            setPassMark(Previous, true);
            setPassMark(Own, true);
        } else if (last == Previous) {
            setPassMark(Own, true);
        }
    }
    OnResize(GetWidth(), GetHeight());
}

// Offers the own player the open decision, by the same tests as entrust: a call without a
// declarer, a kick against another declarer, and for an own declarer the cast-off until the
// previous seat has decided, then the counter-kick.
void CMainDialog::restoreCallingView()
{
    uint32_t p = positionOfUser(m_state.current);
    startClock(p < 3 ? p : Next, 20, false);
    if (p != Own)
        return;
    int32_t prev = previousSeat;
    bool previousDecided = prev >= 0 && m_state.seats[static_cast<size_t>(prev)].kickDecided;
    if (m_state.declarer == 0) {
        showCallButtons();
        // Has to follow showCallButtons, which disables Bao and resets the Tan picture.
        redAceChange();
    } else if (m_state.declarer != ownUserId) {
        showKickButtons();
    } else if (!previousDecided) {
        showCastOffButtons();
        if (CuButton* b = button(IdCastOff))
            b->SetEnabled(ownHand().hasBigJoker());
    } else {
        showCounterKickButtons();
    }
}

void CMainDialog::onThrownMsg(const CmThrownMsg& notice)
{
    OnThrownMsg(notice);
    switch (notice.m_msgId) {
    case 3001:
        messageBox(u"座位上已有人，请关闭客户端重新启动", u"", 0);
        sendThrownToLobby(kCodeSeatRefused);
        break;
    case 1:
        // The game was broken off outside trick play. The cards go, and clearing readySent lets
        // the player report ready again.
        m_hands.resetAll();
        if (readyButton)
            readyButton->SetVisible(true);
        messageBox(u"因为在非出牌阶段有用户逃跑，所以游戏结束", u"", 0);
        readySent = 0;
        break;
    // OnPlay has no check for this rule, so the server's refusal tells the player; the hand was
    // not changed by sending, and another play can be chosen.
    case 3024:
        messageBox(u"起手牌不允许一次出完", u"", 0);
        break;
    case 3025:
        messageBox(u"舍牌不符合规则", u"", 0);
        break;
    default:
        break;
    }
}

void CMainDialog::seatLeaving()
{
    for (CPlayerPanel& p : m_panels)
        p.hideCallImages();
}

void CMainDialog::clearOwnSeat()
{
    for (CPlayerPanel& p : m_panels)
        p.setVisible(false);
}

void CMainDialog::clearRivalSeat(uint32_t userId)
{
    // The user must still be seated here, or no position is found and the panel stays visible.
    uint32_t p = positionOfUser(userId);
    if (p == Previous || p == Next)
        m_panels[p].setVisible(false);
}

// Refreshes a player's panel; the base handler runs first and the record is read after it. Mask
// bit 0x04 lets the balance be shown, and the ready mark needs bit 0x08 with a verify flag of 1 or
// 2.
void CMainDialog::onUserInfo(const CmUserInfoOp& reply)
{
    OnUserInfoOp(reply);
    IgUserInfo* record = findUserInfo(reply.m_userId);
    bool ready = record && (reply.m_mask & 0x08) && (reply.m_verifyFlag == 1 || reply.m_verifyFlag == 2);
    uint32_t p = positionOfUser(reply.m_userId);
    if (p < 3 && record) {
        static const int32_t kAvatarIds[3] = {46, 45, 47};
        static const uint32_t kTextures[3] = {237, 236, 238};
        CPlayerPanel& panel = m_panels[p];
        panel.setVisible(true);
        panel.setIcon(kAvatarIds[p], static_cast<int32_t>(reply.m_picture), kTextures[p]);
        panel.setName(record->data.nickname.text());
        if (p == Own && m_view)
            m_view->setOwnerName(record->data.nickname);
        if (reply.m_mask & 0x04)
            panel.setWealthText(NzFoundation::formatThousands(record->data.goldCredit).text());
        panel.setHonour(static_cast<int32_t>(reply.m_level));
        if (p != Own && gameRunning == 0 && ready && m_state.phase != CrestPhase::TrickPlay)
            panel.showReadyMark(true);
    }
    if (gameRunning == 0 && readySent == 0 && readyButton && !readyButton->GetVisible())
        showReadyButton();
    OnResize(GetWidth(), GetHeight());
}

// Joining starts with an empty history and no take-over window; the 15-second clock starts only if
// all three seats are taken.
void CMainDialog::onJoinReply(const CmJoinGameCmdOp& reply)
{
    OnJoinGameCmdOp(reply);
    m_takeOver.closeModal();
    m_history.reset();
    if (reply.m_seats[0] && reply.m_seats[1] && reply.m_seats[2])
        startClock(Own, 15, false);
}

void CMainDialog::onGameReady(uint32_t userId)
{
    if (gameRunning != 0)
        return;
    uint32_t p = positionOfUser(userId);
    if (p < 3)
        m_panels[p].showReadyMark(true);
}

void CMainDialog::OnNextGameCanStart()
{
    CBaseDialog::OnNextGameCanStart();
    // Puts the side hands back to their places for play at the next layout.
    gameOverLayout = 0;
    if (userCount() == 3)
        startClock(Own, 15, false);
}

}
